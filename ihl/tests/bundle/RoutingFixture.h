// A library over doubles of every library below it, with images of either camera line whose
// parse answers as scripted; the routing tests check which double each call reaches.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "LibraryFolder.h"

namespace ihltest {

constexpr int32_t kFirstLineRawModel = 0x01380000;
constexpr int32_t kSecondLineModel = static_cast<int32_t>(0x80000168);
constexpr uintptr_t kRawObject = 0x5A5A;

class Routing : public ::testing::Test {
protected:
    LibraryFolder folder{LibraryFolder::Everything()};
    Library* ihl = nullptr;
    Double parse, parseB, develop, developB;
    std::vector<std::unique_ptr<Stream>> files;
    std::vector<uintptr_t> handles;

    void SetUp() override
    {
        ASSERT_TRUE(folder.Load());
        ihl = &folder.Ihl();
        ASSERT_EQ(ihl->Start(), 0);
        parse = folder.DoubleOf("dbl_parselib");
        parseB = folder.DoubleOf("dbl_parselibB");
        develop = folder.DoubleOf("dbl_devlibA");
        developB = folder.DoubleOf("dbl_devlibB");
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

    // An image of the kind whose parse names the model id; both lines' parse libraries answer
    // alike, so a second-line model is handed on to the second line.
    uintptr_t open(uint8_t kind, int32_t modelId, const char* model = "Orvan Lumo 310",
                   ParseAnswer answer = ParseAnswer{})
    {
        if (answer.fullView.view.imageKind == 0)
            answer = ParseAnswer::Camera(kind, 2048, 1536, model);
        answer.streams[2].Add(IHL_PROP_MODEL_ID, modelId);
        answer.ScriptInto(parse);
        answer.ScriptInto(parseB);
        files.push_back(std::make_unique<Stream>(*ihl, std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xE1, 0, 8}));
        uintptr_t handle = 0;
        EXPECT_EQ(ihl->CreateImageObject(files.back()->get(), nullptr, &handle), 0);
        handles.push_back(handle);
        // Parsed now, while the doubles answer for this image.
        EXPECT_EQ(ReadProperty(*ihl, handle, IHL_PROP_IMAGE_KIND).status, 0);
        return handle;
    }
    qllStream* newStream()
    {
        files.push_back(std::make_unique<Stream>(*ihl));
        return files.back()->get();
    }
};

}  // namespace ihltest
