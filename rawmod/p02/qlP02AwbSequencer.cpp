/*
 * Carries one evaluation from driver sums to final gains. The records get black-corrected averages
 * and points first, because the gain functions read them; then the light-source type decides the
 * route. Types 6 and 7 take their gains directly, while the other types weight the zones, evaluate
 * low light, clamp and, with flash, mix. The lists live only for the length of Run; the gains and
 * zones stay in the object.
 */
#include "qlP02AwbSequencer.h"

#include "qlP02AwbBlend.h"

namespace p02 {

namespace {

uint16_t MeanBlack(const uint16_t black[4])
{
    // The sum is cut to 16 bits before the shift, so the four levels may total at most 65535.
    // Levels 64, 64, 65 and 66 give 259 >> 2 = 64.
    return uint16_t(uint16_t(black[0] + black[1] + black[2] + black[3]) >> 2);
}

void ZoneCoords(AwbZoneRecord& z, uint16_t meanBlack)
{
    if (z.count == 0) {
        z.invalid = 1;
        return;
    }
    int32_t sum = 0;
    for (int i = 0; i < 4; ++i) {
        z.averages[i] = int16_t(int32_t(z.sums[i] / z.count) - meanBlack);
        sum += z.averages[i];
    }
    // Zones round their level to nearest; blocks truncate theirs.
    z.level = int16_t((sum + 2) / 4);
    z.invalid = 0;
    // A zero level or a failed conversion clears the zone, so later steps see zeros and the
    // invalid mark.
    if (z.level == 0 || AwbAveragesToCoords(z.averages, &z.x, &z.y) != 0) {
        z.x = z.y = 0;
        for (int16_t& a : z.averages)
            a = 0;
        z.invalid = 1;
    }
}

}  // namespace

void AwbBlockCoords(AwbBlockRecord* first, int firstRow, int lastRow, const uint16_t black[4])
{
    const uint16_t meanBlack = MeanBlack(black);
    // The centre record has index 0 and no successor, so a last index of 7 lets the loop handle it
    // once and stop.
    if (firstRow == 8 || firstRow == 9)
        lastRow = 0;
    const int lastIndex = 8 * lastRow + 7;
    for (AwbBlockRecord* r = first; r && r->index <= lastIndex; r = r->next) {
        r->invalid = r->count == 0;
        for (int i = 0; i < 4; ++i)
            r->averages[i] = r->count ? int16_t(int32_t(r->sums[i] / r->count) - meanBlack) : 0;
        // Averages 10, 10, 10 and 9 give level 9 here, where a zone would get 10.
        r->level = int16_t(int16_t(r->averages[0] + r->averages[1] + r->averages[2] + r->averages[3]) / 4);
        r->meanBlack = int16_t(meanBlack);
        if (r->invalid || r->level == 0 || AwbAveragesToCoords(r->averages, &r->x, &r->y) != 0) {
            r->x = r->y = 0;
            for (int16_t& a : r->averages)
                a = 0;
            r->invalid = 1;
        }
    }
}

void AwbProcessBlockStep(int step, AwbLists& lists, const uint16_t black[4])
{
    if (step == 0) {
        for (int z = 0; z < 8; ++z)
            ZoneCoords(lists.zones[z], MeanBlack(black));
        AwbBlockCoords(lists.centre, 9, 0, black);
        return;
    }
    // Step 1 starts at block 0 for rows 0 and 1, step 4 at block 48 for rows 6 and 7.
    AwbBlockCoords(&lists.blocks[8 * (2 * step - 2)], 2 * step - 2, 2 * step - 1, black);
}

bool AwbEvaluation::TypeGains(const AwbTable& t, const AwbConditions& c, AwbLists& lists, AwbGains* evaluated)
{
    if (c.type == 6) {
        *evaluated = AwbFlashPresetGains(t, c.lightCode);
        return false;
    }
    if (c.type == 7) {
        *evaluated = AwbCentreGains(t, c, *lists.centre);
        return false;
    }
    for (int z = 0; z < kAwbZones; ++z) {
        const AwbZoneRecord& r = lists.zones[z];
        AwbZone& out = zones[size_t(z)];
        out.count = r.count;
        for (int i = 0; i < 4; ++i) {
            out.sums[i] = r.sums[i];
            out.averages[i] = r.averages[i];
        }
    }
    // The low-light evaluation takes both the zone gains and the total weight, so the weighting
    // must come first.
    totalWeight = AwbWeightZones(t, c, zones, 0, &zoneGains);
    ambientGains = AwbLowLightEvaluate(t, c, zoneGains, lists.blocks, totalWeight);
    return true;
}

int32_t AwbEvaluation::Run(const AwbTable& t, const AwbConditions& c, const AwbDriverInput& in)
{
    AwbLists lists;
    if (const int32_t s = lists.Allocate())
        return s;
    lists.Build(in.sums);
    for (int step = 0; step <= 4; ++step)
        AwbProcessBlockStep(step, lists, in.black);
    AwbGains evaluated;
    if (TypeGains(t, c, lists, &evaluated)) {
        ambientGains = AwbClampGains(t, c, ambientGains, 0);
        if (c.flash) {
            flashGains = AwbFlashGains(t, c, zones);
            // The ambient gains are clamped before mixing, and the mix is clamped again to the
            // flash limits (flag 1).
            evaluated = AwbClampGains(t, c, AwbMixFlashAmbient(t, c, ambientGains, flashGains), 1);
        } else {
            evaluated = ambientGains;
        }
    }
    finalGains = evaluated;
    return 0;
}

}  // namespace p02
