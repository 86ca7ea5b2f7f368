// Tintset blocks: the header and its id, the table application against affine tables (which
// tetrahedral interpolation reproduces exactly), and tables learnt from two pictures that
// turn the first picture's colours into the second's.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>

#include "ImageTools.h"
#include "FolderSuite.h"
#include "PlugInFolder.h"
#include "TintsetBlock.h"
#include "TintsetTable.h"
#include "devlibA.h"

namespace devtest {
namespace {

using namespace devlib;

uint16_t Le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

TEST(TintsetHeader, IdCarriesTheUtcTimeAndFreshRandomBytes)
{
    tm when{};
    // A tm counts years from 1900 and months from 0, so 107 and 2 mean March 2007, which the id
    // holds as 7 and 3.
    when.tm_year = 107;
    when.tm_mon = 2;
    when.tm_mday = 5;
    when.tm_hour = 14;
    when.tm_min = 7;
    when.tm_sec = 9;
    // timegm reads the fields as UTC whatever the local time zone is. The half second added here
    // is what the id gives back as 500 milliseconds.
    const timespec utc{timegm(&when), 500000000};
    uint8_t a[32], b[32];
    qlDevMakeTintsetId(utc, a);
    qlDevMakeTintsetId(utc, b);
    EXPECT_EQ(std::vector<uint8_t>(a, a + 7), (std::vector<uint8_t>{1, 7, 3, 5, 14, 7, 9}));
    EXPECT_EQ(Le16(a + 7), 500);
    EXPECT_EQ(Le16(a + 9), 32768);
    // Made in the same instant, two ids still differ: the random part is not reseeded by time.
    EXPECT_NE(std::memcmp(a + 11, b + 11, 21), 0);
}

TEST(TintsetHeader, FieldsAsLaidDown)
{
    uint8_t source[136], target[136];
    // The two descriptions get different fills, neither of them zero, so swapped or unwritten
    // areas fail the comparisons below.
    std::memset(source, 0xA5, sizeof source);
    std::memset(target, 0x5A, sizeof target);
    uint8_t h[476];
    qlDevBuildTintsetHeader(h, source, target, kTintsetLearnt, 0x1234, 0x0042, timespec{0, 0});
    EXPECT_EQ(Le16(h), 0x4949);
    EXPECT_STREQ(reinterpret_cast<const char*>(h + 2), "TintsetData");
    EXPECT_EQ(Le16(h + 14), 476);
    EXPECT_EQ(Le16(h + 16), 0x0101);
    EXPECT_EQ(Le16(h + 18), 476);
    EXPECT_EQ(std::memcmp(h + 52, source, 136), 0);
    EXPECT_EQ(std::memcmp(h + 188, target, 136), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(h + 324), "Flashcam DV-KIT");
    EXPECT_EQ(h[388], 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(h + 392), "ORVAN");
    // The ten values fill bytes 456 to 475, the end of the header. 9 is the number of nodes on an
    // axis and 4374 the size of the table, 9 x 9 x 9 entries of 6 bytes; the last two are the
    // arguments passed in above.
    const uint16_t parameters[10] = {1, 9, 4374, 32, 1, 0, 8, 9, 0x1234, 0x0042};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Le16(h + 456 + 2 * i), parameters[i]) << i;
    EXPECT_EQ(qlDevCheckTintsetHeader(h), 0);
    // Each case damages one byte: the first letter of the name, the low byte of the header length
    // (476 becomes 256), the low byte of the table size (4374 becomes 4352), and the nodes on an
    // axis (9 becomes 8). Of these, the wrong name alone gives 0x05000050.
    struct Broken {
        uint32_t at;
        uint8_t value;
        int32_t status;
    } broken[] = {{2, 'X', 0x05000050}, {14, 0, 0x05000060}, {460, 0, 0x05000060}, {458, 8, 0x05000060}};
    for (const Broken& b : broken) {
        uint8_t copy[476];
        std::memcpy(copy, h, sizeof copy);
        copy[b.at] = b.value;
        EXPECT_EQ(qlDevCheckTintsetHeader(copy), b.status) << b.at;
    }
}

// A table whose entries are an affine function of the node's colour, given as Y, Dr, Db at
// twice the output scale; node n of an axis is the byte 40 n.
std::vector<uint8_t> AffineTable(const double y[4], const double dr[4], const double db[4])
{
    // Red varies fastest and blue slowest. The node (r, g, b) starts at byte (81b + 9g + r) x 6,
    // which for (1, 2, 0) is 19 x 6 = 114.
    std::vector<uint8_t> table(4374);
    for (int b = 0; b < 9; ++b)
        for (int g = 0; g < 9; ++g)
            for (int r = 0; r < 9; ++r) {
                const double c[3] = {40.0 * r, 40.0 * g, 40.0 * b};
                const double* planes[3] = {y, dr, db};
                uint8_t* e = &table[(b * 81 + g * 9 + r) * 6];
                for (int k = 0; k < 3; ++k) {
                    const double* p = planes[k];
                    const auto v = static_cast<int16_t>(std::lround(2 * (p[0] + p[1] * c[0] + p[2] * c[1] + p[3] * c[2])));
                    // The low byte goes first. The cast to unsigned keeps the bit pattern of a
                    // negative value for the shift, so -6 is stored as FA FF.
                    e[2 * k] = static_cast<uint8_t>(v);
                    e[2 * k + 1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
                }
            }
    return table;
}

TEST(TintsetApply, AffineTablesComeOutAsTheirFunction)
{
    // Luminance and colour differences of the colour itself, and of a warmer version of it.
    const double yPlain[4] = {0, 0.299, 0.587, 0.114}, drPlain[4] = {0, 0.5, -0.419, -0.081},
                 dbPlain[4] = {0, -0.169, -0.331, 0.5};
    const double yWarm[4] = {10, 0.3, 0.5, 0.1}, drWarm[4] = {8, 0.3, -0.2, -0.1}, dbWarm[4] = {-6, -0.1, -0.1, 0.2};
    for (bool warm : {false, true}) {
        const auto table = warm ? AffineTable(yWarm, drWarm, dbWarm) : AffineTable(yPlain, drPlain, dbPlain);
        TintsetPlanes planes;
        qlDevUnpackTintsetTable(table.data(), &planes);
        std::vector<uint8_t> in, out;
        // Red rises while blue falls and green takes four levels, which spreads 208 colours over
        // many cells of the grid. Red and blue are never both 255 here, so white is added
        // separately after the loop.
        for (int v = 0; v < 256; v += 5)
            for (int w : {0, 77, 128, 255})
                in.insert(in.end(), {uint8_t(v), uint8_t(w), uint8_t(255 - v)});
        in.insert(in.end(), {255, 255, 255});
        out.resize(in.size());
        qlDevTintsetTransformRows(static_cast<uint32_t>(in.size() / 3), 1, in.data(), planes, out.data());
        for (size_t p = 0; p < in.size(); p += 3) {
            // The grid position of a byte: code 8v/5 in cells of 64 for 40 a node.
            double c[3];
            // The code is rounded down: byte 77 gives 123.2, cut to 123, and so the colour 76.875.
            // The expected value is worked out at that place and not at the byte itself.
            for (int k = 0; k < 3; ++k)
                c[k] = std::floor(8.0 * in[p + k] / 5) * 40 / 64;
            const double* yP = warm ? yWarm : yPlain;
            const double* rP = warm ? drWarm : drPlain;
            const double* bP = warm ? dbWarm : dbPlain;
            const auto f = [&](const double* q) { return q[0] + q[1] * c[0] + q[2] * c[1] + q[3] * c[2]; };
            // Luminance and differences are limited first, and red, green and blue are computed
            // from the limited values. Limiting the end result alone would give other colours once
            // a difference leaves its range.
            const double y = std::clamp(f(yP), 0.0, 255.0), dr = std::clamp(f(rP), -128.0, 127.0),
                         db = std::clamp(f(bP), -128.0, 127.0);
            const double rgb[3] = {y + 1.402 * dr, y - 0.344 * db - 0.714 * dr, y + 1.772 * db};
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(out[p + k], std::clamp(rgb[k], 0.0, 255.0), 3.5)
                    << int(in[p]) << "," << int(in[p + 1]) << "," << int(in[p + 2]) << " channel " << k;
            if (!warm) {
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(out[p + k], in[p + k], 4);
            }
        }
    }
}

TEST(TintsetApply, EqualFractionsUseOnlyTheLowerAndUpperCorners)
{
    // Every entry but the two corners of the cell of (100, 100, 100) is absurd.
    std::vector<uint8_t> table(4374, 0x7F);
    // For the byte 100 the code is 160, the cell 2 and f 32, which is halfway between nodes 2 and
    // 3 on all three axes.
    const uint32_t code = 8 * 100 / 5, cell = code >> 6, f = code & 63;
    auto set = [&](uint32_t n, int16_t y) {
        uint8_t* e = &table[(n * 81 + n * 9 + n) * 6];
        std::memset(e, 0, 6);
        e[0] = static_cast<uint8_t>(y);
        e[1] = static_cast<uint8_t>(static_cast<uint16_t>(y) >> 8);
    };
    set(cell, 100);
    set(cell + 1, 300);
    TintsetPlanes planes;
    qlDevUnpackTintsetTable(table.data(), &planes);
    const uint8_t in[3] = {100, 100, 100};
    uint8_t out[3];
    qlDevTintsetTransformRows(1, 1, in, planes, out);
    // The two weights add up to 64 and the entries are at twice the output scale, hence the
    // division by 128, with 64 added to round: (3200 + 9600 + 64) / 128 = 100. If another corner
    // had any weight, its 0x7F7F would push the result far off.
    const int y = (int((64 - f) * 100 + f * 300) + 64) / 128;
    EXPECT_EQ(std::vector<uint8_t>(out, out + 3), (std::vector<uint8_t>(3, uint8_t(y))));
}

struct ProgressRecorder {
    std::vector<int> reports;
};

TEST(TintsetApply, ProgressByModeAndRefusals)
{
    const double yPlain[4] = {0, 0.299, 0.587, 0.114}, zero[4] = {0, 0, 0, 0};
    const auto table = AffineTable(yPlain, zero, zero);
    const int32_t size[2] = {4, 50};
    for (uint16_t mode : {1, 2, 3}) {
        MemStream in(std::vector<uint8_t>(4 * 50 * 3, 90)), out;
        // This copy of the stream keeps the context of out, so the written rows still land there,
        // while the mode and the progress function are its own.
        qllStream watched = *out.get();
        // A lambda used as a plain function pointer cannot capture, and the context belongs to the
        // memory stream, so the recorder is found through this static pointer. It has to be set
        // anew in each round, because the recorder is local to the loop body.
        static ProgressRecorder* current = nullptr;
        ProgressRecorder recorder;
        current = &recorder;
        watched.progressMode = mode;
        watched.progress = [](void*, uint16_t p, qllStatus* s) {
            current->reports.push_back(p);
            *s = 0;
        };
        ASSERT_EQ(qlDevApplyTintsetTable(in.get(), &watched, size, table.data()), 0);
        EXPECT_EQ(out.Bytes().size(), 600u);
        if (mode == 1) {
            EXPECT_TRUE(recorder.reports.empty());
        }
        if (mode == 2) {
            EXPECT_EQ(recorder.reports, std::vector<int>{100});
        }
        if (mode == 3) {
            ASSERT_GT(recorder.reports.size(), 40u);
            EXPECT_EQ(recorder.reports.front(), 0);
            EXPECT_EQ(recorder.reports.back(), 100);
        }
    }
    MemStream in, out;
    EXPECT_EQ(qlDevApplyTintsetTable(in.get(), nullptr, size, table.data()), 98);
    const int32_t empty[2] = {0, 5};
    EXPECT_EQ(qlDevApplyTintsetTable(in.get(), out.get(), empty, table.data()), 96);
}

// A picture of smooth colour gradients, and the same scene as the user wants it.
Rgb Scene(uint32_t side)
{
    // Red follows x, green follows y and blue their sum, so the pixels with x equal to y are grey.
    // With a side of 120 the values run from 20 to 218, which leaves room for the later shifts of
    // up to 12 without clipping.
    Rgb s{side, side, std::vector<uint8_t>(size_t(side) * side * 3)};
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x) {
            uint8_t* p = s.at(x, y);
            p[0] = static_cast<uint8_t>(20 + 200 * x / side);
            p[1] = static_cast<uint8_t>(20 + 200 * y / side);
            p[2] = static_cast<uint8_t>(20 + 100 * (x + y) / side);
        }
    return s;
}

using MakeFn = int32_t (*)(qllStream*, qllStream*, const int32_t*, const void*, const void*, uint16_t, uint16_t,
                           qllStream*);
using ApplyFn = int32_t (*)(qllStream*, qllStream*, const int32_t*, qllStream*);

class TintsetExports : public FolderSuite<TintsetExports> {
protected:

