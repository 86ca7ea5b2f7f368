// The camera table of this generation as the version-3 cameras of id 281 write it. Where its
// records have the layout of the built-in table's they carry the same tuning: the records at 8
// and 46, the sixteen sharpening sets, the luminance mix curves of the settings the camera
// knows, and places 0 to 5 of the built-in table's 24-byte records. The rest are the camera's
// own records.
#include <cstring>
#include <initializer_list>

#include "firstline/qlFirstLineTables.h"
#include "module/qlDevelopTable.h"
#include "qlCompactDevelopTables.h"
#include "qlCompactSharpeningSets.h"

namespace compact {

namespace {

// A run of the built-in table copied into the camera table.
struct Copied {
    uint32_t from, to, bytes;
};
constexpr Copied kFromBuiltIn[] = {
    {8, 8, 12},             // six words
    {46, 46, 28},           // fourteen words
    {74, 74, 184 * 16},     // the sixteen sharpening sets
    // The luminance mix curves: sub-setting -1, effect 0 (and sub-setting 0), effects 1 to 5.
    {3180, 3018, 80},
    {3100, 3098, 80},
    {3340, 3258, 80 * 5},
    {4874, 4218, 24 * 6},   // six records of twelve words
};

constexpr uint32_t kSubSettingPlusOneFrom = 3580, kSubSettingPlusOneTo = 3178;

// The camera's own words, by byte offset.
struct Run {
    uint32_t offset;
    std::initializer_list<int16_t> words;
};
const Run kOwnRuns[] = {
    {0, {kCameraTableId, kCameraTableVersion, kCameraTableBytes, kTableWord3}},
    {20, {0, 0, 5, 16, 0, 5, 16, 0, 7, 16, 0, 0, 1}},
    // Chroma suppression: its curve type and ramp codes, its level offsets and switch.
    {4014, {3, 7, 8, 0, 0}},
    {4032, {32, 32, 32, 0}},
    // The colour records of the colour effects: plateau, two ramp codes, knee and its value,
    // second knee, third ramp code, blue gain step.
    {4042, {140, 8, 15, 60, 130, 85, 23, 1}},  // custom effect, step -1
    {4058, {180, 8, 15, 60, 170, 85, 23, 1}},  // effect 0; custom, step 0
    {4074, {220, 8, 15, 60, 210, 85, 23, 1}},  // custom, step +1
    {4090, {220, 8, 15, 60, 210, 85, 23, 1}},  // effect 1
    {4106, {140, 8, 15, 60, 130, 85, 23, 1}},  // effect 2
    {4122, {180, 8, 15, 60, 170, 85, 23, 1}},  // effect 3
    {4138, {180, 8, 15, 60, 170, 85, 23, 1}},  // effect 4
    {4154, {0, 8, 11, 255, 0, 255, 0, 0}},     // effect 5: no colour
    // The tone curve: its lower clamp, then nine segments (output offset, linear and quadratic
    // coefficients, quadratic scale, shift code, extra shift) with four of their limits.
    {3776, {-128, -47, 189, 3, 0, 0, 0, 92, 0, 195, 31, 0, 0, 0, 39, 479, -80, 0, 1, 0, 98, 552, -52, 0, 2, 0,
            149, 364, -31, 0, 2, 0, 196, 379, -25, 0, 3, 0, 1330, 230, 176, -5, 0, 3, 0, 1500, 237, 161, -21, 0,
            3, 0, 1800, 245, 41, 0, 0, 0, 1}},
    {4170, {64, 64, 64}},
    {4176, {64, 160, 255}},
    {4190, {512, 512, 512, 0, 0, 0, 0}},  // black levels of the three channels
    {4204, {384, 384, 384, 0, 0, 0, 0}},  // the same for colour effect 4
    // The colour matrix of colour effect 4: luminance only.
    {4412, {0, 0, 0, 0, 375, 137, 131, 381, 0, 0, 0, 0}},
};

}  // namespace

int32_t qlMakeCompareTable(uint8_t out[kCameraTableBytes])
{
    std::memset(out, 0, kCameraTableBytes);
    uint16_t builtIn[kBuiltInTableBytes / 2];
    qlMakeDevelopTable(builtIn);
    for (const Copied& c : kFromBuiltIn)
        std::memcpy(out + c.to, reinterpret_cast<const uint8_t*>(builtIn) + c.from, c.bytes);
    // The camera's sets carry the generation's curves where the built-in table keeps the
    // reference's.
    uint16_t words[kCameraTableBytes / 2];
    std::memcpy(words, out, sizeof words);
    qlPutSharpeningSets(words);
    std::memcpy(out, words, sizeof words);
    // The curve of sub-setting +1, which the built-in table does not keep: the first line's table's.
    uint16_t reference[QL_DEVELOP_TABLE_WORDS];
    qlBuildFirstLineTable(kBuiltInTableId, reference);
    std::memcpy(out + kSubSettingPlusOneTo, reinterpret_cast<const uint8_t*>(reference) + kSubSettingPlusOneFrom, 80);
    for (const Run& r : kOwnRuns) {
        uint32_t at = r.offset;
        for (int16_t w : r.words) {
            out[at] = uint8_t(uint16_t(w));
            out[at + 1] = uint8_t(uint16_t(w) >> 8);
            at += 2;
        }
    }
    return 0;
}

}  // namespace compact
