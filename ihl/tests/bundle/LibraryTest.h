// A test over the library loaded from a plug-ins folder of the given bundles: its exports by
// name, image objects on byte streams, and streams that live as long as the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LibraryFolder.h"

namespace ihltest {

class LibraryTest : public ::testing::Test {
protected:
    explicit LibraryTest(const std::vector<std::string>& bundles) : folder(bundles) {}

    LibraryFolder folder;
    Library* ihl = nullptr;
    Double parse;
    std::vector<std::unique_ptr<Stream>> streams;
    std::vector<uintptr_t> handles;

    void SetUp() override
    {
        ASSERT_TRUE(folder.Load());
        ihl = &folder.Ihl();
        ASSERT_EQ(ihl->Start(), 0);
        parse = folder.DoubleOf("dbl_parselib");
    }
    void TearDown() override
    {
        for (uintptr_t handle : handles)
            ihl->DisposeImageObject(handle);
        ihl->End();
    }

    template <class F>
    F fn(const char* name)
    {
        F f = folder.Function<F>(name);
        EXPECT_NE(f, nullptr) << name;
        return f;
    }
    uintptr_t openBytes(const std::vector<uint8_t>& bytes)
    {
        streams.push_back(std::make_unique<Stream>(*ihl, bytes));
        uintptr_t handle = 0;
        EXPECT_EQ(ihl->CreateImageObject(streams.back()->get(), nullptr, &handle), 0);
        handles.push_back(handle);
        return handle;
    }
    qllStream* newStream()
    {
        streams.push_back(std::make_unique<Stream>(*ihl));
        return streams.back()->get();
    }
};

}  // namespace ihltest