    // Learns a block from the pair and applies it to the source.
    static std::vector<uint8_t> LearnAndApply(const Rgb& source, const Rgb& target, std::vector<uint8_t>* block)
    {
        // The functions are looked up by name through s_folder, so the pointer types above must
        // match the real signatures; the compiler cannot check this.
        auto make = s_folder->Function<MakeFn>("QLDevelopMakeTintsetData");
        auto apply = s_folder->Function<ApplyFn>("QLDevelopApplyTintsetData");
        const int32_t size[2] = {int32_t(source.width), int32_t(source.height)};
        uint8_t colours[136] = {};
        MemStream from(source.bytes), to(target.bytes), made;
        EXPECT_EQ(make(from.get(), to.get(), size, colours, colours, 3, 4, made.get()), 0);
        *block = made.Bytes();
        // The source gets a second stream here, because learning has already read the first one
        // and applying needs the picture from its start.
        MemStream blockStream(*block), again(source.bytes), result;
        EXPECT_EQ(apply(again.get(), result.get(), size, blockStream.get()), 0);
        return result.Bytes();
    }
};

double MeanError(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int channel)
{
    double sum = 0;
    size_t n = 0;
    for (size_t i = channel; i < a.size() && i < b.size(); i += 3, ++n)
        sum += std::fabs(double(a[i]) - b[i]);
    // With nothing to compare the error is huge, so an empty picture cannot pass for a perfect
    // match.
    return n == 0 ? 1e9 : sum / n;
}

TEST_F(TintsetExports, LearntTablesTurnTheSourceIntoTheTarget)
{
    const Rgb source = Scene(120);
    struct Effect {
        const char* name;
        int add[3];
    } effects[] = {{"identical", {0, 0, 0}}, {"redder", {10, 0, 0}}, {"cooler", {-8, 0, 12}}};
    for (const Effect& e : effects) {
        Rgb target = source;
        for (size_t i = 0; i < target.bytes.size(); ++i)
            target.bytes[i] = static_cast<uint8_t>(std::clamp(int(target.bytes[i]) + e.add[i % 3], 0, 255));
        std::vector<uint8_t> block;
        const std::vector<uint8_t> result = LearnAndApply(source, target, &block);
        ASSERT_EQ(block.size(), 476u + 4374u);
        EXPECT_EQ(block[388], 1);
        ASSERT_EQ(result.size(), source.bytes.size());
        for (int k = 0; k < 3; ++k) {
            const double before = MeanError(source.bytes, target.bytes, k);
            const double after = MeanError(result, target.bytes, k);
            // The grid holds a colour every 40 steps and keeps neutral colours near neutral.
            EXPECT_LT(after, 5.0) << e.name << " channel " << k;
            // For "redder" the red error starts at 10 and must fall below 5. Channels that an
            // effect leaves alone start at 0 and have only the fixed limit above to meet.
            if (before > 5) {
                EXPECT_LT(after, before / 2) << e.name << " channel " << k;
            }
        }
        // Grey nodes keep no colour difference.
        for (int n = 0; n < 9; ++n) {
            // The node with the same index n on all axes is entry 91n. Its first two bytes are the
            // luminance, and bytes 2 to 5 hold the two colour differences.
            const uint8_t* entry = &block[476 + (n * 81 + n * 9 + n) * 6];
            EXPECT_EQ(Le16(entry + 2), 0) << e.name << " node " << n;
            EXPECT_EQ(Le16(entry + 4), 0) << e.name << " node " << n;
        }
    }
}

TEST_F(TintsetExports, PropertiesInfoAndParameterStreams)
{
    using FromBinaryFn = int32_t (*)(const uint8_t*, const void*, const void*, uint16_t, uint16_t, qllStream*);
    using SetPropsFn = int32_t (*)(qllStream*, const void*, const void*);
    using GetPropsFn = int32_t (*)(qllStream*, void*, void*, uint32_t*);
    using ExtractFn = int32_t (*)(qllStream*, qllStream*);
    auto fromBinary = s_folder->Function<FromBinaryFn>("QLDevelopMakeTintsetDataFromBinary");
    auto setProps = s_folder->Function<SetPropsFn>("QLDevelopSetTintsetDataProps");
    auto getProps = s_folder->Function<GetPropsFn>("QLDevelopGetTintsetDataProps");
    auto extract = s_folder->Function<ExtractFn>("QLDevelopExtractTintsetDataFromPrmStrm");
    std::vector<uint8_t> table(4374);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = uint8_t(i);
    uint8_t red[136], blue[136], got[136];
    std::memset(red, 1, sizeof red);
    std::memset(blue, 2, sizeof blue);
    MemStream made;
    ASSERT_EQ(fromBinary(table.data(), red, blue, 0, 0, made.get()), 0);
    std::vector<uint8_t> block = made.Bytes();
    ASSERT_EQ(block.size(), 4850u);
    // A block made from a ready table carries 2 here, where a learnt one carries 1.
    EXPECT_EQ(block[388], 2);
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 476, block.end()), table);

    MemStream stored(block);
    // With both descriptions null the block stays the same to the byte, its id included.
    EXPECT_EQ(setProps(stored.get(), nullptr, nullptr), 0);
    EXPECT_EQ(stored.Bytes(), block);
    // A null argument leaves its description alone and a given one replaces it. The block began
    // with red as source and blue as target, and ends with red in both.
    EXPECT_EQ(setProps(stored.get(), nullptr, red), 0);
    uint32_t id[8];
    ASSERT_EQ(getProps(stored.get(), got, nullptr, id), 0);
    EXPECT_EQ(std::memcmp(got, red, 136), 0);
    ASSERT_EQ(getProps(stored.get(), nullptr, got, nullptr), 0);
    EXPECT_EQ(std::memcmp(got, red, 136), 0);
    // The id survives the change of a description. It occupies bytes 20 to 51, just ahead of the
    // source description at 52.
    EXPECT_EQ(std::memcmp(id, block.data() + 20, 32), 0);
    const std::vector<uint8_t> rewritten = stored.Bytes();
    EXPECT_EQ(std::vector<uint8_t>(rewritten.begin() + 476, rewritten.end()), table);
    std::vector<uint8_t> foreign = block;
    foreign[3] = 'X';
    MemStream foreignStream(foreign);
    EXPECT_EQ(getProps(foreignStream.get(), got, got, id), 0x05000050);
    EXPECT_EQ(getProps(nullptr, got, got, id), 0x05000062);

    // A parameter stream of version 0x8003 whose 692 bytes are followed by the block.
    std::vector<uint8_t> parameters(692 + block.size(), 0);
    std::copy(block.begin(), block.end(), parameters.begin() + 692);
    // Version and length stand high byte first, unlike the fields of the block: 692 is 0x02B4 and
    // is stored as 02 B4. The length also tells where the block begins.
    parameters[0] = 0x80;
    parameters[1] = 0x03;
    parameters[2] = 692 >> 8;
    parameters[3] = 692 & 0xFF;
    MemStream withBlock(parameters), out;
    ASSERT_EQ(extract(withBlock.get(), out.get()), 0);
    EXPECT_EQ(out.Bytes(), block);
    parameters[1] = 0x10;
    MemStream tooNew(parameters), out2;
    EXPECT_EQ(extract(tooNew.get(), out2.get()), 0x05000006);
    // The stated length of 4 leaves just two zero bytes after it, too few for a block. The status
    // is the same as for a wrong name, and nothing is written.
    MemStream bare(std::vector<uint8_t>{0x80, 0x03, 0x00, 0x04, 0, 0}), out3;
    EXPECT_EQ(extract(bare.get(), out3.get()), 0x05000050);
    EXPECT_TRUE(out3.Bytes().empty());
}

