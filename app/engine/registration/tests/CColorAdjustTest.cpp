#include "registration/CColorAdjust.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <vector>

#include "geometry/CTwoPointList.h"

namespace {

struct Rgb {
    int c0, c1, c2;
};

int Pack(Rgb v)
{
    return (v.c0 << 16) | (v.c1 << 8) | v.c2;
}

void AddSample(CTwoPointList& list, Rgb first, Rgb second)
{
    auto* sample = new CTwoPoint<int>;
    sample->m_nColorFst = Pack(first);
    sample->m_nColorSnd = Pack(second);
    list.AddTail(sample);
}

// The same first and second value in all three channels.
void AddGrey(CTwoPointList& list, int first, int second)
{
    AddSample(list, {first, first, first}, {second, second, second});
}

using Curve = std::function<double(double)>;

Curve Gamma(double g)
{
    return [g](double v) { return 255.0 * std::pow(v / 255.0, g); };
}

// A curve through (0, 0) and (255, 255) bent up (k > 0) or down: a quadratic, which
// the fit can follow closely. Steep gamma curves it cannot: near black the best
// parabola stays several levels off them.
Curve Bend(double k)
{
    return [k](double v) { return v + k * v * (255.0 - v); };
}

struct Table {
    unsigned char bytes[768];
    const unsigned char* channel(int c) const { return bytes + 256 * c; }
};

Table Fit(CTwoPointList& list, unsigned char* prior = nullptr, double w = 0)
{
    Table t;
    std::fill(std::begin(t.bytes), std::end(t.bytes), 0xAB);
    CColorAdjust adjust(&list);
    adjust.GetColorTable(t.bytes, prior, w);
    return t;
}

void ExpectNonDecreasing(const unsigned char* channel)
{
    for (int i = 1; i < 256; ++i)
        ASSERT_LE(channel[i - 1], channel[i]) << "at " << i;
}

void ExpectIdentity(const unsigned char* channel)
{
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(channel[i], i) << "at " << i;
}

TEST(CColorAdjustTable, InvertsAKnownBrightnessCurvePerChannel)
{
    // The first image is the second seen through a brightness curve, a different one
    // in each channel; the table must map the second image's values back.
    const Curve curves[3] = {Bend(0.003), Bend(-0.002), Gamma(1 / 1.05)};
    CTwoPointList list;
    for (int t = 6; t <= 249; t += 3) {
        Rgb first{0, 0, 0};
        int* out[3] = {&first.c0, &first.c1, &first.c2};
        for (int c = 0; c < 3; ++c)
            *out[c] = int(std::lround(curves[c](t)));
        AddSample(list, first, {t, t, t});
    }
    const Table table = Fit(list);

    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        for (int t = 6; t <= 249; ++t)
            EXPECT_NEAR(table.channel(c)[t], curves[c](t), 2.0) << "at " << t;
        EXPECT_EQ(table.channel(c)[0], 0);
        EXPECT_EQ(table.channel(c)[255], 255);
        ExpectNonDecreasing(table.channel(c));
    }
}

TEST(CColorAdjustTable, IdenticalSamplesGiveTheIdentity)
{
    // Over the whole range, so neither ramp is drawn; and over part of it.
    for (int lo : {0, 40}) {
        SCOPED_TRACE(lo);
        CTwoPointList list;
        for (int v = lo; v <= 255 - lo; ++v)
            AddGrey(list, v, v);
        const Table table = Fit(list);
        for (int i = 0; i < 768; ++i)
            EXPECT_NEAR(table.bytes[i], i % 256, 1) << "at " << i;
    }
}

TEST(CColorAdjustTable, StraightRampsOutsideTheSampledRange)
{
    // A strongly bent curve sampled only over 100..150: beyond that the table must
    // not follow the parabola (up to 8 levels away) but run straight to 0 and to 255.
    const Curve curve = Bend(0.003);
    CTwoPointList list;
    for (int t = 100; t <= 150; ++t)
        AddGrey(list, int(std::lround(curve(t))), t);
    const Table table = Fit(list);
    const unsigned char* ch = table.channel(1);

    EXPECT_EQ(ch[0], 0);
    EXPECT_EQ(ch[255], 255);
    for (int i = 0; i <= 100; ++i)
        EXPECT_NEAR(ch[i], ch[100] * i / 100.0, 1.0) << "at " << i;
    for (int i = 150; i <= 255; ++i)
        EXPECT_NEAR(ch[i], ch[150] + (255.0 - ch[150]) * (i - 150) / 105.0, 1.0) << "at " << i;
    for (int t = 100; t <= 150; ++t)
        EXPECT_NEAR(ch[t], curve(t), 2.0) << "at " << t;
}

