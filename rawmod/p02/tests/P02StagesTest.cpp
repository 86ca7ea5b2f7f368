// The framework's stages as the module of the 110, 111 and 112 codecs has them, against plain
// computations of their kernels: the kernel chosen by the develop's sharpness from the file's
// tuning, the module's white-balance and demosaicing kinds as their inputs, and the refusals.
#include <gtest/gtest.h>

#include <cstring>

#include "P02CameraFile.h"
#include "qlP02DevelopSteps.h"
#include "qlP02Profile.h"
#include "qlP02ReducedStages.h"
#include "qlP02Samplers.h"
#include "qlP02Stages.h"
#include "support/MosaicReference.h"
#include "support/RawFixtures.h"
#include "support/TestStages.h"

using namespace rawtest;

namespace p02_stages_test {

// A RAW object of the module with a develop under way: its tuning and the develop's sharpness.
struct Develop {
    // Opens a raw object from a built file with 64 zero bytes of coded data, then prepares the
    // module's tables. The checks here are EXPECT because gtest's ASSERT macros return from the
    // function, which a constructor doesn't allow.
    Develop()
    {
        const qltest::Bytes coded(64, 0);
        file = p02CameraFile(p02FileLayout(0x1100000), {}, &coded);
        BytesStream s(file);
        EXPECT_EQ(qlCreateRawObject(kP02Profile, &readInfoWithLinkedParse, s.stream, &raw), 0);
        p02::qlPrepareDevelopTables(*raw);
        // The raw object points into this struct's own block, so a test can set block.sharpness or
        // block.skip after construction and the stages read the new value. The pointer also ties
        // the object to its address: a copied or moved Develop would leave raw pointing into the
        // old one.
        raw->parameterBody = reinterpret_cast<uint8_t*>(&block) + QL_PARAMS_BODY_OFFSET;
    }
    ~Develop()
    {
        // The parameters are a member of this struct and not an allocation of the raw object, so
        // the pointer is cleared before disposal sees it.
        raw->parameterBody = nullptr;
        qlDisposeRawObject(raw);
    }
    void tune(int offset, int16_t value)
    {
        // Overwrites two bytes of the tuning at a byte offset; memcpy needs no alignment there.
        // The offset isn't checked, and moduleState must already be the module's own state type.
        // Tests call this before pulling lines.
        std::memcpy(static_cast<p02::qlP02State&>(*raw->moduleState).imageProcParams + offset, &value, 2);
    }
    qltest::Bytes file;
    qlcDevelopParams block{};
    qlcRawInfo* raw = nullptr;
};

// Runs a stage as a consumer would: attach the raw object, StartAt for the first line, GetLine for
// those after it. Result index 0 is line first, so callers look up line y at y - first. On a
// non-zero status it returns the lines gathered so far and leaves the code in *status.
std::vector<Row> pull(qlcImgProc& out, qlcRawInfo* raw, int first, int last, int32_t* status, int plane = 0)
{
    std::vector<Row> lines;
    out.AttachRawInfo(raw);
    for (int y = first; y <= last; ++y) {
        *status = y == first ? out.StartAt(y) : out.GetLine(y);
        if (*status)
            return lines;
        // The row is copied out, so a stage that reuses its line buffer can't change the lines
        // already collected.
        const int32_t* line = out.GetLineData(0, plane);
        lines.emplace_back(line, line + out.Layout().width);
    }
    return lines;
}

// The horizontal interpolation of one line as the format's kernel (t0, t1, t2) gives it, with
// the ends mirrored.
Row horizontalReference(int y, int L, int R, int width, int t0, int t1, int t2)
{
    // Columns are made in pairs from L to R + 3, with L and R even. On odd lines the even column
    // holds its own sample and the odd one is interpolated; on even lines it is the other way
    // round. Both kernels used below double a flat area: for 100 with (1, 4, 6), (600 + 200) >> 2
    // = 200 at a sample and (4 x 200) >> 2 = 200 between samples.
    const auto s = [y](int x) { return mosaicAt(x, y); };
    Row o(size_t(width), 0);
    for (int x = L; x <= R + 2; x += 2) {
        const bool last = x == R + 2;
        if (y % 2 != 0) {
            // A neighbour outside the area is replaced by the one on the other side of the sample:
            // at x = L the left one becomes L + 2, and in the last pair the right one becomes x -
            // 2.
            const int left = x == L ? s(L + 2) : s(x - 2);
            const int right = last ? s(x - 2) : s(x + 2);
            o[size_t(x)] = (t2 * s(x) + t0 * (left + right)) >> 2;
            // The last odd column has no sample to its right, so the sample on its left counts
            // twice.
            o[size_t(x) + 1] = (t1 * (s(x) + (last ? s(x) : s(x + 2)))) >> 2;
        } else {
            o[size_t(x)] = (t1 * ((x == L ? s(L + 1) : s(x - 1)) + s(x + 1))) >> 2;
            // Here the sample sits at x + 1, so the mirror turns around that column. With L = 2
            // the left neighbour of column 3 is column 5 and not 1; with R = 20 the last pair
            // starts at 22, and the right neighbour of column 23 is column 21 and not 25.
            const int left = x == L ? s(L + 3) : s(x - 1);
            const int right = last ? s(x - 1) : s(x + 3);
            o[size_t(x) + 1] = (t2 * s(x + 1) + t0 * (left + right)) >> 2;
        }
    }
    return o;
}

TEST(P02AFilterHokanHor, TheSharpnessPicksTheKernelCodeOfItsTuningGroup)
{
    struct Case {
        int32_t sharpness;
        int16_t code;
        int t0, t1, t2;
    };
    // The tuning groups are 16 bytes apart, with the code at offset 32, 48 or 64 for sharpness -1,
    // 0 or 1. Code 817 is tried in two groups and must give the same kernel in both.
    const Case cases[] = {{-1, 24, 0, 4, 8}, {0, 817, 1, 4, 6}, {1, 128, 0, 4, 8}, {1, 817, 1, 4, 6}};
    for (const Case& c : cases)
        for (auto [left, right] : {std::pair{2, 21}, std::pair{3, 12}, std::pair{6, 7}}) {
            Develop d;
            d.block.sharpness = c.sharpness;
            d.tune(48 + 16 * c.sharpness, c.code);
            // For sharpness 1 the other code goes to offset 32, for -1 and 0 to offset 64. A stage
            // that reads the wrong group then finds 33 and not the code under test.
            d.tune(48 + 16 * -c.sharpness + (c.sharpness == 0 ? 16 : 0), 33);  // a neighbour group
            const qlcImgLayout l = layoutOf(28, 12, left, right);
            FunctionStage wb(p02::kWhiteBalanceKind, l, mosaicAt);
            p02::qlcAFilterHokanHorProc stage("", l, 4);
            stage.AddInput(&wb);
            int32_t status = -1;
            const std::vector<Row> lines = pull(stage, d.raw, 0, 5, &status);
            ASSERT_EQ(status, 0) << "code " << c.code;
            // The area is widened to even columns: 3..12 becomes L = 2, R = 12, with output up to
            // column 15. The narrowest case, 6..7, gives L = R = 6 and just two pairs, so both
            // mirrored ends fall on neighbouring pairs.
            const int L = left & ~1, R = right & ~1;
            for (int y = 0; y < 6; ++y) {
                const Row expected = horizontalReference(y, L, R, 28, c.t0, c.t1, c.t2);
                for (int x = L; x <= R + 3; ++x)
                    EXPECT_EQ(lines[size_t(y)][size_t(x)], expected[size_t(x)])
                        << "code " << c.code << " area " << left << ".." << right << " line " << y << " column " << x;
            }
        }
}

TEST(P02AFilterHokanHor, RefusesAnotherInputKindSharpnessOrKernelCode)
{
    struct Case {
        const char* name;
        int32_t inputKind;
        int32_t sharpness;
        int16_t code;
    };
    // Each case departs in one respect from a setup the stage accepts, so the refusal can be put
    // down to that input kind, sharpness or code.
    const Case cases[] = {{"the framework's white balance", 30, 0, 817}, {"sharpness 2", 60, 2, 817},
                          {"sharpness -2", 60, -2, 817},                 {"code 0", 60, 0, 0},
                          {"code 816", 60, 0, 816}};
    for (const Case& c : cases) {
        Develop d;
        d.block.sharpness = c.sharpness;
        // The code goes into the three groups of sharpness -1 to 1, so whichever of them is read,
        // it holds the case's code.
        for (int s = -1; s <= 1; ++s)
            d.tune(48 + 16 * s, c.code);
        const qlcImgLayout l = layoutOf(28, 12, 2, 21);
        FunctionStage wb(c.inputKind, l, mosaicAt);
        p02::qlcAFilterHokanHorProc stage("", l, 4);
        stage.AddInput(&wb);
        int32_t status = -1;
        pull(stage, d.raw, 0, 0, &status);
        EXPECT_EQ(status, 96) << c.name;
    }
}

TEST(P02VerLpfForAFilter, TheSharpnessPicksTheSettingAndItsSevenTaps)
{
    struct Case {
        int32_t sharpness;
        int16_t setting;
        int c[7];
    };
    // Each set of taps sums to 32, with 16 on the centre and distance 2 and 16 on distances 1 and
    // 3. For setting 8 that is 20 - 2 - 2 and 7 + 7 + 1 + 1. After the division by 4 a flat area
    // of 100 therefore becomes 400 at both kinds of site.
    const Case cases[] = {
        {1, 28, {0, 0, 8, 16, 8, 0, 0}},  {-1, 8, {1, -2, 7, 20, 7, -2, 1}}, {0, 15, {2, -5, 6, 26, 6, -5, 2}},
        {0, 58, {0, 2, 8, 12, 8, 2, 0}},  {1, 10, {1, -4, 7, 24, 7, -4, 1}},
    };
    for (const Case& c : cases) {
        Develop d;
        d.block.sharpness = c.sharpness;
        // The vertical setting lies two bytes after the horizontal kernel code of the same 16-byte
        // tuning group.
        d.tune(50 + 16 * c.sharpness, c.setting);
        const qlcImgLayout l = layoutOf(24, 20, 2, 17);
        FunctionStage wb(p02::kWhiteBalanceKind, l, mosaicAt);
        p02::qlcVerLpfForAFilterProc stage("", l, 4);
        stage.AddInput(&wb);
        int32_t status = -1;
        const std::vector<Row> lines = pull(stage, d.raw, 4, 9, &status);
        ASSERT_EQ(status, 0) << "setting " << c.setting;
        // Each colour site is filtered over the lines of its own colour and of the other
        // colour alike: the kernel's taps at distance 2 (c1, c5) reach the site's own colour,
        // those at distances 1 and 3 the other rows' samples of the same column.
        for (int y = 4; y <= 9; ++y)
            for (int x = 2; x <= 19; ++x) {
                // Green sites are the odd columns of even lines and the even columns of odd lines.
                // Both branches end up reading green samples: at a red or blue site the lines at
                // odd distances hold green in the same column, so the result is a green low-pass
                // at every site.
                const bool green = (y % 2 == 0) == (x % 2 == 1);
                const int32_t v = green ? (c.c[3] * mosaicAt(x, y) + c.c[1] * (mosaicAt(x, y - 2) + mosaicAt(x, y + 2))) / 4
                                        : (c.c[2] * (mosaicAt(x, y - 1) + mosaicAt(x, y + 1)) +
                                           c.c[0] * (mosaicAt(x, y - 3) + mosaicAt(x, y + 3))) / 4;
                EXPECT_EQ(lines[size_t(y - 4)][size_t(x)], v) << "setting " << c.setting << " line " << y << " column " << x;
            }
    }
    // The first pair joins a setting accepted above with a sharpness out of range, the second a
    // valid sharpness with a setting that has no taps. Either one alone must stop the stage.
    for (auto [sharpness, setting] : {std::pair{2, int16_t(28)}, std::pair{0, int16_t(11)}}) {
        Develop d;
        d.block.sharpness = sharpness;
        for (int s = -1; s <= 1; ++s)
            d.tune(50 + 16 * s, setting);
        const qlcImgLayout l = layoutOf(24, 20, 2, 17);
        FunctionStage wb(p02::kWhiteBalanceKind, l, mosaicAt);
        p02::qlcVerLpfForAFilterProc stage("", l, 4);
        stage.AddInput(&wb);
        int32_t status = -1;
        pull(stage, d.raw, 4, 4, &status);
        EXPECT_EQ(status, 96) << "sharpness " << sharpness << " setting " << setting;
    }
}

TEST(P02CrCbMedian, FiltersPlanesZeroAndThreeOfTheFirstDemosaicStage)
{
    Develop d;
    const qlcImgLayout l = layoutOf(24, 12, 2, 17);
    // Planes 0 to 3 of the demosaicing stage differ by 1000 each; a second one behind it must
    // not be read.
    FunctionStage other(p02::kDemosaicKind, l, [](int, int) { return -7; }, 4);
    // The last argument is the step between planes, so plane 3 reads as the mosaic plus 3000. That
    // is what plane3 below feeds to the reference.
    FunctionStage demosaic(p02::kDemosaicKind, l, mosaicAt, 4, 1000);
    p02::qlcCrCbMedianProc median("", l, 1);
    // The order of the AddInput calls sets the slots: the stage to be read comes first, and the
    // constant -7 of the second would show up in the medians if it were used.
    median.AddInput(&demosaic);
    median.AddInput(&other);
    // The framework's median of the same planes is the reference: its own kind-2 input.
    FunctionStage plane0(2, l, mosaicAt, 3, 0);
    FunctionStage plane3(2, l, [](int x, int y) { return mosaicAt(x, y) + 3000; }, 3, 0);
    // The unqualified name is the framework's class, not the module's. Each reference filters one
    // plane as its plane 0.
    qlcCrCbMedianProc reference0("", l, 1), reference3("", l, 1);
    reference0.AddInput(&plane0);
    reference3.AddInput(&plane3);
    int32_t status = -1;
    const std::vector<Row> got0 = pull(median, d.raw, 2, 8, &status, 0);
    ASSERT_EQ(status, 0);
    const std::vector<Row> got1 = pull(median, d.raw, 2, 8, &status, 1);
    ASSERT_EQ(status, 0);
    const std::vector<Row> want0 = pull(reference0, nullptr, 2, 8, &status, 0);
    const std::vector<Row> want3 = pull(reference3, nullptr, 2, 8, &status, 0);
    EXPECT_EQ(got0, want0);
    EXPECT_EQ(got1, want3);

    p02::qlcCrCbMedianProc lonely("", l, 1);
    FunctionStage framework(2, l, mosaicAt, 4);
    lonely.AddInput(&framework);
    pull(lonely, d.raw, 2, 2, &status);
    EXPECT_EQ(status, 98) << "the framework's demosaicing kind is not this module's";
}

TEST(P02PreWB, GainsCountIn256thsAndNothingIsLimited)
{
    struct Case {
        uint16_t sample;
        int32_t gain;
        double factor;
        int32_t expected;
    };
    // The result is sample x gain / 256 x factor + 512, so a zero sample gives 512 whatever the
    // gain. The case (3, -1000) fixes the rounding: -3000 / 256 is -11.72, and 512 - 11.72 =
    // 500.28 gives 500, whereas truncating the product toward zero first would give 501.
    const Case cases[] = {
        {1000, 256, 1.0, 1512},    {1000, 512, 1.0, 2512},   {1000, 256, 2.0, 2512},
        {16000, 1024, 1.0, 64512}, {100, -256, 1.0, 412},    {3, 100, 1.0, 513},
        {3, -1000, 1.0, 500},      {0, 5000, 1.0, 512},
    };
    for (const Case& c : cases)
        EXPECT_EQ(p02::qlcPreWB_MakeRGBGOGProcs::Balanced(c.sample, c.gain, c.factor), c.expected)
            << c.sample << " x " << c.gain << " x " << c.factor;
}

// The curve value of entry i in a segment, as the format defines it: (i x slope + level) x 8
// truncated, its low 16 bits, negatives as 0.
int16_t curveReference(int i, int code, double unit, int16_t level)
{
    // Code 3 and codes outside 0 to 11 have slope 0, which leaves the segment flat at its level.
    const int slopes[12] = {3, 4, 5, 0, 6, 8, 10, 12, 14, 16, 20, 24};
    const double slope = code >= 0 && code < 12 ? slopes[code] / unit : 0;
    // With code 4, unit 32 and level 2, entry 8 is (8 x 6 / 32 + 2) x 8 = 28. A level of 4100
    // gives 32800, which is negative as a signed 16-bit number and so becomes 0.
    const auto v = int16_t(uint16_t(int64_t((i * slope + level) * 8) & 0xFFFF));
    return v < 0 ? 0 : v;
}

TEST(P02PreAPC, TheResponseTableTakesItsSegmentsByTheBreaks)
{
    // In the last curve the third segment overflows partway: its value is 32767 at entry 682 and
    // reaches 32768 at entry 683, so the entries from there on are 0.
    const p02::qlPreApcCurve curves[] = {
        {100, 300, {2, 7, 11}, {10, 40, 500}},  // a below b
        {200, 200, {1, 5, 4}, {0, 30, 600}},    // equal breaks: no entry takes segment 2
        {300, 100, {0, 11, 9}, {5, 20, 700}},   // a above b: segment 2 never written
        {50, 80, {3, 12, 3}, {7, 9, 11}},       // slope codes without a slope
        {10, 20, {11, 11, 11}, {4000, 4100, 4095}},  // levels whose x 8 leaves 16 bits signed
    };
    for (const p02::qlPreApcCurve& c : curves) {
        // The table starts out as -1, a value the reference can't return, so an entry left
        // unwritten fails the comparison.
        std::vector<int16_t> table(8192, -1);
        ASSERT_EQ(p02::qlcPreAPCProcs::MakeResponseTable(c, table.data()), 0);
        // Breaks count in steps of four entries: 100 and 300 start their segments at 400 and 1200.
        // The loop tests b before a, so with breaks 300 and 100 the entries from 400 up take the
        // third segment and the middle one gets none.
        const int a = c.break1 * 4, b = c.break2 * 4;
        for (int i = 0; i < 8192; ++i) {
            int16_t expected;
            if (i >= b)
                expected = curveReference(i, c.slope[2], 16384, c.level[2]);
            else if (i >= a)
                expected = curveReference(i, c.slope[1], 32, c.level[1]);
            else
                expected = curveReference(i, c.slope[0], 32, c.level[0]);
            ASSERT_EQ(table[size_t(i)], expected) << "breaks " << c.break1 << ", " << c.break2 << " entry " << i;
        }
    }
    // Breaks outside the table write nothing outside it.
    std::vector<int16_t> guarded(8192 + 64, 77);
    // These breaks scale to -120 and 16000, on either side of the 8192 entries. The table begins
    // 32 entries into the buffer, which leaves 32 guard values before it and 32 after it.
    p02::qlPreApcCurve wild{-30, 4000, {1, 1, 1}, {1, 1, 1}};
    p02::qlcPreAPCProcs::MakeResponseTable(wild, guarded.data() + 32);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(guarded[size_t(i)], 77);
        EXPECT_EQ(guarded[8192 + 32 + size_t(i)], 77);
    }
}

