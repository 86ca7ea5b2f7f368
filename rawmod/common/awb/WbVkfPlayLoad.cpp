// Loading the playback interface: the camera's table and camera information, the shooting
// values, the module's black levels and integration sums, and the integration settings the
// module's own integration of the plane reads back.
#include <algorithm>

#include "awb/AwbLibrary.h"
#include "awb/WbVkfPlay.h"
#include "bytes/qlByteOrder.h"

namespace {

// Takes in what the playback needs and hands out the integration settings. Loaded tables are bound
// to all the parts that read them, while camera information, shooting values and averages go to
// members and the sums go to m_library.integ. The getters for limits and zone bounds first run the
// sequence from its start, so they can fail and they change the task's state. Window getters turn
// driver rows into sensor rows according to the codec. Methods that can fail return 1 for failure
// and 0 for success.
bool TwoRowsInFive(const AwbLibrary& library, uint32_t codec)
{
    const AwbCodecRows* rows = library.generation().RowsOf(codec);
    return rows && rows->twoRowsInFive;
}

uint16_t Quotient(uint32_t sum, uint32_t count)
{
    // An empty count gives 0 instead of a division by zero. GainsFromAverages later takes a 0 in
    // any channel as a sign to use the preset gains.
    return count == 0 ? 0 : uint16_t(sum / count);
}

// Two driver rows stand for every five sensor rows of some codecs.
int16_t SensorRow(const AwbLibrary& library, uint32_t codec, int16_t v)
{
    if (!TwoRowsInFive(library, codec))
        return v;
    // Each pair of driver rows advances five sensor rows: rows 6 and 7 become 17 and 18, rows 8
    // and 9 become 22 and 23.
    return int16_t((v / 2) * 5 + v % 2 + 2);
}

AwbZoneSumTable ZoneTable(const uint32_t counts[12], const uint32_t s1[12], const uint32_t s0[12],
                          const uint32_t s3[12], const uint32_t s2[12])
{
    AwbZoneSumTable t;
    for (int z = 0; z < 12; ++z) {
        // The arguments arrive in the order 1, 0, 3, 2 and are stored here by channel number.
        // Swapping two of them at a call compiles without complaint, as all have the same type.
        t.sums[size_t(z)] = {s0[z], s1[z], s2[z], s3[z]};
        t.counts[size_t(z)] = counts[z];
    }
    return t;
}

}  // namespace

int WbVkfPlay::Reset()
{
    // Only this one option is cleared; the other shooting values, the exposure and the loaded
    // table stay.
    m_shooting.colorOption = 0;
    return 0;
}

int WbVkfPlay::Term()
{
    m_library.adj.FreeTables();
    return 0;
}

void WbVkfPlay::Bind(AwbAdjTable* table)
{
    // All parts share the task's own status object and one table, so they cannot work from
    // different conditions. A new part that reads the table has to be added here.
    AwbStatus* status = &m_library.task.status;
    AWBadj& adj = m_library.adj;
    m_library.task.SetTable(table);
    adj.SetIntegTable(table, status);
    adj.SetEvalTable(table, status);
    SetLimitTable(table, status);
    m_library.ctrl.SetTable(table, status);
    adj.SetColorTable(table, status);
}

void WbVkfPlay::SetSensorAreaOf(const AwbAdjTable& table)
{
    const AwbGeneration& g = m_library.generation();
    const AwbIntegArea& a = g.integArea;
    // The generation's fixed area counts only when it has a width and the switch is off; its right
    // and bottom are exclusive, so the size is a plain difference. Otherwise four table words give
    // the area.
    if (!g.switches.windowShareOfFixedArea && a.right > a.left)
        m_library.integ.SetSensorArea(a.left, a.top, int16_t(a.right - a.left), int16_t(a.bottom - a.top));
    else
        m_library.integ.SetSensorArea(table.w[882], table.w[883], table.w[884], table.w[885]);
}

int WbVkfPlay::LoadAdjData(const uint8_t* block)
{
    AWBadj& adj = m_library.adj;
    // A failed load returns before Bind, so the parts are not bound anew and the sensor area stays
    // as it was.
    if (!adj.LoadTable(block))
        return 1;
    AwbAdjTable* table = adj.GetTable(0);
    Bind(table);
    SetSensorAreaOf(*table);
    return 0;
}

