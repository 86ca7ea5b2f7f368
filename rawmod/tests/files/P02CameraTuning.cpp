#include "P02CameraTuning.h"

#include <array>
#include <cstdint>

namespace rawtest {

namespace {

// One tone curve for the luminance and the colour path: 0 ... 3600 onto 0 ... 8191 with a gamma
// of about 1 / 2.2, as six segments {level / 32, linear x 64, quadratic x 32768} starting at 0,
// 128, 1008, 1920, 3312 and 3600. On both paths 3600 is about twice a white-balanced sample of a
// scene's white exposed at 35 % of the sensor's range: the white balance's gains have a mean of
// 1280, five times unity in the 256ths the module's white balance counts them in.
constexpr std::array<std::array<int16_t, 3>, 6> kToneSegments = {{
    {0, 1513, -2656}, {53, 331, -68}, {145, 129, -11}, {194, 89, -4}, {247, 128, -114}, {256, 0, 0}}};
constexpr int16_t kFirstBreak = 32, kLastBreak = 900;  // in units of four entries

void put(qltest::Bytes& b, size_t at, int16_t v)
{
    b[at] = uint8_t(uint16_t(v));
    b[at + 1] = uint8_t(uint16_t(v) >> 8);
}

// A detail curve: no gain up to 8, then the slope of the code up to entry 4000, flat beyond.
void gainCurve(qltest::Bytes& b, size_t at, int16_t slopeCode, double slope)
{
    const int16_t fromCoring = int16_t(-8 * slope);
    const int16_t top = int16_t(4000 * slope + fromCoring);
    const int16_t words[8] = {2, 1000, 3, slopeCode, 3, 0, fromCoring, top};
    for (size_t i = 0; i < 8; ++i)
        put(b, at + 2 * i, words[i]);
}

}  // namespace

qltest::Bytes p02CameraTuning()
{
    qltest::Bytes b(5788, 0);
    put(b, 8, 0);   // the colour low-pass: nine taps
    put(b, 16, 1);  // the colour differences may take the exchanged greens
    for (int k = 0; k < 3; ++k) {
        const size_t g = size_t(16 * k);
        put(b, 22 + g, 3);                        // A-filter ramp shift
        put(b, 24 + g, 16);                       // A-filter threshold
        put(b, 26 + g, 256);                      // green exchange threshold
        put(b, 28 + g, int16_t(6 + 2 * k));       // A-filter gain of the sharpened green
        put(b, 30 + g, 2);                        // and the part taken out of the luminance
        put(b, 32 + g, 817);                      // horizontal green kernel
        put(b, 34 + g, 28);                       // vertical low-pass setting

        // The aperture set of the sharpness.
        const size_t s = size_t(68 + 114 * k);
        put(b, s + 4, 32);
        put(b, s + 6, 5);
        put(b, s + 8, 6);
        put(b, s + 12, 3);
        put(b, s + 14, 2);
        put(b, s + 16, 4);
        const int16_t slopeCodes[3] = {1, 5, 9};
        const double slopes[3] = {0.125, 0.25, 0.5};
        for (size_t curve : {20, 36, 52, 68})
            gainCurve(b, s + curve, slopeCodes[k], slopes[k]);
        const int16_t gainRecord[4] = {-32, 1, 2, 0};  // plateau, rise, fall and end codes
        for (size_t i = 0; i < 4; ++i)
            put(b, s + 100 + 2 * i, gainRecord[i]);
        put(b, s + 110, 1);  // undershoot kept at 3/16
        put(b, s + 112, 1);

        // The luminance tone record of the tone setting.
        const size_t y = size_t(410 + 64 * k);
        put(b, y, kFirstBreak);
        put(b, y + 52, kLastBreak);
        for (size_t seg = 0; seg < 6; ++seg) {
            const size_t at = y + 2 + 10 * seg + (seg == 5 ? 2 : 0);
            for (size_t i = 0; i < 3; ++i)
                put(b, at + 2 * i, kToneSegments[seg][i]);
        }

        // The colour path's tone set: the same curve, negative values kept as they are.
        const size_t c = size_t(602 + 90 * k);
        put(b, c, -128);
        const int16_t negative[3] = {-256, 1024, 0};
        for (size_t i = 0; i < 3; ++i)
            put(b, c + 2 + 2 * i, negative[i]);
        put(b, c + 14, kFirstBreak);
        put(b, c + 76, kLastBreak);
        const size_t segmentAt[6] = {16, 28, 40, 52, 64, 78};
        for (size_t seg = 0; seg < 6; ++seg)
            for (size_t i = 0; i < 3; ++i)
                put(b, c + segmentAt[seg] + 2 * i, kToneSegments[seg][i]);

        // The chroma gain of the colour setting: flat at 112, 128 or 144 / 128.
        const size_t cg = size_t(884 + 16 * k);
        const int16_t gain = int16_t(112 + 16 * k);
        const int16_t chroma[7] = {gain, 16, 16, 255, gain, 255, 0};
        for (size_t i = 0; i < 7; ++i)
            put(b, cg + 2 * i, chroma[i]);
    }
    // The chroma suppression: dark curve 3, slope codes 1 and 8, the knee above the range.
    const int16_t suppression[5] = {3, 1, 8, 0, 0};
    for (size_t i = 0; i < 5; ++i)
        put(b, 874 + 2 * i, suppression[i]);
    put(b, 932, 512);  // the luminance mix's pedestal, 8 x 512 / 2
    return b;
}

}  // namespace rawtest