TEST(CColorAdjustTable, ParabolaTurningInsideTheRangeIsRefitted)
{
    // Samples that rise and fall again (or fall and rise): the free fit turns inside
    // the sampled range; the refit keeps the opening but moves the vertex to 255 (or
    // 0), so the table keeps rising over the whole range.
    struct Case {
        const char* name;
        Curve first;
        bool concave;
    } cases[] = {
        {"hump", [](double t) { return 250 - (t - 150) * (t - 150) / 40; }, true},
        {"dip", [](double t) { return 120 - 1.2 * t + t * t / 200; }, false},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        CTwoPointList list;
        for (int t = 30; t <= 240; t += 2)
            AddGrey(list, std::clamp(int(cs.first(t)), 0, 255), t);
        const Table table = Fit(list);
        for (int c = 0; c < 3; ++c) {
            const unsigned char* ch = table.channel(c);
            ExpectNonDecreasing(ch);
            EXPECT_GT(ch[240] - ch[30], 150);
            EXPECT_EQ(ch[135] > (ch[30] + ch[240]) / 2, cs.concave);
        }
    }
}

TEST(CColorAdjustTable, PriorTableBlendsTheTargets)
{
    // Samples with equal values fitted onto a prior table: weight 0 reproduces the
    // prior's curve of each channel, weight 1 the raw values.
    const Curve priorCurves[3] = {Bend(0.002), Bend(0), Bend(-0.002)};
    unsigned char prior[768];
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v)
            prior[256 * c + v] = static_cast<unsigned char>(std::lround(priorCurves[c](v)));
    CTwoPointList list;
    for (int v = 0; v <= 255; v += 3)
        AddGrey(list, v, v);

    const Table onPrior = Fit(list, prior, 0.0);
    const Table onRaw = Fit(list, prior, 1.0);
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        for (int v = 0; v < 256; ++v) {
            EXPECT_NEAR(onPrior.channel(c)[v], priorCurves[c](v), 2.0) << "at " << v;
            EXPECT_NEAR(onRaw.channel(c)[v], v, 1.0) << "at " << v;
        }
    }
}

TEST(CColorAdjustTable, DegenerateSampleSetsGiveSaneTables)
{
    CTwoPointList empty;
    const Table none = Fit(empty);
    for (int c = 0; c < 3; ++c)
        ExpectIdentity(none.channel(c));

    Table nullList;
    CColorAdjust adjust(nullptr);
    adjust.GetColorTable(nullList.bytes, nullptr, 0);
    ExpectIdentity(nullList.channel(0));

    // One sample, or many at one place: ramps through the sample.
    for (int copies : {1, 12}) {
        SCOPED_TRACE(copies);
        CTwoPointList list;
        for (int i = 0; i < copies; ++i)
            AddGrey(list, 150, 100);
        const Table table = Fit(list);
        for (int c = 0; c < 3; ++c) {
            const unsigned char* ch = table.channel(c);
            EXPECT_NEAR(ch[100], 150, 1);
            EXPECT_EQ(ch[0], 0);
            EXPECT_EQ(ch[255], 255);
            ExpectNonDecreasing(ch);
        }
    }

    // All samples at an end of the range: no curve can be fitted, so the channel
    // keeps the identity.
    for (int end : {0, 255}) {
        SCOPED_TRACE(end);
        CTwoPointList list;
        for (int i = 0; i < 20; ++i)
            AddGrey(list, 128, end);
        const Table table = Fit(list);
        for (int c = 0; c < 3; ++c)
            ExpectIdentity(table.channel(c));
    }
}

TEST(CColorAdjustWeights, NearSamplesCountOnceOnTheFirst)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> samples;  // first, second in channel 1
        std::vector<int> weights;
    } cases[] = {
        {"group", {{100, 100}, {102, 103}, {104, 104}, {110, 100}, {101, 99}}, {4, 0, 0, 1, 0}},
        // A taken sample still takes the free ones within 4 of itself.
        {"chain", {{100, 100}, {104, 104}, {108, 108}}, {2, 1, 0}},
        {"second image apart", {{50, 10}, {50, 15}, {50, 14}}, {2, 1, 0}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        CTwoPointList list;
        // Channels 0 and 2 all alike, so only channel 1 can separate the samples.
        for (auto [first, second] : cs.samples)
            AddSample(list, {7, first, 7}, {7, second, 7});
        CColorAdjust adjust(&list);
        adjust.SetCluster(1);
        std::vector<int> weights;
        for (POSITION pos = list.GetHeadPosition(); pos;)
            weights.push_back(list.NextRecord(pos)->m_nIndex);
        EXPECT_EQ(weights, cs.weights);
    }
}

