// The working parameters of an EC404_301 develop derived from the built-in camera table and from
// tables changed in one word: the values the table's defaults give, the settings that choose the
// sub-records, the kernels of the codes, and the codes no step knows refused.
#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <vector>

#include "qlP01Status.h"
#include "qlP01WorkParams.h"

namespace p01_work_params_test {

using namespace p01;

// Runs one derivation in its constructor: default table, then the change, then the settings and
// camera record. The derived work holds pointers into this object's table, so it is usable only
// while the Derived lives and must not be copied out on its own.
struct Derived {
    explicit Derived(std::function<void(VkfPlay_CameraParams&)> change = {}, int16_t curve = 0, int16_t chroma = 0,
                     int16_t kernel = 0)
    {
        VkfPlay_DefaultCameraParams(&table);
        if (change)
            change(table);
        // The first setting stays 0 in all tests; the curve, chroma and kernel settings follow it
        // in this order.
        const int16_t settings[4] = {0, curve, chroma, kernel};
        // Two different values, so that words 3 and 4 ending up in each other's place in the table
        // would be noticed.
        record.words[3] = 300;
        record.words[4] = 400;
        // The table is passed to be changed as well: the derivation writes the camera record's
        // words 3 and 4 into it.
        status = VkfPlay_DeriveWorkParams(&work, &table, settings, record);
    }
    VkfPlay_CameraParams table;
    VkfPlay_CameraRecord record{};
    VkfPlay_WorkParams work{};
    int32_t status;
};

// Taking the array by reference keeps its length, so a comparison covers the whole kernel and
// fails when the number of taps differs.
template <size_t N>
std::vector<int32_t> taps(const int32_t (&k)[N])
{
    return std::vector<int32_t>(k, k + N);
}

TEST(P01WorkParams, TheBuiltInTableGivesTheDefaultsValues)
{
    const Derived d;
    ASSERT_EQ(d.status, 0);
    const VkfPlay_WorkParams& w = d.work;
    EXPECT_EQ(w.cbExcessGain, -512);
    EXPECT_EQ(w.crExcessGain, 0);
    EXPECT_EQ(w.excessThreshold, 4);
    // 1728 is 176 * 4 + 1024, the form in which the settings test below spells out its gains.
    EXPECT_EQ(w.cbChromaGain, 1728);
    EXPECT_EQ(w.crChromaGain, 1728);
    EXPECT_EQ(w.levelFactor, 1024);
    EXPECT_EQ(std::vector<int16_t>(w.levelOffsets, w.levelOffsets + 4), (std::vector<int16_t>{256, 256, 256, 256}));
    // Q of the middle setting: 0 3 3 128 42 10.
    EXPECT_EQ(w.directional.mode, 0);
    EXPECT_EQ(w.directional.gain, 7);
    EXPECT_EQ(w.directional.shift, 14);
    EXPECT_EQ(w.directional.swapThreshold, 256);
    EXPECT_EQ(taps(w.peaking), (std::vector<int32_t>{0, 4, -24, 72, -24, 4, 0}));
    EXPECT_EQ(taps(w.smoothing), (std::vector<int32_t>{1, -4, 7, 24, 7, -4, 1}));
    EXPECT_EQ(taps(w.wide), (std::vector<int32_t>{0, 6, 16, 26, 32, 26, 16, 6, 0}));
    EXPECT_EQ(taps(w.chroma), (std::vector<int32_t>{0, 0, 44, 40, 88, 40, 44, 0, 0}));
    // R of the middle setting: enable 1, smoothing-7 11, edge-9 64, edge A 0, smoothing-5 5,
    // edge C 0, edge B 64.
    EXPECT_EQ(w.levelGainEnable, 1);
    EXPECT_EQ(taps(w.smoothing7), (std::vector<int32_t>{0, 0, 64, 128, 64, 0, 0}));
    EXPECT_EQ(taps(w.edge9), (std::vector<int32_t>{0, 0, 0, -1, 2, -1, 0, 0, 0}));
    EXPECT_EQ(w.edge9Shift, 0);
    EXPECT_EQ(taps(w.edgeA), (std::vector<int32_t>{0, -1, 0, 2, 0, -1, 0}));
    EXPECT_EQ(w.edgeAShift, 3);
    EXPECT_EQ(taps(w.smoothing5), (std::vector<int32_t>{0, 0, 64, 0, 0}));
    EXPECT_EQ(taps(w.edgeB), (std::vector<int32_t>{0, 0, -1, 2, -1, 0, 0}));
    EXPECT_EQ(w.edgeBShift, 0);
    EXPECT_EQ(w.highPassShift, 3);
    EXPECT_EQ(w.curveA, d.table.from(396));
    EXPECT_EQ(w.curveB, d.table.from(998));
    // Offsets into the table are in bytes while words are two bytes wide: 148 is the start of the
    // middle R record and 84 is its word 42.
    EXPECT_EQ(w.levelGainRecord, d.table.from(148 + 84));
    EXPECT_EQ(w.levelGainRecord[0], 192);
    EXPECT_EQ(w.chromaLimitRecord, d.table.from(1878));
    EXPECT_EQ(w.highlightRecord, d.table.from(1804));
    EXPECT_EQ(d.table.at(1816), 400) << "the camera record's word 4";
    EXPECT_EQ(d.table.at(1818), 300) << "and its word 3";
    // Words 7 and 8 of R (12, 21) as one value, the first in the low half.
    EXPECT_EQ(w.detailPairs[0], 12 + (21 << 16));
    EXPECT_EQ(w.matrices[9].m[7], 360);
}

TEST(P01WorkParams, SettingsChooseSubRecordsCurvesAndGains)
{
    // Each row gives the three settings, then what they must select. The settings -1 and 1 pick
    // the outer choices. The last row uses 5, 7 and 5, which are no known settings, and expects
    // the same curve, gain and peaking kernel as setting 0.
    struct Case {
        int16_t curve, chroma, kernel;
        size_t curveA;
        int32_t cbGain;
        int16_t peakingCentre;
        int32_t levelFactor;  // R words 39-41 set to 1, 2, 1 in the chosen record
    };
    const Case cases[] = {
        {-1, -1, -1, 332, 76 * 4 + 1024, 56, 640},
        {1, 1, 1, 460, 255 * 4 + 1024, 80, 640},
        {5, 7, 5, 396, 176 * 4 + 1024, 72, 640},
    };
    for (const Case& c : cases) {
        const Derived d(
            [](VkfPlay_CameraParams& t) {
                // The three R records start 92 bytes apart. All are given the same words, so the
                // level factor is 640 instead of the default 1024 whichever record the kernel
                // setting selects.
                for (size_t r : {56u, 148u, 240u}) {
                    t.at(r + 2 * 39) = 1;
                    t.at(r + 2 * 40) = 2;
                    t.at(r + 2 * 41) = 1;
                }
            },
            c.curve, c.chroma, c.kernel);
        ASSERT_EQ(d.status, 0);
        EXPECT_EQ(d.work.curveA, d.table.from(c.curveA));
        EXPECT_EQ(d.work.cbChromaGain, c.cbGain);
        EXPECT_EQ(d.work.peaking[3], c.peakingCentre);
        EXPECT_EQ(d.work.levelFactor, c.levelFactor);
    }
}

TEST(P01WorkParams, KernelsOfCodesAndModes)
{
    // Every smoothing and peaking kernel sums to 32, every smoothing-7 kernel to 256.
    for (int16_t code : {8, 9, 10, 11, 12, 13, 14, 15, 24, 25, 26, 27, 28, 255}) {
        // Byte 32 starts the middle Q record, the one used while the kernel setting is 0, and byte
        // 10 in it is word 5, the smoothing code. The code is captured by value, but the change
        // has already run when the constructor returns.
        const Derived d([code](VkfPlay_CameraParams& t) { t.at(32 + 10) = code; });
        ASSERT_EQ(d.status, 0) << code;
        EXPECT_EQ(std::accumulate(d.work.smoothing, d.work.smoothing + 7, 0), 32) << code;
    }
    // The temporary Derived lives until the end of the full expression, and taps copies the kernel
    // before that.
    EXPECT_EQ(taps(Derived([](VkfPlay_CameraParams& t) { t.at(32 + 10) = 13; }).work.smoothing),
              (std::vector<int32_t>{2, -3, 6, 22, 6, -3, 2}));
    for (int16_t code : {24, 33, 42, 55, 98, 111, 116, 125, 128, 255}) {
        // Word 4 of the middle Q record, the peaking code, whose built-in value is 42.
        const Derived d([code](VkfPlay_CameraParams& t) { t.at(32 + 8) = code; });
        EXPECT_EQ(std::accumulate(d.work.peaking, d.work.peaking + 7, 0), 32) << code;
    }
    // Mode 1: edge kernels of their own, C with its two odd taps, shifts one further.
    const Derived m1([](VkfPlay_CameraParams& t) {
        // Word 0 of Q is the mode. The R codes set below are read under it, so the same code can
        // give another kernel than in mode 0: edge A code 4 here yields five taps that sum to 0.
        t.at(32) = 1;
        t.at(148 + 2 * 3) = 4;  // edge A
        t.at(148 + 2 * 5) = 6;  // edge C
        t.at(148 + 2 * 2) = 88; // edge 9
        t.at(148 + 2 * 1) = 0;  // smoothing-7
    });
    ASSERT_EQ(m1.status, 0);
    EXPECT_EQ(taps(m1.work.edgeA), (std::vector<int32_t>{0, 1, -4, 6, -4, 1, 0}));
    EXPECT_EQ(m1.work.edgeAShift, 2);
    EXPECT_EQ(taps(m1.work.edgeC), (std::vector<int32_t>{0, -1, 0, 2, 0, -1, -1}));
    EXPECT_EQ(m1.work.edgeCShift, 2);
    EXPECT_EQ(m1.work.edge9Shift, 2);
    EXPECT_EQ(m1.work.highPassShift, 4);
    EXPECT_EQ(taps(m1.work.smoothing7), (std::vector<int32_t>{0, 44, 40, 88, 40, 44, 0}));
    // The mode stays 0 here, so these are the shifts that code 255 gives without the further step
    // of mode 1.
    const Derived c255([](VkfPlay_CameraParams& t) { t.at(148 + 2 * 5) = 255; t.at(148 + 2 * 3) = 255; });
    EXPECT_EQ(c255.work.edgeCShift, 5);
    EXPECT_EQ(c255.work.edgeAShift, 4);
    // Excess gains: range 0 index 0 is 0; the Cr gain negated when asked.
    EXPECT_EQ(VkfPlay_ExcessGainForCode(0, 0), 0);
    // The range comes first and the index second. Ranges run from 0 to 3 here; a range of 4 is
    // answered with -1.
    EXPECT_EQ(VkfPlay_ExcessGainForCode(3, 2), -896);
    EXPECT_EQ(VkfPlay_ExcessGainForCode(4, 0), -1);
    const Derived cr([](VkfPlay_CameraParams& t) { t.at(1736) = 1; t.at(1738) = 1; });
    EXPECT_EQ(cr.work.crExcessGain, 320);
}

TEST(P01WorkParams, CodesNoStepKnowsAreRefused)
{
    struct Case {
        const char* what;
        size_t at;
        int16_t value;
    };
    // Each value is one that the derivation must not accept at that byte offset. Offsets from 32
    // and 148 lie in the middle Q and R records, which are the ones read because all settings stay
    // 0.
    const Case cases[] = {
        {"excess index", 1732, 4}, {"excess range", 1738, -1}, {"threshold code", 1742, 4},
        {"mode", 32, 2},           {"peaking", 40, 25},        {"smoothing", 42, 16},
        {"wide", 8, 2},            {"chroma", 10, 2},          {"smoothing-5", 148 + 8, 1},
        {"edge A", 148 + 6, 1},    {"edge B", 148 + 12, 65},   {"edge C", 148 + 10, 3},
        {"smoothing-7", 148 + 2, 5}, {"edge 9", 148 + 4, 36},
    };
    for (const Case& c : cases) {
        // Every case starts from a fresh built-in table, which derives without error, so a refusal
        // can only come from the one changed word.
        const Derived d([&c](VkfPlay_CameraParams& t) { t.at(c.at) = c.value; });
        EXPECT_EQ(d.status, P01_WB_FAILED) << c.what;
    }
}

}  // namespace p01_work_params_test