TEST(P02PreAPC, TheGreenLaplacianGoesThroughTheTuningsCurveWithItsSign)
{
    Develop d;
    d.block.sharpness = 1;
    const p02::qlPreApcCurve curve{4, 40, {4, 9, 10}, {2, 50, 300}};
    // The curve for sharpness 1 is written into the tuning as raw bytes, and the expected table is
    // made from the same struct. The stage must therefore find its curve at this offset to match.
    std::memcpy(static_cast<p02::qlP02State&>(*d.raw->moduleState).imageProcParams + 364, &curve, sizeof curve);
    std::vector<int16_t> table(8192);
    p02::qlcPreAPCProcs::MakeResponseTable(curve, table.data());
    const qlcImgLayout l = layoutOf(24, 12, 2, 17);
    // Plane 4 (green) of the white balance carries the scene; the others stay apart.
    const auto green = [](int x, int y) { return mosaicAt(x, y) * 3 - 900; };
    FunctionStage wb(46, l, [&](int x, int y) { return green(x, y); }, 5, 0);
    p02::qlcPreAPCProcs apc("", l, 4);
    apc.AddInput(&wb);
    int32_t status = -1;
    const std::vector<Row> lines = pull(apc, d.raw, 2, 7, &status);
    ASSERT_EQ(status, 0);
    ASSERT_NE(apc.ResponseTable(), nullptr);
    for (int y = 2; y <= 7; ++y)
        for (int x = 2; x <= 17; ++x) {
            // The vertical second difference is taken in every column, but the horizontal one is
            // left out at the border columns 2 and 17, which lack a neighbour inside the area. The
            // constant -900 in green cancels out here.
            int64_t lap = 2 * green(x, y) - green(x, y - 1) - green(x, y + 1);
            if (x != 2 && x != 17)
                lap += 2 * green(x, y) - green(x - 1, y) - green(x + 1, y);
            // Eight times the Laplacian is even, so this halving is exact: -3 gives -24 / 2 = -12.
            // Rounding can't show here and is checked further down with odd values.
            const int32_t q = int32_t(lap * 8) / 2;
            // The table covers magnitudes only, so a negative index looks up its absolute value
            // and negates the entry. Beyond 8191 the last entry is used. Index 0 takes entry 0
            // unchanged, which for this curve is level 2 x 8 = 16 and not 0.
            const int32_t expected = q < -8191 ? -table[8191] : q > 8191 ? table[8191] : q < 0 ? -table[size_t(-q)] : table[size_t(q)];
            EXPECT_EQ(lines[size_t(y - 2)][size_t(x)], expected) << "line " << y << " column " << x;
        }

    // Values at the table's ends, and a Laplacian of -3 halved toward zero.
    const int32_t values[] = {-3, 3, 2 * 8191, 2 * 8191 + 2, 2 * 8192 + 1, -2 * 8191, -2 * 8192 - 5, 0};
    const int32_t expected[] = {-table[1], table[1], table[8191], table[8191], table[8191], -table[8191],
                                -table[8191], table[0]};
    qlcImgData in("", 8, 4), out("", 8, 4);
    ASSERT_EQ(in.AllocLines(1), 0);
    ASSERT_EQ(out.AllocLines(1), 0);
    std::memcpy(in.GetLineData(0), values, sizeof values);
    ASSERT_EQ(p02::qlcPreAPCProcs::ApplyResponseTable(0, 0, 0, 7, table.data(), &in, &out, 2), 0);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(out.GetLineData(0)[x], expected[x]) << "value " << values[x];
}

