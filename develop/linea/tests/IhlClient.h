// A client of the image handling library: the plug-ins folder with this library, its peers and
// the image handling bundle, the library started for each test and ended after it, and the one
// image object a test opens, disposed at the end.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PlugInFolder.h"
#include "RawFixtures.h"
#include "ihlImageHandling.h"

namespace devtest {

class IhlClient : public ::testing::Test {
protected:
    IhlClient() : m_folder(WithIhl()) {}
    static std::vector<std::string> WithIhl()
    {
        std::vector<std::string> bundles = PlugInFolder::Everything();
        bundles.push_back("orvanIHL");
        return bundles;
    }
    void SetUp() override
    {
        ASSERT_EQ(platform::Bundle::OpenAtPath(m_folder.Path() + "/orvanIHL.bundle", m_ihl), 0);
        ASSERT_EQ(m_ihl.Load(), 0);
        ASSERT_EQ(Fn<IHL_StartImageHandlingLibraryProc>("IHL_StartImageHandlingLibrary")(), 0);
    }
    void TearDown() override
    {
        if (m_handle != 0)
            Fn<IHL_DisposeImageObjectProc>("IHL_DisposeImageObject")(m_handle);
        Fn<IHL_EndImageHandlingLibraryProc>("IHL_EndImageHandlingLibrary")();
    }
    template <class F>
    F Fn(const char* name)
    {
        return reinterpret_cast<F>(m_ihl.GetFunction(name));
    }
    uintptr_t Open(const qltest::Bytes& bytes)
    {
        m_file = std::make_unique<MemStream>(bytes);
        EXPECT_EQ(Fn<IHL_CreateImageObjectProc>("IHL_CreateImageObject")(m_file->get(), nullptr, &m_handle), 0);
        return m_handle;
    }

    PlugInFolder m_folder;
    platform::Bundle m_ihl;
    std::unique_ptr<MemStream> m_file;
    uintptr_t m_handle = 0;
};

}  // namespace devtest
