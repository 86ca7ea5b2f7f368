// The scale-512 cache of an EC223 RAW object from the file's stored 16-bit RGB image: filled in
// storage order over the area, kept for the next develop, refused when the image is short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "Ec223CameraFile.h"
#include "Ec223Objects.h"
#include "module/qlRawModule.h"
#include "qlEC223PreviewCash.h"
#include "qlEC223Profile.h"
#include "qlParse.h"
#include "support/RawFixtures.h"

using namespace rawtest;

namespace {

// A file whose stored image is 10 x 5 pixels of samples 3 n + channel (pixel n in storage
// order) with a high byte that tells the byte orders apart, in the file's byte order: "MM" or
// "II".
struct WithImage : Ec223Object {
    qltest::Endian order;
    qltest::Bytes image = imageBytes(order);

    static qltest::Bytes imageBytes(qltest::Endian order)
    {
        qltest::Bytes b;
        for (uint16_t v = 0; v < 10 * 5 * 3; ++v) {
            const uint8_t low = uint8_t(v), high = uint8_t(v >> 8 | 0x10);
            if (order == qltest::Endian::Big)
                b.push_back(high), b.push_back(low);
            else
                b.push_back(low), b.push_back(high);
        }
        return b;
    }
    static qltest::Bytes fileBytes(qltest::Endian order)
    {
        Ec223File f = ec223File(16, 4, {1, 16, 0}, order);
        f.content.imageWidth = 10;
        f.content.imageHeight = 5;
        f.content.image = imageBytes(order);
        return f.bytes();
    }
    explicit WithImage(qltest::Endian o = qltest::Endian::Big) : Ec223Object(fileBytes(o)), order(o)
    {
        EXPECT_EQ(status, 0);
    }
};

qlcImgLayout area(uint16_t right, uint16_t bottom)
{
    return {34, 10, 5, 0, 0, 0, 0, right, bottom, 0, 0, 0, 0, {0, 0, 0, 0}};
}

TEST(EC223PreviewCash, TheStoredImageFillsTheAreaInStorageOrderFromEitherByteOrder)
{
    for (const qltest::Endian order : {qltest::Endian::Little, qltest::Endian::Big}) {
        WithImage w(order);
        ASSERT_EQ(ec223::qlMakePreviewCash(*w.raw, area(9, 4)), 0);
        qlcRG1G2B_DataCash* c = w.raw->cash->Eighth();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->complete, 1);
        EXPECT_EQ(c->R().Scale(), 512);
        size_t wrong = 0;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 10; ++x) {
                const uint16_t n = uint16_t(3 * (y * 10 + x));
                const auto sample = [](uint16_t v) { return uint16_t(v | 0x1000); };
                wrong += c->R().GetBuffer()[y * 10 + x] != sample(n);
                wrong += c->G().GetBuffer()[y * 10 + x] != sample(n + 1);
                wrong += c->B().GetBuffer()[y * 10 + x] != sample(n + 2);
            }
        EXPECT_EQ(wrong, 0u) << (order == qltest::Endian::Big ? "MM" : "II");
    }

    WithImage w;
    ASSERT_EQ(ec223::qlMakePreviewCash(*w.raw, area(9, 4)), 0);
    qlcRG1G2B_DataCash* c = w.raw->cash->Eighth();

    // The next scale-512 develop takes the cache as it is, without reading the file again.
    qllStream refusing = *w.stream;
    refusing.open = [](void*, uint16_t, qllStatus* s) { *s = 55; };
    qlReplaceStreamOfRaw(w.raw, &refusing);
    EXPECT_EQ(ec223::qlMakePreviewCash(*w.raw, area(9, 4)), 0);
    EXPECT_EQ(w.raw->cash->Eighth(), c);
}

TEST(EC223PreviewCash, AShortImageIsRefusedWith39)
{
    {
        WithImage w;
        EXPECT_EQ(ec223::qlMakePreviewCash(*w.raw, area(9, 5)), 39) << "an area larger than the image";
        EXPECT_EQ(w.raw->cash->Eighth(), nullptr);
    }
    {
        // The file ends inside the image.
        WithImage w;
        const auto at = std::search(w.bytes.begin(), w.bytes.end(), w.image.begin(), w.image.end());
        ASSERT_NE(at, w.bytes.end());
        const qltest::Bytes cut(w.bytes.begin(), at + 100);
        BytesStream shorter(cut);
        qlReplaceStreamOfRaw(w.raw, shorter.stream);
        EXPECT_EQ(ec223::qlMakePreviewCash(*w.raw, area(9, 4)), 39);
        EXPECT_EQ(w.raw->cash->Eighth(), nullptr);
        qlReplaceStreamOfRaw(w.raw, w.stream);
    }
    {
        WithImage w;
        qllStream refusing = *w.stream;
        refusing.open = [](void*, uint16_t, qllStatus* s) { *s = 55; };
        qlReplaceStreamOfRaw(w.raw, &refusing);
        EXPECT_EQ(ec223::qlMakePreviewCash(*w.raw, area(9, 4)), 55);
        qlReplaceStreamOfRaw(w.raw, w.stream);
    }
}

}  // namespace