int WbVkfPlay::LoadAdjDataPacked(const uint8_t* block, const uint8_t* second)
{
    AWBadj& adj = m_library.adj;
    if (!adj.LoadTablePacked(block, second))
        return 1;
    AwbAdjTable* table = adj.GetTable(0);
    Bind(table);
    SetSensorAreaOf(*table);
    return 0;
}

int WbVkfPlay::GetIntegLimitLines(int16_t bounds[5], int16_t locus[5])
{
    int16_t slopes[4], offsets[4];
    if (GetIntegLimits(slopes, offsets, bounds) != 0)
        return 1;
    for (int i = 0; i < 5; ++i) {
        // Five bounds enclose four bands, so the last bound has no band of its own and uses the
        // line of band 3.
        const int band = i < 4 ? i : 3;
        // Slopes are in 1/1024: slope 512, bound 200 and offset 30 give 100 + 30 = 130.
        locus[i] = int16_t(slopes[band] * bounds[i] / 1024 + offsets[band]);
    }
    return 0;
}

int WbVkfPlay::LoadCameraInfo(const uint8_t* b)
{
    // A null block changes nothing. Any other must hold at least 119 bytes, since the 64 block
    // weights end at byte 118.
    if (!b)
        return 1;
    m_shooting.shotKind = b[2];
    m_shooting.infoByte6 = b[6];
    m_shooting.infoByte7 = b[7];
    m_shooting.infoByte8 = b[8];
    m_shooting.infoByte12 = b[12];
    m_shooting.infoByte13 = b[13];
    m_exposure.brightnessLevel = int16_t(qlLoadLE16(b + 25));
    m_exposure.flashLevel = int16_t(qlLoadLE16(b + 31));
    // A 32-bit value put together from two little-endian halves, the low one first.
    m_cameraValue = uint32_t(qlLoadLE16(b + 38)) | uint32_t(qlLoadLE16(b + 40)) << 16;
    std::copy(b + 55, b + 119, m_blockWeights.begin());
    Bind(m_library.adj.GetTable(0));
    return 0;
}

int WbVkfPlay::PutBlackLevel(const int32_t sums[4], const int32_t counts[4])
{
    std::array<uint16_t, 4> levels{};
    // A channel without samples or with a negative sum gets level 0. The quotient is cut, not
    // rounded: 20507 over 10 gives 2050, while qlAwbSubtractBlackLevel takes 2051 from the same
    // numbers.
    for (int c = 0; c < 4; ++c)
        levels[size_t(c)] = counts[c] > 0 && sums[c] >= 0 ? uint16_t(sums[c] / counts[c]) : 0;
    m_library.integ.SetBlackLevel(levels);
    return 0;
}

int WbVkfPlay::SetFlashMix(int32_t flashAmount, int32_t ambientAmount)
{
    m_exposure.flashAmount = int16_t(flashAmount);
    m_exposure.ambientAmount = int16_t(ambientAmount);
    // An amount of 0 leaves flashWord as it was.
    if (flashAmount != 0)
        m_exposure.flashWord = 1;
    return 0;
}

int WbVkfPlay::SetWbMode(int32_t code)
{
    static constexpr uint8_t kTypeOfCode[9] = {0, 1, 2, 3, 4, 6, 8, 5, 11};
    // Codes outside 1 to 8 fall back to type 0. Code 6 gives type 8, for which GetWbGains works
    // from the white sample averages instead of the sequence.
    m_shooting.type = code >= 1 && code <= 8 ? kTypeOfCode[code] : 0;
    return RunSequence(0);
}

int WbVkfPlay::SetMatrixOption(int32_t value)
{
    m_shooting.matrixOption = uint8_t(value);
    // The task sees the shooting values only through SetConditions, so the sequence has to run
    // again for the option to count.
    return RunSequence(0);
}

