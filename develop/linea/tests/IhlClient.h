// A client of the image handling library: the plug-ins folder with this library, the real parse
// library, codec and RAW modules and the image handling bundle, the library started for each test
// and ended after it, and the one image object a test opens, disposed at the end.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PlugInFolder.h"
#include "RoadCodecs.h"
#include "ihlImageHandling.h"

namespace devtest {

class IhlClient : public ::testing::Test {
protected:
    IhlClient() : m_folder({"parselib", "codecA", "orvanIHL"})
    {
        for (const std::string& module : AllModules())
            m_folder.AddBuilt(module);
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
    // The fixture kit's file of the named codec, as the whole-stack road develops it.
    static qltest::Bytes KitFile(const std::string& codec)
    {
        for (const ihltest::RoadCodec& c : ihltest::RoadCodecs())
            if (codec == c.name)
                return ihltest::RoadFile(c);
        ADD_FAILURE() << "no kit file of " << codec;
        return {};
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