TEST_F(TintsetExports, InfoOfAnObjectWithoutABlock)
{
    using PluralFn = int32_t (*)(uint32_t, qlDevRAWHandle*);
    using DisposeFn = int32_t (*)(qlDevRAWHandle);
    using InfoFn = int32_t (*)(qlDevRAWHandle, qlDevT_TintsetInfo*);
    auto plural = s_folder->Function<PluralFn>("QLDevelopCreatePluralRAWObject");
    auto dispose = s_folder->Function<DisposeFn>("QLDevelopDisposeRAWObject");
    auto info = s_folder->Function<InfoFn>("QLDevelopGetTintsetInfo");
    qlDevRAWHandle raw = nullptr;
    ASSERT_EQ(plural(0x01390000, &raw), 0);
    qlDevT_TintsetInfo answer;
    // All bits are set beforehand, so the zero in valid and the null block pointer must have been
    // written by the call.
    std::memset(&answer, 0xFF, sizeof answer);
    EXPECT_EQ(info(raw, &answer), 0);
    // Packed fields are copied out before they are compared.
    const uint16_t valid = answer.valid;
    const void* block = answer.block;
    EXPECT_EQ(valid, 0);
    EXPECT_EQ(block, nullptr);
    // A missing object and a missing answer have different codes, ending in 61 and 62.
    EXPECT_EQ(info(nullptr, &answer), 0x05000061);
    EXPECT_EQ(info(raw, nullptr), 0x05000062);
    dispose(raw);
}

}  // namespace
}  // namespace devtest