int WbVkfPlay::PutZoneSums(const uint32_t counts[12], const uint32_t s1[12], const uint32_t s0[12],
                           const uint32_t s3[12], const uint32_t s2[12])
{
    m_library.integ.SetZoneSums(ZoneTable(counts, s1, s0, s3, s2));
    return 0;
}

int WbVkfPlay::PutInnerZoneSums(const uint32_t counts[12], const uint32_t s1[12], const uint32_t s0[12],
                                const uint32_t s3[12], const uint32_t s2[12])
{
    m_library.integ.SetInnerZoneSums(ZoneTable(counts, s1, s0, s3, s2));
    return 0;
}

int WbVkfPlay::PutBlockSums(const uint32_t counts[64], const uint32_t s1[64], const uint32_t s0[64],
                            const uint32_t s3[64], const uint32_t s2[64])
{
    AwbBlockSumTable t;
    for (int i = 0; i < 64; ++i) {
        // Blocks arrive row by row, eight to a row: block 19 lands in row 2, column 3.
        AwbBlockSumTable::Row& row = t.rows[size_t(i / 8)];
        row.sums[size_t(i % 8)] = {s0[i], s1[i], s2[i], s3[i]};
        row.counts[size_t(i % 8)] = counts[i];
    }
    m_library.integ.SetBlockSums(t);
    return 0;
}

int WbVkfPlay::PutSpotAverages(uint32_t count, uint32_t sum1, uint32_t sum0, uint32_t sum3, uint32_t sum2)
{
    m_spot = {Quotient(sum0, count), Quotient(sum1, count), Quotient(sum2, count), Quotient(sum3, count)};
    return 0;
}

int WbVkfPlay::PutWhiteSampleAverages(uint32_t count, uint32_t sum1, uint32_t sum0, uint32_t sum3, uint32_t sum2)
{
    // Channels 0 and 3 are averaged in 32 bits, so the sum cannot overflow, and the mean stands
    // for both: 501 and 504 give 502.
    const uint16_t green = uint16_t((uint32_t(Quotient(sum0, count)) + Quotient(sum3, count)) >> 1);
    m_white = {green, Quotient(sum1, count), Quotient(sum2, count), green};
    return 0;
}

int WbVkfPlay::GetIntegMatrix(uint16_t rows[4]) const
{
    // Nibble j of a row: the code of channel j (2: the value as it is).
    const uint16_t fixed[4] = {0x0220, 0x2002, 0x2020, 0x0202};
    std::copy(fixed, fixed + 4, rows);
    return 0;
}

namespace {

int RowsPerRowCode(const AwbLibrary& library, uint32_t codec)
{
    const AwbCodecRows* rows = library.generation().RowsOf(codec);
    // The fallback of 32 also covers a codec whose entry is 0, which would make GetBlockGrid
    // divide by zero.
    return rows && rows->rowsPerRowCode > 0 ? rows->rowsPerRowCode : 32;
}

}  // namespace

int WbVkfPlay::GetBlockGrid(uint16_t* widthCode, uint16_t* rowCode, uint16_t* step) const
{
    int16_t x, y, width, height;
    m_library.integ.GetIntegArea(&x, &y, &width, &height);
    *widthCode = uint16_t(uint16_t(width) / 8 - 1);
    // Codes are the number of units less one. A height of 320 driver rows is 800 sensor rows here,
    // giving 800 / 16 - 1 = 49; with 32 rows per code the other branch gives 9.
    if (TwoRowsInFive(m_library, m_codec))
        *rowCode = uint16_t(uint16_t((uint16_t(height) / 2) * 5) / 16 - 1);
    else
        *rowCode = uint16_t(uint16_t(height) / RowsPerRowCode(m_library, m_codec) - 1);
    *step = 8;
    return 0;
}

int WbVkfPlay::GetIntegWindow(int16_t* x0, int16_t* x1, int16_t* y0, int16_t* y1) const
{
    int16_t x, y, width, height;
    // The far edges handed out are start plus size, one past the last column or row. For a codec
    // with two rows in five, y 0 and height 320 give 2 and 802.
    m_library.integ.GetIntegArea(&x, &y, &width, &height);
    *x0 = x;
    *x1 = int16_t(x + width);
    *y0 = SensorRow(m_library, m_codec, y);
    *y1 = SensorRow(m_library, m_codec, int16_t(y + height));
    return 0;
}

