// The camera parameter table of the EC404_301 module and the look-up tables built from it: the
// tone curves at their knees with the built-in tables, and every piecewise table against the
// segments its record describes, worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "qlP01CameraParams.h"
#include "qlP01TableBuilders.h"

namespace p01_tables_test {

using namespace p01;

// The block is filled with 0x55 beforehand, so a word left unwritten would read 0x5555 = 21845 and
// could not pass for one of the zeros expected below, such as the word at byte 20.
VkfPlay_CameraParams defaults()
{
    VkfPlay_CameraParams t;
    std::memset(&t, 0x55, sizeof t);
    VkfPlay_DefaultCameraParams(&t);
    return t;
}

TEST(P01CameraParams, TheBuiltInTableAndTheFilesTableWhenItsHeaderIsRight)
{
    const VkfPlay_CameraParams d = defaults();
    // The position is a byte offset, not a word index: 148 + 2 * 42 = 232 is entry 42 of the
    // 16-bit words that begin at byte 148.
    struct Word {
        size_t at;
        int16_t value;
    };
    for (const Word w : {Word{0, 1028}, Word{2, 1}, Word{4, 2038}, Word{8, 1}, Word{12, 1}, Word{20, 0},
                         Word{40, 42}, Word{54, 11}, Word{148 + 2 * 42, 192}, Word{240 + 2 * 15, 22},
                         Word{332 + 2 * 3, -154}, Word{460 + 2 * 31, 1}, Word{1088 + 2 * 38, 1024},
                         Word{1734, 2}, Word{1740, 1}, Word{1742, 3}, Word{1804 + 2 * 5, 96}, Word{1878 + 2 * 3, 255},
                         Word{2018, 512}, Word{2032, 176}, Word{2036, 255}, Word{1866, 0}, Word{1900, 0}})
        EXPECT_EQ(d.at(w.at), w.value) << "byte " << w.at;

    // The 2044 bytes are three header words (6 bytes) and the 2038 bytes given by the third word.
    // Table offsets count from the start of the header, so file[100] comes back as at(100).
    std::vector<uint8_t> file(2044, 0);
    const int16_t head[3] = {1028, 1, 2038};
    std::memcpy(file.data(), head, sizeof head);
    file[100] = 7;
    VkfPlay_CameraParams t = d;
    EXPECT_EQ(VkfPlay_LoadCameraParams(file.data(), &t), 0);
    EXPECT_EQ(t.at(100), 7);
    EXPECT_EQ(t.at(2018), 0) << "a file's table replaces the defaults whole";
    const int16_t shortSize = 2036;
    std::memcpy(file.data() + 4, &shortSize, 2);
    // The accepted load has changed t, so it is set back to the defaults before the refused one;
    // only then does the byte compare prove that a refusal writes nothing.
    t = d;
    EXPECT_EQ(VkfPlay_LoadCameraParams(file.data(), &t), -1);
    EXPECT_EQ(std::memcmp(&t, &d, sizeof t), 0) << "nothing is copied";

    uint8_t camera[256] = {};
    const int16_t record[5] = {1028, 1, 0, 300, 400};
    std::memcpy(camera, record, sizeof record);
    VkfPlay_CameraRecord r{};
    EXPECT_EQ(VkfPlay_LoadCameraRecord(camera, &r), 0);
    EXPECT_EQ(r.words[3], 300);
    EXPECT_EQ(r.words[4], 400);
    // Byte 2 is the low byte of the second word, which turns from 1 into 2 and makes the record
    // unacceptable.
    camera[2] = 2;
    VkfPlay_CameraRecord untouched{};
    EXPECT_EQ(VkfPlay_LoadCameraRecord(camera, &untouched), -1);
    EXPECT_EQ(untouched.words[3], 0);
}

TEST(P01ToneCurves, TheBuiltInCurvesMeetAtTheirKneesAndStayInRange)
{
    const VkfPlay_CameraParams d = defaults();
    const int16_t* a = d.from(396);  // the middle curve setting
    // The two sides of this knee differ by 4, downwards, so the curve is not monotonic here.
    EXPECT_EQ(VkfPlay_CurveA(367, a), 1796);
    EXPECT_EQ(VkfPlay_CurveA(368, a), 1792);
    EXPECT_EQ(VkfPlay_CurveA(8191, a), 8191) << "clamped at the top";
    EXPECT_EQ(VkfPlay_CurveA(-50, a), 0) << "negative inputs lie in the first group, clamped at 0";

    const int16_t* b = d.from(908);
    EXPECT_EQ(VkfPlay_CurveB(4095, b), 7232);
    EXPECT_EQ(VkfPlay_CurveB(4096, b), 7232);
    EXPECT_EQ(VkfPlay_CurveB(-512, b), -480);
    EXPECT_EQ(VkfPlay_CurveB(-3000, b), -480) << "inputs below the lower limit are taken at it";
    for (int32_t x = -600; x < 0; ++x)
        EXPECT_LE(VkfPlay_CurveB(x, b), 0) << x;

    std::vector<uint16_t> luminance(8192);
    // The second table has 16 entries in front for negative inputs: entry e holds the curve at e -
    // 16, so entry 0 is input -16, entry 16 is input 0 and entry 8207 is input 8191.
    std::vector<int16_t> rgb(8192 + 16);
    VkfPlay_BuildCurveTables(luminance.data(), rgb.data(), a, b, 8192, 16);
    for (int32_t x : {0, 367, 368, 1007, 1008, 4095, 8191})
        EXPECT_EQ(luminance[size_t(x)], VkfPlay_CurveA(x, a));
    for (int32_t e : {0, 15, 16, 17, 4111, 8207})
        EXPECT_EQ(rgb[size_t(e)], VkfPlay_CurveB(e - 16, b)) << e;
}

TEST(P01LookupTables, PiecewiseTablesFollowTheirSegments)
{
    std::vector<int16_t> t(1024);
    const int16_t levelGain[4] = {192, 1, 1, 7};
    VkfPlay_BuildLevelGainTable(t.data(), levelGain, 1024);
    for (int i = 0; i < 1024; ++i) {
        // The pieces join without a step: 64 * 48 = 3072 = 16 * 192, the first word of the record,
        // and 16 * (992 - 800) = 3072 again.
        const int want = i < 48 ? 64 * i : i < 800 ? 3072 : i < 992 ? 16 * (992 - i) : 0;
        EXPECT_EQ(t[size_t(i)], want) << "level gain " << i;
    }
    const int16_t flatLevel[4] = {100, 1, 0, 0};
    VkfPlay_BuildLevelGainTable(t.data(), flatLevel, 1024);
    EXPECT_EQ(t[1022], 1600);
    EXPECT_EQ(t[1023], 0) << "no fall and the knee at 1024: the last entry is 0";

    const int16_t highlight[6] = {2, 3, 7, 4, 16, 96};
    VkfPlay_BuildHighlightTable(t.data(), highlight, 1024);
    for (int i = 0; i < 1024; ++i) {
        // Neighbouring pieces agree at each break: 64 * 16 = 1024 = 1536 - 512, and 1536 - 768 =
        // 768 = 3072 - 3 * 768. The last entry is 3072 - 3069 = 3.
        const int want = i <= 16 ? 64 * i : i <= 512 ? 1024 : i <= 768 ? 1536 - i : 3072 - 3 * i;
        EXPECT_EQ(t[size_t(i)], want) << "highlight " << i;
    }

    std::vector<int16_t> big(8192);
    // The breaks are 8 * 12 = 96 and 8 * 21 = 168, the slope codes 5, 1 and 5 stand for 0.5, 0.25
    // and 1 / 1024, and the offsets are 4 * -6 = -24, 0 and 4 * 10 = 40. The first line reaches 0
    // at entry 48, which ends the dead zone.
    const int16_t coring[8] = {12, 21, 5, 1, 5, -6, 0, 10};
    VkfPlay_BuildCoringTable(big.data(), coring, 8192);
    for (int i = 0; i < 8192; ++i) {
        const double want = i <= 48 ? 0 : i <= 96 ? 0.5 * i - 24 : i <= 168 ? 0.25 * i : i / 1024.0 + 40;
        EXPECT_EQ(big[size_t(i)], int16_t(want)) << "coring " << i;
    }
    // Code 3 is slope 0 in all three places. An offset of 50 would show up as 200 if it were
    // applied.
    const int16_t noSlopes[8] = {12, 21, 3, 3, 3, 50, 50, 50};
    VkfPlay_BuildCoringTable(big.data(), noSlopes, 8192);
    EXPECT_EQ(std::count(big.begin(), big.end(), 0), 8192) << "without slopes the offsets are not taken";

    const int16_t limit[5] = {128, 14, 14, 255, 128};
    VkfPlay_BuildChromaLimitTable(big.data(), limit, 8192);
    for (int i = 0; i <= 8160; i += 40)
        EXPECT_EQ(big[size_t(i)], 1024) << "chroma limit " << i;
    EXPECT_EQ(big[8160], 1024);
    // One entry past the knee the line is at 1024 - 8 * 14 / 512 = 1023.78, cut to 1023.
    EXPECT_EQ(big[8161], 1023);
    // Past the knee the second line: 8 x (128 - 14 (i - 8160) / 512).
    EXPECT_EQ(big[8191], int16_t(8 * (128 - 14.0 * 31 / 512)));
}

// Every slope code of the coring tables, each in the segment that uses it: the first and second
// slopes share one code list, the third slope has its own, read per 1024. A code outside the
// lists is flat, and a record whose three slopes are all flat drops its offsets.
TEST(P01Tables, EveryCoringSlopeCodeInItsSegment)
{
    // Code 3 is flat in both lists, and each entry of the third is twice the shared one.
    const double shared[12] = {0.1875, 0.25, 0.3125, 0, 0.375, 0.5, 0.625, 0.75, 0.875, 1.0, 1.25, 1.5};
    const double third[12] = {0.375, 0.5, 0.625, 0, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};
    const auto slopeOf = [](const double* list, int code) { return code >= 0 && code < 12 ? list[code] : 0.0; };
    std::vector<int16_t> t(8192);
    // Codes -1 and 12 lie just outside the lists and must act as slope 0.
    for (int code = -1; code <= 12; ++code) {
        // Segment: first (breaks 800 and 1600, first offset -32), second (after a dead zone to
        // 800, offset 20) and third (from entry 1 on, offset 28).
        const int16_t records[3][8] = {{100, 200, int16_t(code), 3, 3, -8, 0, 0},
                                       {100, 200, 3, int16_t(code), 3, 0, 5, 0},
                                       {0, 0, 3, 3, int16_t(code), 0, 0, 7}};
        for (int segment = 0; segment < 3; ++segment) {
            const int16_t* r = records[segment];
            const double s1 = slopeOf(shared, r[2]), s2 = slopeOf(shared, r[3]), s3 = slopeOf(third, r[4]) / 1024;
            const bool flat = s1 == 0 && s2 == 0 && s3 == 0;
            const double o1 = flat ? 0 : 4 * r[5], o2 = flat ? 0 : 4 * r[6], o3 = flat ? 0 : 4 * r[7];
            // With a first slope the zeros last until its line crosses 0: code 0 gives 32 / 0.1875
            // = 170.67, so entry 170 is the last. Without one they last to the first break, which
            // is 800 in the second record and 0 in the third.
            const int deadEnd = s1 != 0 ? int(-o1 / s1) : 8 * r[0];
            VkfPlay_BuildCoringTable(t.data(), r, 8192);
            int wrong = 0;
            for (int i = 0; i < 8192; ++i) {
                const double line = i <= 8 * r[0] ? i * s1 + o1 : i <= 8 * r[1] ? i * s2 + o2 : i * s3 + o3;
                const int want = i <= deadEnd ? 0 : std::max(int(line), 0);
                // The counter rises only on a mismatch, and three reports per table keep a wrong
                // slope from printing thousands of lines.
                if (t[size_t(i)] != want && ++wrong <= 3)
                    ADD_FAILURE() << "segment " << segment + 1 << ", code " << code << ", entry " << i << ": "
                                  << t[size_t(i)] << " for " << want;
            }
        }
    }
}

}  // namespace p01_tables_test
