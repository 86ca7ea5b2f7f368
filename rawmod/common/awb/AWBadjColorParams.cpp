// The colour-processing values that suit the light source a gain set stands for: two sets
// of colour tables over six temperature points, chosen or cross-faded by how far the point
// lies below the white locus.
#include "awb/AWBadj.h"

#include <algorithm>
#include <cstdlib>

#include "awb/AwbLibrary.h"
#include "bytes/qlByteOrder.h"

namespace {

constexpr int kValues = 22;
constexpr int kPoints = 6;

// Rows of the values P8-P21 in the normal and the alternative set: value t of a row is the
// row's word plus t.
constexpr int kRowNormal[14] = {655, 661, 667, 595, 589, 607, 601, 613, 619, 625, 631, 637, 643, 649};
constexpr int kRowAlternative[14] = {787, 793, 799, 727, 721, 739, 733, 745, 751, 757, 763, 769, 775, 781};
// The flash point's words for P8-P21.
constexpr int kFlashWords[14] = {824, 825, 826, 814, 813, 816, 815, 817, 818, 819, 820, 821, 822, 823};
// The matrix option's conversion, in thousandths.
constexpr int kConversion[3][3] = {{699, 1, -41}, {-185, 999, -40}, {88, 1, 972}};

}  // namespace

void AWBadj::InterpColorTables(int16_t x, bool alternative, const int16_t tables[6][22], int16_t out[22]) const
{
    int16_t k[kPoints];
    const AwbAdjTable& t = AwbTableOf(m_color);
    for (int i = 0; i < kPoints; ++i)
        k[i] = RefToSensorX(t.w[size_t((alternative ? 535 : 529) + i)]);
    // The alternative set never reads its first point.
    int a = 4;
    if ((!alternative || m_library.generation().switches.colourFixedPresetPoints) && x < k[1])
        a = 0;
    else if (x < k[2])
        a = 1;
    else if (x < k[3])
        a = 2;
    else if (x < k[4])
        a = 3;
    for (int v = 0; v < kValues; ++v)
        out[v] = Interpolate(k[a], k[a + 1], tables[a][v], tables[a + 1][v], x, 1024);
}

