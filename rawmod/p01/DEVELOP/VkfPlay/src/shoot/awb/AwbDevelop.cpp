/*
 * Collects a shot's settings and channel sums in one process-wide record and turns them into
 * gains, a colour temperature and colour settings. VkfPlay_ResetWhiteBalance clears the record and
 * the engine's table, so the table is loaded after it; the setters and Put functions then come
 * before VkfPlay_RunAwb. That run uses the custom means directly, or builds block lists and has
 * them evaluated. The click result and the colour functions for a kelvin value need the table in
 * slot 0 but no run before them.
 */
#include "AwbDevelop.h"
#include "bytes/qlByteOrder.h"

#include <cstring>
#include <memory>
#include <new>

namespace p01 {

namespace {

AwbDevelopSide g_develop{};

// The nine records end at byte 872, inside the table's 874. Record 0 is the base, records 1 to 6
// belong to the six kelvin points, and the presets use records 4 to 8.
enum : size_t {
    kSettingsBias1 = 42,
    kSettingsBias3 = 44,
    kSettings = 584,  // nine records of 32 bytes
    kSettingsBytes = 32
};

constexpr int16_t kCustomCode = 7;

int32_t meanOf(int32_t sum, int32_t count)
{
    // A count of 0 gives a mean of 0, which gainsOfMeans answers with the default gains.
    return count ? sum / count : 0;
}

// Channel means of sums given in the order of channels 2, 3, 1, 0 over one count.
void putMeans(int16_t means[4], int32_t count, int32_t sum2, int32_t sum3, int32_t sum1, int32_t sum0)
{
    const int32_t sums[4] = {sum0, sum1, sum2, sum3};
    for (int i = 0; i < 4; ++i)
        means[i] = int16_t(meanOf(sums[i], count));
}

AwbGainSet gainsOfMeans(const int16_t m[4], const AwbAdjustTable& t)
{
    if (m[0] == 0 || m[1] == 0 || m[2] == 0 || m[3] == 0)
        return t.gainsAt(kAdjDefaultGains);
    // The level is truncated before it is scaled: means 101, 300, 200, 200 give level 200 and
    // gains 2027, 682, 1024, 1024.
    const int32_t f = (int16_t(m[0] + m[1] + m[2] + m[3]) / 4) * 1024;
    return {{int16_t(f / m[0]), int16_t(f / m[1]), int16_t(f / m[2]), int16_t(f / m[3])}};
}

// The result handed out: a set with a zero gain (the flash gains of a table that holds none, say)
// is invalid and gives way to the table's default gains, as everywhere in the engine.
int32_t giveResult(const AwbAdjustTable& t, const AwbGainSet& result, int32_t* g2, int32_t* g3, int32_t* g1,
                   int32_t* g0, int32_t* kelvin)
{
    // The kelvin comes from the same validated set as the gains handed out; g_develop.result keeps
    // the set as computed.
    const AwbGainSet g = AwbValidGains(result, t);
    *g2 = g.g[2];
    *g3 = g.g[3];
    *g1 = g.g[1];
    *g0 = g.g[0];
    *kelvin = VkfPlay_GainsToKelvin(t, g);
    return 0;
}

AwbSettings recordAt(const AwbAdjustTable& t, int k)
{
    AwbSettings s;
    std::memcpy(s.words, &t.words[(kSettings + kSettingsBytes * size_t(k)) / 2], sizeof s.words);
    return s;
}

// Records a and b of the automatic set between normalised x pa and pb: D0, D1 and D6 from
// record 0, the coefficients and the bytes of D7 along the line.
AwbSettings between(const AwbAdjustTable& t, int a, int b, int16_t pa, int16_t pb, int16_t n)
{
    const AwbSettings ra = recordAt(t, a), rb = recordAt(t, b);
    AwbSettings s = recordAt(t, 0);
    for (int k = 4; k < 12; ++k) {
        // Coded words carry their own shifts, so the line runs through the decoded values and the
        // result is coded again.
        const auto va = int16_t(AwbDecodeCoefficient(ra.words[k])), vb = int16_t(AwbDecodeCoefficient(rb.words[k]));
        s.words[k] = AwbEncodeCoefficient(interp16(pa, pb, va, vb, n, 1024));
    }
    uint8_t bytes[4];
    for (int k = 0; k < 4; ++k)
        bytes[k] = uint8_t(interp16(pa, pb, ra.byteOfD7(k), rb.byteOfD7(k), n, 1024));
    s.words[14] = qlLoadLE16(bytes);
    s.words[15] = qlLoadLE16(bytes + 2);
    return s;
}

AwbSettings automatic(const AwbAdjustTable& t, int16_t n)
{
    int16_t p[6];
    for (int i = 0; i < 6; ++i)
        p[i] = t.at(kAdjKelvinX + 2 * size_t(i));
    // Beyond the end points the end record is used unchanged, where VkfPlay_GainsToKelvin
    // extrapolates.
    if (n > p[0])
        return recordAt(t, 1);
    // Point i belongs to record i + 1, since record 0 is the base: n between p[2] and p[3] blends
    // records 3 and 4.
    for (int i = 0; i < 5; ++i)
        if (p[i + 1] < n && n <= p[i])
            return between(t, i + 1, i + 2, p[i], p[i + 1], n);
    return recordAt(t, 6);
}

AwbSettings forKelvin(int32_t kelvin)
{
    // Slot 0 is read directly, so no bound pointer is needed. With a preset's mode byte and no
    // flash, the preset's record is taken and kelvin has no effect.
    const AwbAdjustTable& t = AwbEngine().slots[0];
    return AWBdrv_SettingsForGains(t, VkfPlay_KelvinToGains(t, kelvin), g_develop.modeByte, g_develop.input.flashFlag);
}

}  // namespace

AwbDevelopSide& AwbDevelopState()
{
    return g_develop;
}

void VkfPlay_ResetWhiteBalance()
{
    AwbResetEngine();
    g_develop = AwbDevelopSide{};
}

int32_t VkfPlay_SetWbMode(int16_t setting)
{
    if (setting >= 0 && setting <= 5) {
        g_develop.modeCode = g_develop.modeByte = setting;
    } else if (setting == 6) {
        g_develop.modeCode = kCustomCode;
        g_develop.modeByte = 6;
    } else {
        // Other settings run as automatic and leave modeByte, which forKelvin reads, at its
        // earlier value.
        g_develop.modeCode = 0;
    }
    return 0;
}

int32_t VkfPlay_SetSceneLevel(int16_t level)
{
    g_develop.input.sceneLevel = level;
    return 0;
}

int32_t VkfPlay_SetFlashMix(int16_t flashAmount, int16_t ambientAmount)
{
    g_develop.input.flashAmount = flashAmount;
    g_develop.input.ambientAmount = ambientAmount;
    // An amount of 0 does not clear the flag; VkfPlay_ResetWhiteBalance does.
    if (flashAmount != 0)
        g_develop.input.flashFlag = 1;
    return 0;
}

int32_t VkfPlay_SetFlashCode(int16_t code)
{
    g_develop.input.flashCode = code;
    return 0;
}

int32_t VkfPlay_SetBlackLevels(int32_t count, int32_t sum2, int32_t sum3, int32_t sum1, int32_t sum0)
{
    const int32_t sums[4] = {sum0, sum1, sum2, sum3};
    for (int i = 0; i < 4; ++i)
        g_develop.black[i] = uint16_t(meanOf(sums[i], count));
    return 0;
}

int32_t VkfPlay_PutZoneSums(const int32_t counts[8], const int32_t s2[8], const int32_t s3[8], const int32_t s1[8],
                            const int32_t s0[8])
{
    for (int z = 0; z < 8; ++z) {
        g_develop.zones.counts[z] = counts[z];
        const int32_t sums[4] = {s0[z], s1[z], s2[z], s3[z]};
        std::memcpy(g_develop.zones.sums[z], sums, sizeof sums);
    }
    return 0;
}

int32_t VkfPlay_PutBlockSums(const int32_t counts[8][8], const int32_t s2[8][8], const int32_t s3[8][8],
                             const int32_t s1[8][8], const int32_t s0[8][8])
{
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            auto& row = g_develop.blocks.rows[r];
            row.counts[c] = counts[r][c];
            const int32_t sums[4] = {s0[r][c], s1[r][c], s2[r][c], s3[r][c]};
            std::memcpy(row.sums[c], sums, sizeof sums);
        }
    return 0;
}

