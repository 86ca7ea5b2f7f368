// A library over doubles of every library below it, with images of either camera line whose
// parse answers as scripted; the routing tests check which double each call reaches.
#pragma once

#include "LibraryTest.h"

namespace ihltest {

constexpr int32_t kFirstLineRawModel = 0x01380000;
constexpr int32_t kSecondLineModel = static_cast<int32_t>(0x80000168);
constexpr uintptr_t kRawObject = 0x5A5A;

class Routing : public LibraryTest {
protected:
    Routing() : LibraryTest(LibraryFolder::Everything()) {}

    Double parseB, develop, developB;

    void SetUp() override
    {
        LibraryTest::SetUp();
        parseB = folder.DoubleOf("dbl_parselibB");
        develop = folder.DoubleOf("dbl_devlibA");
        developB = folder.DoubleOf("dbl_devlibB");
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
        const uintptr_t handle = openBytes({0xFF, 0xD8, 0xFF, 0xE1, 0, 8});
        // Parsed now, while the doubles answer for this image.
        EXPECT_EQ(ReadProperty(*ihl, handle, IHL_PROP_IMAGE_KIND).status, 0);
        return handle;
    }
};

}  // namespace ihltest
