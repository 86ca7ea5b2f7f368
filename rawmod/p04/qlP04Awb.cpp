#include "qlP04Awb.h"

#include <vector>

#include "awb/qlAwbDriver.h"
#include "qlCompactAwb.h"
#include "qlP04Profile.h"

namespace {

// Where the library's words sit after the colour sets, in which these cameras' table differs
// from the EC119_121 one: the flash colour point follows the sets, the alternative set's first
// segment has two distances of its own, the inner window's zone range follows the auto type's,
// and the flash level's temperature shift ends the table.
constexpr AwbWordRange kOwnWords[] = {
    {805, 22, 763},   // the flash colour point, the normal set's first row under a flash
    {827, 2, 785},    // the colour sets' blend below the locus
    {829, 2, 787},    // the alternative set's first segment over the distance below the locus
    {835, 2, 789},    {841, 10, 793},  // zone ranges of auto and types 1-5
    {921, 2, 789},    {923, 10, 793},  // the same after a flash
    {837, 2, 791},    {839, 2, 791},   // the zones that take the inner window's sums
    {851, 2, 803},    {853, 2, 803},   // the flash zone range, for every light code
    {855, 3, 807},    // low-light blend levels and cap above the locus
    {860, 2, 810},    {872, 2, 810},  {864, 2, 814}, {876, 2, 814},  // flash-level points
    {868, 2, 818},    {880, 2, 818},  // flash band distances
    {886, 6, 834},    // the window's level factor by orientation
    {892, 7, 840},    // channel factors, reference level, origin
    {899, 4, 847},    // low-light distance weights
    {904, 11, 852},   // flash-level points, temperature shifts and level offset
};

const std::vector<AwbWordRange>& WordMap()
{
    static const std::vector<AwbWordRange> map = [] {
        const auto leading = qlCompactAwbLeadingWords();
        std::vector<AwbWordRange> m(leading.begin(), leading.end());
        m.insert(m.end(), std::begin(kOwnWords), std::end(kOwnWords));
        return m;
    }();
    return map;
}

// Both codecs read the sensor rows for the white balance alike.
constexpr AwbCodecRows kAwbRows[] = {qlCompactAwbRows(p04::kEC131), qlCompactAwbRows(p04::kEC129)};

AwbGeneration MakeGeneration()
{
    AwbGeneration g = qlCompactAwbGeneration(kAwbRows);
    g.wordMap = WordMap();
    AwbGenerationSwitches& s = g.switches;
    // The block grid's window is placed in the fixed area by the camera's orientation and scaled
    // by the scene level, as the reference does, with an inner window.
    s.windowShareOfFixedArea = false;
    // One pass for every mode, into one block table, as the reference does; the status keeps
    // the point of the last gains itself.
    s.integrationModesApart = false;
    s.statusLocusPositions = false;
    s.innerZonesAlsoPlain = true;
    s.blockTestOnScaledLevel = true;
    s.windowRowsInFours = true;
    // A zone weight is held to 0 ... 1024; the lower integration band to 255 and below.
    s.zoneWeightFullOutsideCurve = false;
    s.integLowerBandFloor = false;
    // A flash: its light level shifts the preset's temperature, its colour point stands in the
    // normal set, and the mix with the ambient light is not clamped again.
    s.flashWithoutTemperatureShift = false;
    s.flashPointWithPresetPoints = true;
    s.flashClampBothEnds = false;
    s.alternativeFirstSegmentOverY = true;
    s.lowLightPositionWeights = true;
    // The integration area of the 2672 x 1968 sensor.
    g.integArea = {40, 122, 2600, 1850};
    g.lightCodeOneCodec = p04::kEC131;
    return g;
}

}  // namespace

namespace p04 {

const AwbGeneration kAwbGeneration = MakeGeneration();

// The develop's colour result is that of its own four gains, a click's included.
const qlWhiteBalanceLibrary& kWhiteBalance =
    kCompactWhiteBalance<kAwbGeneration, &awbdriver::Binding<kCompactWhiteSampleKey, kAwbGeneration>::ColourResult>;

}  // namespace p04