int32_t VkfPlay_PutClickMeans(int32_t count, int32_t sum2, int32_t sum3, int32_t sum1, int32_t sum0)
{
    putMeans(g_develop.clickMeans, count, sum2, sum3, sum1, sum0);
    return 0;
}

int32_t VkfPlay_PutCustomMeans(int32_t count, int32_t sum2, int32_t sum3, int32_t sum1, int32_t sum0)
{
    putMeans(g_develop.customMeans, count, sum2, sum3, sum1, sum0);
    return 0;
}

int32_t VkfPlay_RunAwb(int32_t* g2, int32_t* g3, int32_t* g1, int32_t* g0, int32_t* kelvin)
{
    AwbEngineState& e = AwbEngine();
    const AwbAdjustTable* t = AWBadj_SelectTable(0);
    // A reset leaves these pointers null, so the run binds them itself.
    e.adjust = e.driver = e.tolerance = e.normalise = e.develop = t;
    // Custom means need no statistics, so this path skips the block lists and the scene condition.
    if (g_develop.modeCode == kCustomCode) {
        g_develop.result = gainsOfMeans(g_develop.customMeans, *t);
        return giveResult(*t, g_develop.result, g2, g3, g1, g0, kelvin);
    }
    const int16_t code = g_develop.modeCode;
    AwbCondition c{};
    c.type = uint8_t(code >= 1 && code <= 5 ? code : code == kCustomCode ? 6 : 0);
    c.flash = g_develop.input.flashFlag;
    c.sceneLevel = g_develop.input.sceneLevel;
    // The statistics' work area: without it the run ends with no result.
    std::unique_ptr<AwbLists> lists(new (std::nothrow) AwbLists{});
    // Status 3 leaves the outputs and the stored result untouched.
    if (!lists)
        return 3;
    AwbBuildLists(g_develop.blocks, g_develop.zones, g_develop.black, lists.get());
    g_develop.result = AWBsys_Evaluate(*t, lists.get(), c, g_develop.input);
    return giveResult(*t, g_develop.result, g2, g3, g1, g0, kelvin);
}