// Every sample against every other, in turn: the weights as the clustering defines them.
std::vector<int> ClusterWeightsOneByOne(const std::vector<std::pair<int, int>>& values)
{
    const size_t n = values.size();
    std::vector<int> weights(n, -1);
    for (size_t i = 0; i < n; ++i) {
        int count = 0;
        for (size_t j = 0; j < n; ++j)
            if (weights[j] == -1 && std::abs(values[j].first - values[i].first) <= 4 &&
                std::abs(values[j].second - values[i].second) <= 4) {
                weights[j] = 0;
                ++count;
            }
        weights[i] = count;
    }
    return weights;
}

// The clustering looks only at a sample's neighbours; the weights must be those of every
// sample met against every other, across the cells it keeps them in and at the ends of
// the value range.
TEST(CColorAdjustWeights, SameAsEverySampleAgainstEveryOther)
{
    struct Case {
        const char* name;
        int count;
        std::function<std::pair<int, int>(int)> value;  // first, second of sample i
    } cases[] = {
        {"spread", 400, [](int i) { return std::pair((i * 37) % 256, (i * 101 + 7) % 256); }},
        {"one crowd", 300, [](int i) { return std::pair(120 + i % 7, 64 + (i * 3) % 9); }},
        {"on cell borders", 200,
         [](int i) { return std::pair(8 * (i % 32) - i % 2, 7 + 8 * (i % 5)); }},
        {"at both ends", 120,
         [](int i) { return std::pair(i % 2 ? 255 - i % 5 : i % 5, 255 * (i % 3 == 0)); }},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        CTwoPointList list;
        std::vector<std::pair<int, int>> values;
        for (int i = 0; i < cs.count; ++i) {
            auto [first, second] = cs.value(i);
            first = std::clamp(first, 0, 255);
            values.emplace_back(first, second);
            AddSample(list, {7, first, 7}, {7, second, 7});
        }
        CColorAdjust(&list).SetCluster(1);
        std::vector<int> weights;
        for (POSITION pos = list.GetHeadPosition(); pos;)
            weights.push_back(list.NextRecord(pos)->m_nIndex);
        EXPECT_EQ(weights, ClusterWeightsOneByOne(values));
    }
}

TEST(CColorAdjustRange, SecondImageValuesOfOneChannel)
{
    CTwoPointList list;
    AddSample(list, {0, 0, 0}, {30, 200, 7});
    AddSample(list, {0, 0, 0}, {90, 20, 250});
    AddSample(list, {0, 0, 0}, {60, 120, 0});
    CColorAdjust adjust(&list);
    const int expected[3][2] = {{30, 90}, {20, 200}, {0, 250}};
    for (int c = 0; c < 3; ++c) {
        int lo = -1, hi = -1;
        adjust.GetRange(&lo, &hi, c);
        EXPECT_EQ(lo, expected[c][0]) << c;
        EXPECT_EQ(hi, expected[c][1]) << c;
    }

    CTwoPointList empty;
    adjust.SetColorList(&empty);
    int lo, hi;
    adjust.GetRange(&lo, &hi, 0);
    EXPECT_EQ(lo, INT_MAX);
    EXPECT_EQ(hi, INT_MIN);
}

TEST(CColorAdjustFit, SingularSystemsFallBackToTheIdentity)
{
    struct Case {
        const char* name;
        int second;
        int copies;
    } cases[] = {{"no samples", 0, 0}, {"all at 0", 0, 20}, {"all at 255", 255, 20}};
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        CTwoPointList list;
        for (int i = 0; i < cs.copies; ++i)
            AddGrey(list, 128, cs.second);
        CColorAdjust adjust(&list);
        adjust.SetCluster(0);
        double coef[3] = {9, 9, 9};
        adjust.EstParam(coef, 0, nullptr, 0);
        EXPECT_EQ(coef[0], 0.0);
        EXPECT_EQ(coef[1], 1.0);
        EXPECT_EQ(coef[2], 0.0);
    }
}

} // namespace
