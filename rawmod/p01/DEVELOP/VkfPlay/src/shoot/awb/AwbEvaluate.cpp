/*
 * Turns the block and zone sums of an image into one gain set. The lists are built first, with
 * black levels removed; the zone estimate then runs and reports how much of the frame supports it.
 * From 10 percent its result stands alone; below that it is blended with the block estimate, or
 * with the whole-image estimate when the blocks give nothing. The estimates write into the lists
 * (zone 0's count, flash marks, classification), so build the lists again before evaluating under
 * another condition.
 */
#include "AwbEvaluate.h"

#include <algorithm>

#include "AWBsys.h"

namespace p01 {

namespace {

enum : size_t {
    kFlashWindowLo = 222,
    kFlashWindowHi = 230,
    kZone0LevelLo = 562,
    kZone0LevelHi = 564
};

// Means (sum / count minus black), level and coordinates of a node; invalid without pixels or
// with a level of 0.
void fillNode(AwbBlockNode& b, const int32_t sums[4], int32_t count, const uint16_t black[4])
{
    b.count = count;
    b.invalid = 0;
    if (count == 0) {
        std::fill(b.means, b.means + 4, int16_t(0));
        b.invalid = 1;
    } else {
        for (int i = 0; i < 4; ++i)
            b.means[i] = int16_t(uint32_t(sums[i]) / uint32_t(count) - black[i]);
    }
    // A level of 0 makes the node invalid even with pixels present, and its coordinates are zeroed
    // so that nothing reads a point computed from no signal.
    b.level = int16_t((b.means[0] + b.means[1] + b.means[2] + b.means[3]) / 4);
    if (b.invalid || b.level == 0) {
        b.invalid = 1;
        b.level = b.x = b.y = 0;
        return;
    }
    const AwbXY xy = AwbMeansXY(b.means);
    b.x = int16_t(xy.x);
    b.y = int16_t(xy.y);
}

// The gains of the sums of mean x count over zones first ... last, and their count.
bool zoneGains(const AwbZone* zones, int first, int last, AwbGainSet* gains, int32_t* count)
{
    // Weighting each mean by its count makes large zones dominate. The count is written even when
    // the gains fail, so callers must check the result before using it.
    int32_t sums[4] = {};
    int32_t n = 0;
    for (int z = first; z <= last; ++z) {
        for (int i = 0; i < 4; ++i)
            sums[i] += zones[z].means[i] * int32_t(zones[z].count);
        n += int32_t(zones[z].count);
    }
    *count = n;
    return AwbSumsToGains(sums, n, gains);
}

// The ambient share of the light in 1/1024, all of it when nothing was measured.
int32_t ambientShare(const AwbInput& in)
{
    const int32_t total = int32_t(in.ambientAmount) + in.flashAmount;
    // An ambient amount of 1 against a flash amount of 3 gives 256, a quarter of the light.
    return total == 0 ? 1024 : 1024 * in.ambientAmount / total;
}

}  // namespace

int32_t AwbFullCount(const AwbAdjustTable& t)
{
    return t.isEC301() ? 159616 : 196608;
}

int32_t AwbWholeThreshold(const AwbAdjustTable& t)
{
    return t.isEC301() ? 1596 : 1966;
}

void AwbBuildLists(const AwbBlockSums& blocks, const AwbZoneSums& zones, const uint16_t black[4], AwbLists* l)
{
    int32_t all[4] = {};
    int32_t allCount = 0;
    for (int k = 0; k < 64; ++k) {
        AwbBlockNode& b = l->blocks[k];
        b = AwbBlockNode{};
        b.index = uint8_t(k);
        const auto& row = blocks.rows[k / 8];
        fillNode(b, row.sums[k % 8], row.counts[k % 8], black);
        for (int i = 0; i < 4; ++i)
            all[i] += row.sums[k % 8][i];
        allCount += row.counts[k % 8];
        // The links point into this very AwbLists, so a copied list would still chain through the
        // blocks of the original.
        b.previous = k > 0 ? &l->blocks[k - 1] : nullptr;
        b.next = k < 63 ? &l->blocks[k + 1] : nullptr;
    }
    l->whole = AwbBlockNode{};
    fillNode(l->whole, all, allCount, black);
    for (int z = 0; z < 8; ++z) {
        AwbZone& zone = l->zones[z];
        zone = AwbZone{};
        zone.index = uint8_t(z);
        zone.count = uint32_t(zones.counts[z]);
        // An empty zone keeps its zeroed means, level and point, which also avoids dividing by 0.
        if (zone.count == 0)
            continue;
        for (int i = 0; i < 4; ++i)
            zone.means[i] = int16_t(uint32_t(zones.sums[z][i]) / zone.count - black[i]);
        zone.level = int16_t((zone.means[0] + zone.means[1] + zone.means[2] + zone.means[3]) / 4);
        if (zone.level != 0) {
            const AwbXY xy = AwbMeansXY(zone.means);
            zone.x = int16_t(xy.x);
            zone.y = int16_t(xy.y);
        }
    }
}

int32_t AWBadj_ZoneEstimate(const AwbAdjustTable& t, AwbZone* zones, const AwbCondition& c, const AwbInput& in,
                            AwbGainSet* gains, uint8_t* coverage)
{
    const int32_t full = AwbFullCount(t);
    const bool measured = in.flashAmount != 0 || in.ambientAmount != 0;
    const int32_t ambient = measured ? ambientShare(in) * 100 / 1024 : 100;
    const AwbGainSet flashGains = AwbFlashGains(t, in.flashCode);
    // Type 5 takes the flash gains as they are; full coverage makes AWBsys_Evaluate return them
    // without a blend.
    if (c.type == 5) {
        *gains = flashGains;
        *coverage = 100;
        return 0;
    }
    // Above these levels zone 0 is dropped by clearing its count in the caller's list, which
    // removes it from the total and from both sums below.
    if (!(c.sceneLevel < t.at(kZone0LevelHi) && c.sceneLevel <= t.at(kZone0LevelLo)))
        zones[0].count = 0;
    int32_t total = 0;
    for (int z = 0; z < 8; ++z)
        total += int32_t(zones[z].count);
    AwbGainSet estimate{};
    int32_t weight = 0;
    if (total > 0) {
        AwbGainSet a{}, b{};
        int32_t n06 = 0, n7 = 0;
        // A failed group counts as 0 pixels: without zones 0 to 6 the share m becomes 0 and zone 7
        // stands alone, and without zone 7 the other branch is taken.
        if (!zoneGains(zones, 0, 6, &a, &n06))
            n06 = 0;
        if (!zoneGains(zones, 7, 7, &b, &n7))
            n7 = 0;
        const int32_t m = n06 * 100 / total;
        // When zones 0 to 6 hold under 10 percent of the pixels, zone 7 fills in. With 50 pixels
        // against 950, m is 5, the blend is half and half, and the weight is (5 * 50 + 5 * 950) /
        // 10 = 500.
        if (m <= 9 && n7 > 0) {
            estimate = AWBadj_BlendGains(a, b, 10 * m, t);
            weight = (m * n06 + (10 - m) * n7) / 10;
        } else {
            estimate = a;
            weight = n06;
        }
        if (AwbHasZeroGain(estimate))
            weight = 0;
    }
    if (!c.flash) {
        if (weight == 0)
            return 1;
    } else {
        // The table's flash gains are the starting point, with a token weight of 1, so a flash
        // shot gets an estimate even when no zone is usable.
        AwbGainSet f{}, flashEstimate = flashGains;
        int32_t nf = 0;
        int32_t g = 1;
        if (zoneGains(zones, in.flashCode == 1 ? 0 : 1, 1, &f, &nf)) {
            const int32_t o = nf * 100 / full;
            // The more of the frame the flash zones cover, the less the table counts, down to
            // half. With 10000 of 196608 pixels, o is 5, the table keeps 75 percent and g is 500.
            if (o < 10) {
                flashEstimate = AWBadj_BlendGains(flashGains, f, 100 - 5 * o, t);
                g = o * nf / 100;
            } else {
                flashEstimate = AWBadj_BlendGains(flashGains, f, 50, t);
                g = nf;
            }
            if (AwbHasZeroGain(flashEstimate)) {
                flashEstimate = flashGains;
                g = 1;
            }
            if (g == 0)
                g = 1;
        }
        // Scene and flash estimates, and their weights, are mixed by the ambient percentage;
        // unmeasured light counts as 100, which leaves the scene estimate alone.
        if (weight > 0) {
            estimate = AWBadj_BlendGains(estimate, flashEstimate, ambient, t);
            weight = (g * (100 - ambient) + ambient * weight) / 100;
        } else {
            estimate = flashEstimate;
            weight = g;
        }
    }
    *coverage = uint8_t(std::max(weight * 100 / full, 1));
    AWBadj_LimitGains(t, c.type, in.sceneLevel, c.flash, &estimate);
    *gains = estimate;
    return 0;
}

int32_t AWBadj_BlockEstimate(const AwbAdjustTable& t, AwbBlockNode* first, const AwbCondition& c, const AwbInput& in,
                             AwbGainSet* gains)
{
    // The two shares always add up to 1024, so the mixes below keep the scale of the gains.
    const int32_t w1 = ambientShare(in), w2 = 1024 - w1;
    if (c.flash)
        for (AwbBlockNode* b = first; b; b = b->next) {
            const int32_t n = normX(t, b->x);
            b->flashMark = uint8_t(t.at(kFlashWindowLo) < n && n < t.at(kFlashWindowHi));
        }
    const AwbGainSet base = AwbBaseGains(t, c.type, c.sceneLevel);
    const AwbGainSet flashGains = AwbFlashGains(t, in.flashCode);
    AwbEstimate e{};
    e.condition = c;
    // Classification sets the class and weight of the nodes and the gains in e, so everything
    // below depends on it having run. On failure the caller's gains stay untouched.
    if (AWBsys_ClassifyBlocks(t, first, &e) != 0)
        return 1;
    int64_t weighted = 0;
    for (const AwbBlockNode* b = first; b; b = b->next)
        if (b->cls == kBlockAccepted)
            weighted += int64_t(b->weight) * b->count / 100;
    if (weighted == 0)
        return 1;
    const int32_t prior = AWBsys_Weight(t, e, gainsNormX(t, e.gains));
    const int32_t q = int32_t(weighted * 100 / AwbFullCount(t));
    // Support under 6 percent of the frame lowers the confidence in steps of 20. With q = 3 the
    // factor is 60, and a prior of 80 gives a confidence of 48, leaving 52 percent to the
    // reference gains.
    const int32_t factor = q < 6 ? 20 * q : 100;
    const auto confidence = uint8_t(prior * factor / 100);
    AwbGainSet out{};
    for (int i = 0; i < 4; ++i) {
        const int32_t reference = (w1 * base.g[i] + w2 * flashGains.g[i]) / 1024;
        out.g[i] = int16_t(reference * (100 - confidence) / 100 + e.gains.g[i] * confidence / 100);
    }
    if (c.flash) {
        // The means of accepted blocks inside the flash window are added without regard to block
        // size. A count of 1 is enough because gains depend on ratios; with no such block the sums
        // are 0 and the table's flash gains step in.
        int32_t sums[4] = {};
        for (const AwbBlockNode* b = first; b; b = b->next)
            if (b->cls == kBlockAccepted && b->flashMark)
                for (int i = 0; i < 4; ++i)
                    sums[i] += b->means[i];
        AwbGainSet window{};
        if (!AwbSumsToGains(sums, 1, &window))
            window = flashGains;
        for (int i = 0; i < 4; ++i)
            out.g[i] = int16_t((out.g[i] * w1 + window.g[i] * w2) / 1024);
    }
    int32_t lo = 0, hi = 0;
    AWBsys_XLimits(t, c.sceneLevel, c.type, c.flash, &lo, &hi);
    // Clamping rebuilds the gains from the band, so normalising has to come after it.
    out = AWBadj_ClampToBand(t, c, lo, hi, out);
    AWBadj_NormalizeGains(&out, t);
    *gains = out;
    return 0;
}

int32_t AWBadj_WholeEstimate(const AwbAdjustTable& t, AwbBlockNode* whole, const AwbCondition& c, const AwbInput& in,
                             AwbGainSet* gains)
{
    // Working on an unlinked copy makes the block estimate see a list of one node and keeps its
    // marks out of the caller's node.
    AwbBlockNode alone = *whole;
    alone.previous = alone.next = nullptr;
    AwbGainSet g{};
    if (AWBadj_BlockEstimate(t, &alone, c, in, &g) != 0) {
        const int32_t means[4] = {whole->means[0], whole->means[1], whole->means[2], whole->means[3]};
        if (!AwbSumsToGains(means, 1, &g))
            g = t.gainsAt(kAdjDefaultGains);
    }
    const int32_t threshold = AwbWholeThreshold(t);
    // Below one percent of the frame the base gains take over in proportion: 798 pixels against a
    // threshold of 1596 give half. With no pixels the base gains are returned unchanged.
    if (whole->count < threshold)
        g = AWBadj_BlendGains(g, AwbBaseGains(t, c.type, c.sceneLevel), whole->count * 100 / threshold, t);
    AWBadj_LimitGains(t, c.type, in.sceneLevel, c.flash, &g);
    *gains = g;
    return 0;
}

AwbGainSet AWBsys_Evaluate(const AwbAdjustTable& t, AwbLists* l, const AwbCondition& c, const AwbInput& in)
{
    AwbGainSet zone{};
    uint8_t coverage = 0;
    // A failed zone estimate leaves its gains at zero; coverage 0 makes the final blend return the
    // other estimate alone.
    if (AWBadj_ZoneEstimate(t, l->zones, c, in, &zone, &coverage) != 0)
        coverage = 0;
    if (coverage >= 10)
        return zone;
    AwbGainSet other{};
    if (AWBadj_BlockEstimate(t, &l->blocks[0], c, in, &other) != 0)
        AWBadj_WholeEstimate(t, &l->whole, c, in, &other);
    // A coverage of 4 percent gives the zone estimate a 40 percent share.
    return AWBadj_BlendGains(zone, other, 10 * coverage, t);
}

}  // namespace p01
