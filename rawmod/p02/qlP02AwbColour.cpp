/*
 * Works out the colour values for a set of white-balance gains and lays them out as the colour
 * stages read them. AwbColourResult puts the gains in channel order and AwbCalcColourParams picks
 * one row position of table A or blends both tables at the gains' own point. AwbColourStoreOf then
 * packs the values into words, from which AwbColourResult takes its fields. Nothing is kept
 * between calls; the result depends only on the table, the conditions and the gains.
 */
#include "qlP02AwbColour.h"

#include <cstdlib>

#include "qlP02AwbLimits.h"

namespace p02 {

namespace {

// The word of value v in row r of a table; value 17 has none.
int WordOf(int base, int v, int r)
{
    // The first eight values lie together row by row, the later ones value by value with six words
    // each: value 8 at row 2 of table A is word 463 + 102 + 2 = 567.
    if (v < 8)
        return base + 8 * r + v;
    static constexpr int kColumn[kColourValues] = {0, 0, 0, 0, 0, 0, 0, 0, 102, 108, 114, 96, 90,
                                                   48, 54, 60, 66, -1, 72, 78, 84};
    return kColumn[v] < 0 ? -1 : base + kColumn[v] + r;
}

int16_t LowByte(int32_t v) { return int16_t(uint8_t(v)); }
int16_t SignedLowByte(int32_t v) { return int16_t(int8_t(uint8_t(v))); }

}  // namespace

AwbColourValues AwbInterpColourTables(const AwbTable& t, int16_t x, AwbColourTable table)
{
    const int base = int(table);
    // Each table has its own six row positions, on the reference scale until AwbRefScaleX puts
    // them on the x axis.
    const int points = table == AwbColourTable::A ? 451 : 457;
    int16_t p[6];
    for (int k = 0; k < 6; ++k)
        p[k] = AwbRefScaleX(t, t.W(points + k));
    const int row = AwbSegmentOf(p, x);
    AwbColourValues out{};
    for (int v = 0; v < kColourValues; ++v) {
        const int w0 = WordOf(base, v, row);
        if (w0 < 0)
            continue;
        out[size_t(v)] = AwbInterpolate(p[row], p[row + 1], t.W(w0), t.W(WordOf(base, v, row + 1)), x);
    }
    return out;
}

AwbColourValues AwbCalcColourParams(const AwbTable& t, const AwbConditions& c, const AwbGains& gains)
{
    const bool blended = c.type == 0 || c.type == 4 || c.type == 5 || c.type == 7 || (c.type != 6 && c.flash);
    // Here the gains play no part: x is one of table A's own row positions, words 451 to 456, so
    // with ascending positions the interpolation returns that row unchanged, row 1 for word 452.
    if (!blended) {
        int word = 452;
        if (c.type == 1)
            word = 453;
        else if (c.type == 3)
            word = 455;
        else if (c.type == 6 && c.lightCode == 1)
            word = 451;
        return AwbInterpColourTables(t, AwbRefScaleX(t, t.W(word)), AwbColourTable::A);
    }
    // Gains without a point (a zero gain, only after a failed evaluation) take the neutral one.
    int16_t x = 0, y = 0;
    if (AwbGainsToCoords(gains, &x, &y) != 0)
        x = y = 0;
    const int32_t d = AwbLocusY(t, kIntegrationLocus, x) - y;
    const AwbColourValues a = AwbInterpColourTables(t, x, AwbColourTable::A);
    const AwbColourValues b = AwbInterpColourTables(t, x, AwbColourTable::B);
    const int32_t near = t.W(724), far = t.W(725);
    if (d < near)
        return a;
    if (d > far)
        return b;
    const int32_t span = std::abs(d - near) + std::abs(far - d);
    // Equal distances leave no span between the tables: the first table holds.
    if (span == 0)
        return a;
    // The first table's share in percent, falling as d nears the far limit: with limits 0 and 200,
    // a d of 50 gives 100 * 150 / 200 = 75, so 75 parts of a and 25 of b.
    const int32_t s = uint8_t(100 * std::abs(far - d) / span);
    AwbColourValues out{};
    for (size_t j = 0; j < out.size(); ++j)
        out[j] = int16_t((a[j] * s + b[j] * (100 - s)) / 100);
    return out;
}

AwbColourStore AwbColourStoreOf(const AwbTable& t, const AwbColourValues& v)
{
    AwbColourStore w{};
    for (size_t i = 0; i < 8; ++i)
        w[i] = v[i];
    w[8] = LowByte(v[8]);
    w[9] = 2;
    w[10] = 0;
    w[11] = int16_t(v[10] * 256 + 135);
    w[12] = int16_t(v[9] + 0x5000);
    // Four of the values are offsets to words of the adjustment table. The sums are cut to a byte
    // and wrap: 200 stays 200 in an unsigned word but becomes -56 in a signed one.
    w[13] = LowByte(v[11] + t.W(31));
    w[14] = LowByte(v[12] + t.W(32));
    w[15] = SignedLowByte(v[13] + t.W(27));
    w[16] = SignedLowByte(v[15]);
    w[17] = SignedLowByte(v[14] + t.W(28));
    w[18] = SignedLowByte(v[16]);
    w[19] = v[18];
    w[20] = v[19];
    w[21] = v[20];
    return w;
}

void AwbColourResult(const AwbTable& t, const AwbConditions& c, const int32_t gains[4], int16_t result[29])
{
    AwbGains g;
    // The gains arrive as channels 1, 0, 3, 2; swapping within each pair restores the channel
    // order the coordinates need.
    g.g = {uint16_t(gains[1]), uint16_t(gains[0]), uint16_t(gains[3]), uint16_t(gains[2])};
    const AwbColourStore w = AwbColourStoreOf(t, AwbCalcColourParams(t, c, g));
    // The matrix, each of its outer pairs of coefficients spread over two values of opposite sign.
    const int16_t layout[12] = {w[0],  int16_t(-w[0]), int16_t(-w[1]), w[1], w[2], w[3], w[4], w[5],
                                w[6],  int16_t(-w[6]), int16_t(-w[7]), w[7]};
    for (int i = 0; i < 12; ++i)
        result[i] = layout[i];
    result[12] = result[14] = w[14];
    result[13] = result[15] = w[13];
    result[16] = w[16];
    result[17] = w[18];
    result[18] = w[15];
    result[19] = w[17];
    result[20] = int16_t(w[8] & ~0x20);
    result[21] = int16_t((uint16_t(w[11]) >> 8) & 0x7F);
    // The 135 in the low byte never carries, so the shift gives back the low seven bits of value
    // 10: a 5 is stored as 1415, and 1415 >> 8 is 5.
    result[22] = int16_t((w[12] & 0x1FF) | 0x200);
    result[23] = w[19];
    result[24] = w[20];
    result[25] = w[21];
    result[26] = result[27] = result[28] = 0;
}

}  // namespace p02
