// A byte of the coded sensor data flipped, as a client meets it: the kit's file of every codec
// with one byte of its coded data inverted at a tenth, at six tenths and at nine tenths of it,
// developed at full size through the library stack. Each develop is refused as damaged data
// (status 2 of the module, under the develop library's prefix) or gives the clean picture but
// for a band of lines about the damaged place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "LibraryFolder.h"
#include "RoadCodecs.h"
#include "ihlDevelopApi.h"

namespace {

using ihltest::LibraryFolder;
using ihltest::RoadCodec;
using DevelopFn = decltype(&IHL_Develop);

constexpr int32_t kDamaged = 0x05000002;

uint32_t u32(const qltest::Bytes& b, size_t at, bool little)
{
    return little ? uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16 |
                        uint32_t(b.at(at + 3)) << 24
                  : uint32_t(b.at(at)) << 24 | uint32_t(b.at(at + 1)) << 16 | uint32_t(b.at(at + 2)) << 8 |
                        uint32_t(b.at(at + 3));
}
uint16_t u16(const qltest::Bytes& b, size_t at, bool little)
{
    return little ? uint16_t(b.at(at) | b.at(at + 1) << 8) : uint16_t(b.at(at) << 8 | b.at(at + 1));
}

// The coded sensor data of a file, [begin, end), found from the formats' descriptions.
struct CodedArea {
    size_t begin = 0, end = 0;
};

// A VKF file: the 26-byte header, then the heap whose directory offset stands in its last four
// bytes and whose first record holds the sensor data: the low-bit area (a byte for every four
// samples) where the codec keeps one, 514 bytes, then the coded data to the record's end.
CodedArea vkfCodedArea(const RoadCodec& codec, const qltest::Bytes& file)
{
    constexpr size_t kHeader = 26, kGap = 514;
    const bool little = file.at(0) == 'I';
    const size_t directory = kHeader + u32(file, file.size() - 4, little);
    const uint32_t length = u32(file, directory + 4, little);
    const uint32_t offset = u32(file, directory + 8, little);
    // The 110, 111, 112, 404 and 301 codecs code their 10-bit samples whole.
    static const std::set<std::string> wholeSamples = {"EC110", "EC111", "EC112", "EC404", "EC301"};
    const std::vector<uint16_t> sensor = codec.sensor();
    const size_t low = wholeSamples.count(codec.name) ? 0 : size_t(sensor[1]) * sensor[2] / 4;
    return {kHeader + offset + low + kGap, kHeader + offset + length};
}

// A VK2 file: a TIFF whose fourth image directory's one strip is a lossless JPEG stream; its
// entropy-coded data runs from behind the start-of-scan segment to the end-of-image marker.
CodedArea vk2CodedArea(const qltest::Bytes& file)
{
    const bool little = file.at(0) == 'I';
    size_t ifd = u32(file, 4, little);
    for (int i = 0; i < 3; ++i)
        ifd = u32(file, ifd + 2 + 12 * size_t(u16(file, ifd, little)), little);
    uint32_t strip = 0, bytes = 0;
    for (uint16_t e = 0, n = u16(file, ifd, little); e < n; ++e) {
        const size_t entry = ifd + 2 + 12 * size_t(e);
        const uint16_t tag = u16(file, entry, little);
        const uint32_t value = u16(file, entry + 2, little) == 3 ? u16(file, entry + 8, little) : u32(file, entry + 8, little);
        if (tag == 273)
            strip = value;
        else if (tag == 279)
            bytes = value;
    }
    size_t at = strip + 2;
    while (file.at(at) == 0xFF && file.at(at + 1) != 0xDA)
        at += 2 + u16(file, at + 2, false);
    return {at + 2 + u16(file, at + 2, false), size_t(strip) + bytes - 2};
}

class DamagedData : public ::testing::TestWithParam<RoadCodec> {
protected:
    // One plug-ins folder for every codec: each copy of the bundles is large.
    static void SetUpTestSuite() { s_folder = new LibraryFolder(ihltest::RoadBundles()); }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(folder.Load());
        ASSERT_EQ(folder.Ihl().Start(), 0);
    }
    void TearDown() override { folder.Ihl().End(); }

    struct Developed {
        int32_t status = -1;
        std::vector<uint8_t> pixels;
    };
    // A full-size 8-bit develop of the file, as a client asks for one.
    Developed develop(const qltest::Bytes& bytes)
    {
        const std::string path = ihltest::WriteTempFile(bytes, ".VKF");
        const FSRef file = ihltest::FileRef(path);
        uintptr_t image = 0;
        Developed d;
        EXPECT_EQ(folder.Ihl().CreateImageObjectFromFile(&file, nullptr, &image), 0);
        if (image == 0)
            return d;
        ihltest::Stream out(folder.Ihl(), {}, 16 << 20);
        qlDevT_Dimension dimension{};
        d.status = folder.Function<DevelopFn>("IHL_Develop")(image, IHL_DEVELOP_FULL, IHL_KIND_PIXELS, &dimension,
                                                            out.get());
        d.pixels = out.Bytes();
        folder.Ihl().DisposeImageObject(image);
        std::filesystem::remove(path);
        return d;
    }

    static LibraryFolder* s_folder;
    LibraryFolder& folder = *s_folder;
};
LibraryFolder* DamagedData::s_folder = nullptr;

TEST_P(DamagedData, AFlippedByteIsRefusedOrSpoilsOnlyTheLinesAboutIt)
{
    const RoadCodec& codec = GetParam();
    const qltest::Bytes clean = ihltest::RoadFile(codec);
    const CodedArea area = codec.imageKind == IHL_KIND_RAW_2 ? vk2CodedArea(clean) : vkfCodedArea(codec, clean);
    ASSERT_LT(area.begin + 1000, area.end);
    ASSERT_LE(area.end, clean.size());
    const Developed reference = develop(clean);
    ASSERT_EQ(reference.status, 0);
    const size_t row = size_t(codec.width) * 3;
    ASSERT_EQ(reference.pixels.size(), row * size_t(codec.height));

    for (int percent : {10, 60, 90}) {
        SCOPED_TRACE(std::to_string(percent) + " % into the coded data");
        qltest::Bytes damaged = clean;
        damaged[area.begin + (area.end - area.begin) * size_t(percent) / 100] ^= 0xFF;
        const Developed d = develop(damaged);
        if (d.status == kDamaged) {
            EXPECT_TRUE(d.pixels.empty()) << "a refused develop leaves no picture";
            continue;
        }
        ASSERT_EQ(d.status, 0);
        ASSERT_EQ(d.pixels.size(), reference.pixels.size());
        // The lines that differ from the clean picture by more than a step of rounding.
        int first = codec.height, last = -1;
        for (int y = 0; y < codec.height; ++y) {
            const uint8_t* a = &d.pixels[size_t(y) * row];
            const uint8_t* b = &reference.pixels[size_t(y) * row];
            for (size_t i = 0; i < row; ++i)
                if (std::abs(int(a[i]) - int(b[i])) > 2) {
                    first = std::min(first, y), last = std::max(last, y);
                    break;
                }
        }
        EXPECT_LE(last - first + 1, codec.height / 20) << "lines " << first << " to " << last << " differ";
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, DamagedData, ::testing::ValuesIn(ihltest::RoadCodecs()),
                         [](const ::testing::TestParamInfo<RoadCodec>& info) { return std::string(info.param.name); });

}  // namespace
