#include "P03DevelopTables.h"

#include <utility>

#include "Ec140DevelopTables.h"

namespace rawtest {

namespace {

constexpr uint32_t kFirstSet = 74, kSetBytes = 184;

constexpr int kRecordAt8[6] = {1, 3, 1, 1, 1, 0};

// The generation's sharpening curves: the sets of colour-effect level -1 (2, 6, 10, 14) are
// soft, all others base.
constexpr int kBaseCurve20[8] = {3, 4, 10, 5, 5, 45, 8, 27}, kSoftCurve20[8] = {8, 0, 20, 0, 0, 59, 0, 0};
constexpr int kBaseCurve36[8] = {10, 4, 10, 5, 5, 16, 8, 9}, kSoftCurve36[8] = {3, 4, 10, 5, 5, 45, 8, 27};
constexpr int kBaseCurve68[8] = {13, 2, 28, 7, 2, 36, 8, 9}, kSoftCurve68[8] = {42, 0, 20, 0, 0, 37, 0, 0};
constexpr int kVerticalCurve[8] = {16, 2, 16, 4, 3, 37, 8, 12};
constexpr int kAFilterCurve[8] = {0, 0, 150, 0, 0, 150, 0, 0};
constexpr int kBrightnessCurve[9] = {20, 12, 44, 8, 68, 5, 88, 4, 32};

// The camera's sixteen sets: the line's sets with the generation's curves.
void putCameraSets(KitTableImage& t)
{
    for (uint32_t k = 0; k < 16; ++k) {
        const uint32_t at = kFirstSet + kSetBytes * k;
        const bool soft = k % 4 == 2;
        t.put(at + 20, soft ? kSoftCurve20 : kBaseCurve20);
        t.put(at + 36, soft ? kSoftCurve36 : kBaseCurve36);
        t.put(at + 52, kVerticalCurve);
        t.put(at + 68, soft ? kSoftCurve68 : kBaseCurve68);
        t.put(at + 84, kAFilterCurve);
        t.put(at + 158, kBrightnessCurve);
    }
}

}  // namespace

KitTableImage p03KitFixedTable()
{
    // The line's EC140 table with records 11 to 15 of its three groups of sixteen in places 3
    // to 7 and zeros in places 11 to 15, and the generation's record at byte 8.
    KitTableImage t = ec140KitTable(320);
    for (const auto& [first, bytes] : {std::pair{3100u, 80u}, std::pair{4570u, 16u}, std::pair{4874u, 24u}}) {
        t.move(first + 11 * bytes, first + 3 * bytes, 5 * bytes);
        t.clear(first + 11 * bytes, 5 * bytes);
    }
    t.put(8, kRecordAt8);
    return t;
}

KitTableImage p03KitCameraTable()
{
    const KitTableImage line = ec140KitTable(320);
    KitTableImage t(281, 3, 4442);
    t.put(8, kRecordAt8);
    t.put(20, {0, 0, 5, 16, 0, 5, 16, 0, 7, 16, 0, 0, 1});
    // The fourteen words at 46: the luminance mix's detail gain and the A-filter and vertical
    // low-pass kernels, as the line's.
    t.put(60, {line.at(60), line.at(62)});
    t.put(68, {line.at(68), line.at(70), line.at(72)});
    // The sharpening sets: the line's, with this generation's curves.
    for (uint32_t w = kFirstSet; w < kFirstSet + 16 * kSetBytes; w += 2)
        t.put(w, {line.at(w)});
    putCameraSets(t);
    // Eight luminance-mix records (sub-settings -1, 0 and +1, effects 1 to 5), each 80 bytes
    // with the line's curve.
    for (uint32_t j = 0; j < 8; ++j)
        for (uint32_t w = 0; w < 80; w += 2)
            t.put(3018 + 80 * j + w, {line.at(3100 + w)});
    // Tone curve: lower clamp, nine segments {e, g, f, h, d, c} and the limits B1, B5 to B7.
    t.put(3776, {-128});
    t.put(3778, {-47, 189, 3, 0, 0, 0});
    t.put(3790, {92});
    t.put(3792, {0, 195, 31, 0, 0, 0});
    t.put(3804, {39, 479, -80, 0, 1, 0});
    t.put(3816, {98, 552, -52, 0, 2, 0});
    t.put(3828, {149, 364, -31, 0, 2, 0});
    t.put(3840, {196, 379, -25, 0, 3, 0});
    t.put(3852, {1330});
    t.put(3854, {230, 176, -5, 0, 3, 0});
    t.put(3866, {1500});
    t.put(3868, {237, 161, -21, 0, 3, 0});
    t.put(3880, {1800});
    t.put(3882, {245, 41, 0, 0, 0, 1});
    // Chroma suppression: shadow curve type, ramp codes, knee flag; offsets and switch.
    t.put(4014, {3, 7, 8, 0, 0});
    t.put(4032, {32, 32, 32, 0});
    // Colour records: custom effect at -1, effect 0 (and custom at 0), custom at +1, effects 1 to 5.
    constexpr int kColour[8][8] = {
        {140, 8, 15, 60, 130, 85, 23, 1}, {180, 8, 15, 60, 170, 85, 23, 1}, {220, 8, 15, 60, 210, 85, 23, 1},
        {220, 8, 15, 60, 210, 85, 23, 1}, {140, 8, 15, 60, 130, 85, 23, 1}, {180, 8, 15, 60, 170, 85, 23, 1},
        {180, 8, 15, 60, 170, 85, 23, 1}, {0, 8, 11, 255, 0, 255, 0, 0},
    };
    for (uint32_t k = 0; k < 8; ++k)
        t.put(4042 + 16 * k, kColour[k]);
    t.put(4170, {64, 64, 64});
    t.put(4176, {64, 160, 255});
    t.put(4190, {512, 512, 512, 0, 0, 0, 0});
    t.put(4204, {384, 384, 384, 0, 0, 0, 0});
    // Luminance compensation: custom at -1, effect 0, custom at +1, effects 1, 2 and 3.
    constexpr int kPlain[12] = {3, 50, 31, 13, 2, 0, 3, 50, 6, 13, 5, 1};
    t.put(4218, kPlain);
    t.put(4242, kPlain);
    t.put(4266, {3, 50, 50, 14, 9, 2, 3, 50, 0, 4, 3, 2});
    t.put(4290, {3, 50, 50, 14, 9, 2, 3, 50, 6, 6, 5, 2});
    t.put(4314, kPlain);
    t.put(4338, kPlain);
    // The colour matrix of colour effect 4: luminance only.
    t.put(4412, {0, 0, 0, 0, 375, 137, 131, 381, 0, 0, 0, 0});
    return t;
}

KitTableImage p04KitTable(uint32_t codecId)
{
    // The generation's camera table in the longer table of these cameras, with their own
    // sharpening sets and the EC131's gain offsets by sharpness step.
    KitTableImage t = p03KitCameraTable();
    t.resize(4470);
    if (codecId == 0x1290000)
        t.setHeader(297, 1);
    else
        t.setHeader(305, 3);
    constexpr int kGain[16] = {128, 166, 96, 96, 112, 150, 80, 80, 96, 134, 64, 64, 80, 118, 48, 48};
    for (uint32_t k = 0; k < 16; ++k) {
        const uint32_t at = kFirstSet + kSetBytes * k;
        t.put(at, {1, 11, 2048, 5, 6, 0, 0, 2, 4, 1});
        t.put(at + 100, {550, 31, 9, 1, 1, 3, 0, 245, 82, 0, 2, 0, kGain[k]});
        t.put(at + 126, {480, 27, 10, 2, 1, 3, 0, 240, 95, 15, 0, 0, kGain[k]});
        t.put(at + 152, {1, 2, 0});
        t.put(at + 176, {1, 255, 2, 4});
    }
    putCameraSets(t);
    constexpr int kGainOffsets[7] = {0, -3, -6, 0, 7, 18, 32};
    for (uint32_t k = 0; k < 7; ++k)
        t.put(4444 + 4 * k, {kGainOffsets[k]});
    return t;
}

}  // namespace rawtest