int WbVkfPlay::GetBlockWindow(int16_t* x0, int16_t* x1, int16_t* y0, int16_t* y1) const
{
    int16_t x, y, width, height;
    m_library.integ.GetBlockArea(&x, &y, &width, &height);
    *x0 = x;
    *x1 = int16_t(x + width);
    *y0 = SensorRow(m_library, m_codec, y);
    *y1 = SensorRow(m_library, m_codec, int16_t(y + height));
    return 0;
}

int WbVkfPlay::GetLevelLimits(int16_t* upper, int16_t* lower)
{
    *upper = 768;
    *lower = 16;
    return 0;
}

int WbVkfPlay::GetFullLevelLimits(int16_t* upper, int16_t* lower)
{
    *upper = 1023;
    *lower = 0;
    return 0;
}

int WbVkfPlay::GetLevelMax(int16_t* max)
{
    *max = 1023;
    return 0;
}

int WbVkfPlay::GetIntegOptionA(int16_t* v)
{
    *v = 1;
    return 0;
}

int WbVkfPlay::GetIntegOptionB(int16_t* v)
{
    *v = 0;
    return 0;
}

int WbVkfPlay::GetOriginX(int16_t* v) const
{
    *v = int16_t(W(897));
    return 0;
}

int WbVkfPlay::GetOriginY(int16_t* v) const
{
    *v = int16_t(W(898));
    return 0;
}

int WbVkfPlay::GetChannelFactors(int16_t out[4]) const
{
    const std::array<uint16_t, 4>& f = m_library.integ.GetChannelFactors();
    // The 16-bit pattern is passed on as signed, so a factor above 32767 reaches the caller as a
    // negative number.
    for (int c = 0; c < 4; ++c)
        out[c] = int16_t(f[size_t(c)]);
    return 0;
}

int WbVkfPlay::GetLevelOffsets(int16_t out[4]) const
{
    const std::array<uint16_t, 4>& f = m_library.integ.GetLevelOffsets();
    for (int c = 0; c < 4; ++c)
        out[c] = int16_t(f[size_t(c)]);
    return 0;
}

int WbVkfPlay::GetIntegLimits(int16_t slopes[4], int16_t offsets[4], int16_t bounds[5])
{
    if (RunSequence(0) != 0)
        return 1;
    // The thirteen values are four slopes, four offsets and five bounds, in that order. They are
    // read after the sequence so that they follow the current shooting values.
    const std::array<int16_t, 13>& l = m_library.integ.GetColorLimits();
    std::copy(l.begin(), l.begin() + 4, slopes);
    std::copy(l.begin() + 4, l.begin() + 8, offsets);
    std::copy(l.begin() + 8, l.end(), bounds);
    return 0;
}

int WbVkfPlay::GetZoneBounds(int count, int16_t* out)
{
    if (RunSequence(0) != 0)
        return 1;
    const std::array<int16_t, 11>& b = m_library.integ.GetZoneBounds();
    // At most 11 bounds exist; a larger count leaves the rest of out unwritten, and a negative one
    // writes nothing.
    std::copy_n(b.begin(), std::clamp(count, 0, 11), out);
    return 0;
}

int WbVkfPlay::GetLocusLimits(int16_t* upper, int16_t* lower)
{
    if (RunSequence(0) != 0)
        return 1;
    m_library.integ.GetLocusLimits(upper, lower);
    return 0;
}

int WbVkfPlay::GetCodecConsts(int32_t* rowMask, int32_t* rowSelect) const
{
    const AwbCodecRows* rows = m_library.generation().RowsOf(m_codec);
    // For a codec without an entry neither output is written, so the caller must check the result.
    if (!rows)
        return 1;
    *rowMask = rows->rowMask;
    *rowSelect = rows->rowSelect;
    return 0;
}

int WbVkfPlay::GetBlockWeights(uint8_t out[64]) const
{
    std::copy(m_blockWeights.begin(), m_blockWeights.end(), out);
    return 0;
}
