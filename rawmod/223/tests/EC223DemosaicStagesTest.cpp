// The EC223 demosaicing and anti-alias filter stages against what they are to compute on small
// mosaics: activity from quadratic ramps, flat grey and flat colour fields, and tables of the
// direction gain worked out by hand.
#include <gtest/gtest.h>

#include "qlEC223AntiAlias.h"
#include "qlEC223Demosaic.h"
#include "stages/qlcHorFilterProc.h"
#include "support/Ec223StageRig.h"

using namespace rawtest;

namespace {

const qlcImgLayout kLayout = layoutOf(20, 10, 2, 13);

TEST(EC223ActivityMap, HorizontalAndVerticalActivityAndTheirDifference)
{
    Ec223StageRig rig;
    // c = x^2 + 3 y^2: H = 8 + 4x, V = 24 + 12y.
    ec223::qlEC223ThreePlaneMakeVHDiffProc map("", kLayout, 4);
    map.AddInput(&rig.source(30, kLayout, [](int x, int y) { return x * x + 3 * y * y; }));
    const auto d = rig.pull(map, 3, 3, 0)[0];
    EXPECT_EQ(rig.pull(map, 4, 4, 1)[0][5], 28);
    EXPECT_EQ(rig.pull(map, 5, 5, 2)[0][5], 24 + 60);
    EXPECT_EQ(d[5], 60 - 28);
    EXPECT_EQ(d[4], 60 - 24);
    // The area's first two and last two columns carry no direction.
    for (int x : {2, 3, 12, 13})
        EXPECT_EQ(d[x], 0) << x;
}

// A mosaic of one colour: R on even lines and even columns, G1 beside it, G2 below, B diagonal.
int32_t mosaic(int x, int y, int32_t r, int32_t g, int32_t b)
{
    const bool evenLine = (y & 1) == 0, evenColumn = (x & 1) == 0;
    return evenLine ? (evenColumn ? r : g) : (evenColumn ? g : b);
}

TEST(EC223GreenExchange, GreensChangePlacesOnlyBelowTheNegatedThreshold)
{
    struct Case {
        int32_t difference;
        bool swapped;
    } cases[] = {{-50, false}, {-51, true}, {0, false}};
    for (const Case& c : cases) {
        Ec223StageRig rig;
        rig.context.developParams[9] = 50;
        ec223::qlEC223Hokan_VH vh("", kLayout, 4);
        // G1 samples 10, G2 samples 1000 (four times in the planes).
        vh.AddInput(&rig.source(30, kLayout, [](int x, int y) { return mosaic(x, y, 0, 0, 0) + (y & 1) * 1000 * ((x & 1) == 0) + ((y & 1) == 0) * 10 * (x & 1); }));
        vh.AddInput(&rig.source(4, kLayout, [&](int, int) { return c.difference; }));
        EXPECT_EQ(rig.pull(vh, 2, 2, 1)[0][6], c.swapped ? 4000 : 40) << c.difference;
        EXPECT_EQ(rig.pull(vh, 4, 4, 2)[0][6], c.swapped ? 40 : 4000) << c.difference;
    }
}

struct HokanRig : Ec223StageRig {
    HokanRig(int32_t r, int32_t g, int32_t b, int32_t difference = 0) : hokan("", kLayout, 4)
    {
        context.developParams[4] = 3;   // ramp of 32 a step
        context.developParams[5] = 10;  // from 10 on
        context.developParams[633] = 1;
        hokan.AddInput(&source(4, kLayout, [=](int, int) { return difference; }));
        hokan.AddInput(&source(30, kLayout, [=](int x, int y) { return mosaic(x, y, r, g, b); }));
    }
    ec223::qlEC223ChoicePlanesHokanProc hokan;
};

TEST(EC223Demosaic, AFlatGreyGivesFourTimesItsLevelAndNoColourDifference)
{
    HokanRig rig(500, 500, 500);
    for (int plane = 0; plane <= 6; ++plane)
        EXPECT_EQ(rig.pull(rig.hokan, 3 + plane, 3 + plane, plane)[0][7], 2000) << plane;
    EXPECT_EQ(rig.pull(rig.hokan, 2, 2, 7)[0][2], 0);
    EXPECT_EQ(rig.pull(rig.hokan, 3, 3, 8)[0][15], 0);
}

TEST(EC223Demosaic, AFlatColourGivesItsDifferencesToGreenInPlanes7And8)
{
    HokanRig rig(900, 400, 700);
    // The three estimates of each difference are equal: the choice falls to a and g.
    for (int x : {2, 7, 12, 14}) {
        EXPECT_EQ(rig.pull(rig.hokan, 4 + x, 4 + x, 7)[0][x], 4 * (900 - 400)) << x;
        EXPECT_EQ(rig.pull(rig.hokan, 5 + x, 5 + x, 8)[0][x], 4 * (700 - 400)) << x;
    }
    // Without direction the blend keeps R and B of planes 0 and 3.
    EXPECT_EQ(rig.pull(rig.hokan, 6, 6, 5)[0][8], 3600);
    EXPECT_EQ(rig.pull(rig.hokan, 7, 7, 6)[0][8], 2800);
}

TEST(EC223Demosaic, ARampShiftOutsideZeroToEightIsRefused)
{
    for (int32_t shift : {-1, 9, 40}) {
        HokanRig rig(500, 500, 500);
        rig.context.developParams[4] = shift;
        EXPECT_EQ(rig.statusOf(rig.hokan), 96) << shift;
    }
    HokanRig rig(500, 500, 500);
    rig.context.developParams[5] = 250;  // the ramp would end at 258: no weights, no error
    EXPECT_EQ(rig.statusOf(rig.hokan), 0);
}

TEST(EC223ChromaMedian, FiltersPlanes7And8OfTheDemosaicing)
{
    Ec223StageRig rig;
    ec223::qlEC223CrCbMedianProc median("", kLayout, 1);
    median.AddInput(&rig.source(2, kLayout, [](int, int) { return 0; }, 9, 100));
    EXPECT_EQ(rig.pull(median, 2, 2, 0)[0][5], 700);
    EXPECT_EQ(rig.pull(median, 3, 3, 1)[0][5], 800);
}

TEST(EC223GreenFilters, KernelSelectorAndNotchScale)
{
    Ec223StageRig rig;
    auto& flat = rig.source(30, kLayout, [](int, int) { return 100; });
    ec223::qlEC223AFilterHokanHorProc hor("", kLayout, 4);
    hor.AddInput(&flat);
    for (int32_t select : {817, 24, 128}) {
        rig.context.developParams[18] = select;
        EXPECT_EQ(rig.pull(hor, 2 + select % 3, 2 + select % 3)[0][6], 200) << select;
    }
    rig.context.developParams[18] = 0;
    EXPECT_EQ(rig.statusOf(hor, 7), 96);

    ec223::qlEC223HpaiNotch notch("", kLayout, 4);
    notch.AddInput(&rig.source(30, kLayout, [](int x, int) { return x * x; }));
    EXPECT_EQ(rig.pull(notch, 2, 2)[0][4], 8 * (9 + 25));  // a red site: its two greens
    EXPECT_EQ(rig.pull(notch, 3, 3)[0][4], 16 * 16);       // a green site
}

struct GainCase {
    int32_t value, level, t, s;
    bool levelOff;
    int32_t gain;
};

TEST(EC223AFilter, DirectionGainForBothSigns)
{
    const GainCase cases[] = {
        {14, 0, 10, 3, true, 16},    {18, 0, 10, 3, true, 32},   {-14, 0, 10, 3, true, -16},
        {-10, 0, 10, 3, true, 0},    {-18, 0, 10, 3, true, -32}, {10, 0, 10, 3, true, 0},
        {11, 0, 10, 0, true, 32},    {28, 10, 10, 3, false, 16}, {28, 24, 10, 3, false, 0},
        {320, 112, 10, 3, false, -32},
    };
    for (const GainCase& c : cases)
        EXPECT_EQ(ec223::qlEC223FloatGainAFilterProc::Gain(c.value, c.level, c.t, c.s, c.levelOff), c.gain)
            << c.value << " " << c.level << " " << c.t << " " << c.s;
}

TEST(EC223AFilter, DetailOfBothPlanesFromItsFiveInputs)
{
    struct Case {
        int32_t difference, plane0;
    } cases[] = {{-14, 16 * (400 - 300) / 32}, {14, 16 * (480 - 300) / 32}};
    for (const Case& c : cases) {
        Ec223StageRig rig;
        rig.context.developParams[0] = 1;
        rig.context.developParams[1] = 3, rig.context.developParams[2] = 10;
        rig.context.developParams[7] = 3, rig.context.developParams[8] = 20;
        ec223::qlEC223FloatGainAFilterProc af("", kLayout, 4);
        af.AddInput(&rig.source(4, kLayout, [&](int, int) { return c.difference; }));
        af.AddInput(&rig.source(38, kLayout, [](int, int) { return 100; }));
        af.AddInput(&rig.source(3, kLayout, [](int, int) { return 300; }));
        af.AddInput(&rig.source(32, kLayout, [](int, int) { return 60; }));
        EXPECT_EQ(rig.statusOf(af), 96);  // four of the five
        af.AddInput(&rig.source(2, kLayout, [](int, int) { return 0; }, 9, 0));
        EXPECT_EQ(rig.pull(af, 4, 4, 0)[0][6], c.plane0) << c.difference;
        EXPECT_EQ(rig.pull(af, 5, 5, 1)[0][6], 0) << c.difference;  // inside the wider dead zone
    }
}

}  // namespace