bool AWBadj::CalcColorParams(const AwbGains& gains, int16_t out[22]) const
{
    for (int v = 0; v < kValues; ++v)
        out[v] = 0;
    int16_t x = 0, y = 0;
    if (GainsToCoords(gains, &x, &y) != 0)
        return false;
    const AwbAdjTable& t = AwbTableOf(m_color);
    const AwbStatus& s = AwbStatusOf(m_color);
    auto w = [&t](int word) { return t.w[size_t(word)]; };
    const int yl = m_library.ctrl.LocusY(x);
    const int s1 = ScaleY(w(827)), s2 = ScaleY(w(828));

    int16_t normal[kPoints][kValues], alt[kPoints][kValues];
    for (int p = 0; p < kPoints; ++p) {
        for (int v = 0; v < 8; ++v) {
            normal[p][v] = w(541 + 8 * p + v);
            alt[p][v] = w(673 + 8 * p + v);
        }
        for (int v = 0; v < 14; ++v) {
            normal[p][8 + v] = w(kRowNormal[v] + p);
            alt[p][8 + v] = w(kRowAlternative[v] + p);
        }
    }
    const AwbGenerationSwitches& generation = m_library.generation().switches;
    const bool flashPoint = s.flashFired == 1 && (generation.colourFixedPresetPoints
                                                      ? generation.flashPointWithPresetPoints
                                                      : s.lightCode == 1 || generation.flashPointAnyLightCode);
    if (flashPoint) {
        for (int v = 0; v < 8; ++v)
            normal[0][v] = w(805 + v);
        for (int v = 0; v < 14; ++v)
            normal[0][8 + v] = w(kFlashWords[v]);
    }
    if (generation.colourFixedPresetPoints) {
        // The presets of types 1 and 3 and the flash type have their colour at a point of their
        // own; every other set is placed by its own point.
        const int point = s.type == 6 ? 0 : s.flashFired != 1 && s.type == 1 ? 2 : s.flashFired != 1 && s.type == 3 ? 4 : -1;
        if (point >= 0) {
            InterpColorTables(RefToSensorX(w(529 + point)), false, normal, out);
            return true;
        }
    }
    // The alternative set's second point leans towards its first the nearer the point lies
    // to the locus.
    const int16_t l1 = int16_t(yl - ScaleY(w(829))), l2 = int16_t(yl - ScaleY(w(830)));
    if (!generation.colourFixedPresetPoints)
        for (int v = 0; v < kValues; ++v)
            alt[1][v] = Interpolate(l2, l1, alt[1][v], alt[0][v], y, 1024);

    int16_t n[kValues], a[kValues];
    InterpColorTables(x, false, normal, n);
    InterpColorTables(x, true, alt, a);
    // Short of the alternative set's second point its values follow the distance below the
    // locus, from the first row at the first distance to the second row at the second.
    if (generation.alternativeFirstSegmentOverY && x < RefToSensorX(w(536)))
        for (int v = 0; v < kValues; ++v)
            a[v] = Interpolate(l1, l2, alt[0][v], alt[1][v], y, 1024);
    int64_t p[kValues];
    const int d = yl - y;
    if (d < s1) {
        std::copy(n, n + kValues, p);
    } else if (d > s2) {
        std::copy(a, a + kValues, p);
    } else {
        const int64_t i = std::abs(y - (yl - s2)), j = std::abs(d - s1);
        if (i + j == 0) {
            std::copy(n, n + kValues, p);
        } else {
            const int64_t unit = generation.colourBlendInPercent ? 100 : 1024;
            // A share in percent is kept as a byte.
            const int64_t e = generation.colourBlendInPercent ? uint8_t(i * 100 / (i + j)) : i * 1024 / (i + j);
            for (int v = 0; v < kValues; ++v)
                p[v] = (e * n[v] + (unit - e) * a[v]) / unit;
        }
    }

    if (!generation.withoutMatrixOption && s.matrixOption == 1 && !(s.colorOption == 1 && s.mode == 0)) {
        const int64_t m[3][4] = {{p[0], -p[0], -p[1], p[1]}, {p[2], p[3], p[4], p[5]}, {p[6], -p[6], -p[7], p[7]}};
        int64_t r[3][4];
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col)
                r[row][col] = (kConversion[row][0] * m[0][col] + kConversion[row][1] * m[1][col] +
                               kConversion[row][2] * m[2][col]) /
                              1000;
        p[0] = r[0][0];
        p[1] = r[0][3];
        for (int col = 0; col < 4; ++col)
            p[2 + col] = r[1][col];
        p[6] = r[2][0];
        p[7] = r[2][3];
        const int64_t sum = p[19] + p[20] + p[21];
        const int64_t wa = 759 * p[19], wb = 1223 * p[20], wc = 1017 * p[21];
        const int64_t total = wa + wb + wc;
        if (total != 0) {
            p[19] = (wa * sum + total / 2) / total;
            p[21] = (wc * sum + total / 2) / total;
            const int64_t q = (wb * sum + total / 2) / total;
            p[20] = generation.luminanceWeightsKeepTheirSum ? sum - p[19] - p[21] : q + 2 * (sum - q - p[19] - p[21]);
        }
    }
    for (int v = 0; v < kValues; ++v)
        out[v] = int16_t(p[v]);
    return true;
}

int AWBadj::SetColorToDriver(const AwbGains& gains)
{
    AwbColorParams record;
    int16_t p[kValues];
    if (CalcColorParams(gains, p)) {
        const AwbAdjTable& t = AwbTableOf(m_color);
        auto offset = [&t](int word) { return t.w[size_t(word)]; };
        for (int v = 0; v < 8; ++v)
            record.w[size_t(v)] = p[v];
        // A generation with one pair of chroma gains writes it for both signs.
        const bool onePair = m_library.generation().switches.colourFixedPresetPoints;
        const uint8_t bytes[8] = {
            uint8_t(p[11] + offset(32)), uint8_t(p[12] + offset(31)), uint8_t(p[onePair ? 11 : 13] + offset(34)),
            uint8_t(p[onePair ? 12 : 14] + offset(33)), uint8_t(p[16] + offset(35)), uint8_t(p[15] + offset(36)),
            uint8_t(p[18] + offset(37)), uint8_t(p[17] + offset(38)),
        };
        for (int i = 0; i < 4; ++i)
            record.w[size_t(8 + i)] = int16_t(qlLoadLE16(bytes + 2 * i));
        for (int v = 0; v < 3; ++v) {
            record.w[size_t(12 + v)] = p[8 + v];
            record.w[size_t(15 + v)] = p[19 + v];
        }
        const int channels[3] = {1, 0, 2};
        for (int i = 0; i < 3; ++i) {
            const uint16_t g = gains.g[size_t(channels[i])];
            record.w[size_t(18 + i)] = int16_t(g == 0 || g > 1024 ? 0 : 32768 / g - 32);
        }
    }
    m_colorDone = 0;
    return m_library.ctrl.SetColorParams(0, nullptr, 0, 0, record);
}