int32_t VkfPlay_ClickResult(int32_t* g2, int32_t* g3, int32_t* g1, int32_t* g0, int32_t* kelvin)
{
    // The mode is not consulted, and g_develop.result stays as it was.
    const AwbAdjustTable& t = *AWBadj_SelectTable(0);
    return giveResult(t, gainsOfMeans(g_develop.clickMeans, t), g2, g3, g1, g0, kelvin);
}

AwbSettings AWBdrv_SettingsForGains(const AwbAdjustTable& t, const AwbGainSet& g, int16_t type, uint8_t flash)
{
    const auto n = int16_t(g.g[0] && g.g[1] ? gainsNormX(t, g) : 0);
    AwbSettings s;
    // Flash sends types other than 5 to the automatic set, so presets 1 to 4 get their own record
    // just without flash.
    if ((flash && type != 5) || type == 0 || type == 6) {
        s = automatic(t, n);
    } else if (type >= 1 && type <= 5) {
        // Byte offsets, turned into record numbers 4, 5, 8, 7 and 6 for presets 1 to 5.
        static constexpr size_t kPreset[5] = {712, 744, 840, 808, 776};
        s = recordAt(t, int((kPreset[type - 1] - kSettings) / kSettingsBytes));
    } else {
        s = recordAt(t, 0);
    }
    const AwbSettings first = recordAt(t, 0);
    // Bytes 1 and 3 keep their distance from record 0 but are rebased on the table's bias, modulo
    // 256: byte 30, bias 12 and a record 0 byte of 10 give 32.
    const auto byte1 = uint8_t(uint8_t(s.words[14] >> 8) + t.at(kSettingsBias1) - uint8_t(first.words[14] >> 8));
    const auto byte3 = uint8_t(uint8_t(s.words[15] >> 8) + t.at(kSettingsBias3) - uint8_t(first.words[15] >> 8));
    s.words[14] = uint16_t((s.words[14] & 0xFF) | byte1 << 8);
    s.words[15] = uint16_t((s.words[15] & 0xFF) | byte3 << 8);
    return s;
}

int32_t VkfPlay_ColorMatrixForKelvin(int32_t kelvin, int16_t m[12])
{
    const AwbSettings s = forKelvin(kelvin);
    int16_t k[8];
    for (int i = 0; i < 8; ++i)
        k[i] = int16_t(AwbDecodeCoefficient(s.words[4 + i]));
    // Eight coefficients fill twelve entries: the first four and the last four are pairs of
    // opposite sign that sum to 0, the middle four are independent. k[0] = 500 and k[1] = 200 give
    // 500, -500, -200, 200.
    const int16_t rows[12] = {k[0], int16_t(-k[0]), int16_t(-k[1]), k[1], k[2], k[3],
                              k[4], k[5],           k[6],           int16_t(-k[6]), int16_t(-k[7]), k[7]};
    std::memcpy(m, rows, sizeof rows);
    return 0;
}

// The outputs are not in stored order: b receives byte 2 and c byte 1. The rebased bytes 1 and 3
// are therefore c and d.
int32_t VkfPlay_ColorBytesForKelvin(int32_t kelvin, int16_t* a, int16_t* b, int16_t* c, int16_t* d)
{
    const AwbSettings s = forKelvin(kelvin);
    *a = s.byteOfD7(0);
    *b = s.byteOfD7(2);
    *c = s.byteOfD7(1);
    *d = s.byteOfD7(3);
    return 0;
}

}  // namespace p01