TEST(P02PreAPC, SkipsWhenBypassedAndRefusesASharpnessWithoutACurve)
{
    const qlcImgLayout l = layoutOf(24, 12, 2, 17);
    {
        Develop d;
        // Sharpness 5 has no curve, so status 0 shows that the skip flag takes effect before the
        // sharpness is examined.
        d.block.skip = 1;
        d.block.sharpness = 5;
        FunctionStage wb(46, l, mosaicAt, 5, 0);
        p02::qlcPreAPCProcs apc("", l, 4);
        apc.AddInput(&wb);
        int32_t status = -1;
        pull(apc, d.raw, 2, 3, &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(apc.ResponseTable(), nullptr) << "a bypassed develop makes no table";
    }
    {
        Develop d;
        // The block is zero-initialized, so skip is 0 here and the sharpness does get examined.
        d.block.sharpness = 2;
        FunctionStage wb(46, l, mosaicAt, 5, 0);
        p02::qlcPreAPCProcs apc("", l, 4);
        apc.AddInput(&wb);
        int32_t status = -1;
        pull(apc, d.raw, 2, 2, &status);
        EXPECT_EQ(status, 96);
    }
}

TEST(P02Samplers, TheScaleChoosesTheBlockAndTheColumnStaysInTheSensorArea)
{
    // The scales sit on both sides of each threshold: 4096, 2048, 1024 and 512. A scale equal to a
    // threshold below 4096 takes the larger block, so 2048 gives 2 while 2049 gives 1.
    const std::pair<int32_t, int32_t> blocks[] = {{4096, 0}, {5000, 0}, {4095, 1}, {2049, 1}, {2048, 2}, {1025, 2},
                                                  {1024, 4}, {513, 4},  {512, 8},  {100, 8}};
    for (const auto& [scale, block] : blocks)
        EXPECT_EQ(p02::qlSamplerBlock(scale), block) << "scale " << scale;
    struct Column {
        int32_t i, left, scale, origin, expected;
    };
    // (i - left) x 4096 / scale rounded to nearest from the origin, inside columns 32 ... 2303.
    const Column columns[] = {
        {2, 2, 2048, 32, 32},      {10, 2, 2048, 32, 48},   {11, 2, 2048, 32, 50},   {3, 2, 3000, 32, 33},
        {2000, 2, 512, 32, 2303},  {4, 4, 1024, 10, 32},    {5, 4, 1024, 30, 34},
    };
    for (const Column& c : columns)
        EXPECT_EQ(p02::qlSamplerColumn(c.i, c.left, c.scale, c.origin, 32, 2303), c.expected)
            << "column " << c.i << " at scale " << c.scale;
}

TEST(P02Samplers, MeansTruncateTowardZeroAndTheWideOnesKeepSixteenBits)
{
    // Plane p, row k, column x of the block around column 4.
    struct Block {
        int32_t block;
        int32_t (*value)(int p, int k, int x);
        uint16_t r, g, b;
    };
    // The 8 x 8 case also separates green from the other colours: its means keep their sign, (-63
    // + 64 + 1) >> 1 = 1. Taking the sum of -4032 as an unsigned 16-bit number would give a mean
    // of 961 and a result of 513.
    const Block cases[] = {
        // Nearest: G is the halved sum of G1 and G2, toward zero.
        {1, [](int p, int, int) { return p == 0 ? 700 : p == 1 ? -3 : p == 2 ? 0 : 90; }, 700, 65535, 90},
        // 2 x 2: R sums -7 to -1 (not -2); G1's quarter 2, G2's 1, (2 + 1 + 1) / 2 = 2.
        {2,
         [](int p, int k, int x) {
             const int r[2][2] = {{-1, -2}, {-3, -1}};
             return p == 0 ? r[k][x - 4] : p == 1 ? (k == 0 && x == 4 ? 3 : 2) : p == 2 ? (k + x == 4 ? 3 : 1) : 40;
         },
         65535, 2, 40},
        // 4 x 4: 16 x 5000 = 80000 keeps 14464 in 16 bits, >> 4 = 904; G (1000 + 1001 + 1) >> 1.
        {4, [](int p, int, int) { return p == 0 ? 5000 : p == 1 ? 1000 : p == 2 ? 1001 : 100; }, 904, 1001, 100},
        // 8 x 8: 64 x 1100 = 70400 keeps 4864, >> 6 = 76; 64 x 1000 = 64000 >> 6 = 1000.
        {8, [](int p, int, int) { return p == 0 ? 1100 : p == 3 ? 1000 : p == 1 ? -63 : 64; }, 76, 1, 1000},
    };
    for (const Block& c : cases) {
        // Four planes of up to eight rows share this storage, plane p starting at row p x 8.
        // Samples outside columns 4 to 3 + block stay 0, so reading a wrong column shifts the
        // mean, and row pointers past the block stay null.
        std::vector<std::vector<int32_t>> storage(32, std::vector<int32_t>(16, 0));
        const int32_t* rows[4][8] = {};
        for (int p = 0; p < 4; ++p)
            for (int k = 0; k < c.block; ++k) {
                std::vector<int32_t>& row = storage[size_t(p * 8 + k)];
                for (int x = 4; x < 4 + c.block; ++x)
                    row[size_t(x)] = c.value(p, k, x);
                rows[p][k] = row.data();
            }
        uint16_t out[3] = {};
        p02::qlSampleBlock(c.block, rows, 4, out);
        EXPECT_EQ(out[0], c.r) << "block " << c.block;
        EXPECT_EQ(out[1], c.g) << "block " << c.block;
        EXPECT_EQ(out[2], c.b) << "block " << c.block;
    }
}

}  // namespace p02_stages_test
