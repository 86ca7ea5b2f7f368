// The bounds of every AWB decision, from the adjustment table and the conditions: x ranges
// per light-source type, the white locus, the band around it and the zones of a type.
#include "awb/WbCtrl.h"

#include <algorithm>

#include "awb/AwbLibrary.h"

namespace {

// GetXMin applies only the lower bound, -1023, and GetXMax only the upper, 1023; neither checks
// its other side.
constexpr int kMaxX = 1023;
constexpr int kMaxBand = 255;

// Zone range words of kind 0 by type (auto, 1-5, 9-11), without and with the flash fired.
struct ZoneWords {
    int type;
    int plain, flash;
};
// Each number is the word of the first zone, with the last zone in the word after it: type 1 reads
// 841 and 842, or 923 and 924 with flash.
constexpr ZoneWords kZoneWords[] = {
    {0, 835, 921}, {1, 841, 923}, {2, 843, 925}, {3, 845, 927}, {4, 847, 929},
    {5, 849, 931}, {9, 963, 965}, {10, 967, 969}, {11, 971, 973},
};

}  // namespace

// Needs a table bound through SetTable. The highest word read here is 974, the end of type 11's
// flash range, so a layout change must keep it inside the table.
int WbCtrl::W(int word) const
{
    return AwbTableOf(m_bind).w[size_t(word)];
}

// The first four arguments are word indices, the two knots before their two values; only v is
// itself a value.
int16_t WbCtrl::I(int x0, int x1, int y0, int y1, int16_t v) const
{
    return AWBadj::Interpolate(int16_t(W(x0)), int16_t(W(x1)), int16_t(W(y0)), int16_t(W(y1)), v, 1024);
}

// A step of 2 serves tables whose lower and upper words alternate: type 10 with first911 946 gives
// 948, while its lower word is 947. Types 0 and 6-8 also give -1, which sends callers to their
// general limit.
int WbCtrl::TypeWord(int type, int first15, int first911, int step911)
{
    if (type >= 1 && type <= 5)
        return first15 + type - 1;
    if (type >= 9 && type <= 11)
        return first911 + (type - 9) * step911;
    return -1;
}

int16_t WbCtrl::GetXMin() const
{
    const AwbStatus& s = AwbStatusOf(m_bind);
    int v;
    if (s.flashFired == 1)
        v = W(324);
    else if (const int word = TypeWord(s.type, 306, 311); word >= 0)
        v = W(word);
    else
        v = I(386, 387, 304, 305, s.sceneLevel);
    return int16_t(std::max(v, -kMaxX));
}

int16_t WbCtrl::GetXMax() const
{
    const AwbStatus& s = AwbStatusOf(m_bind);
    int v;
    // Unlike the minimum, auto keeps its scene-level limit when the flash fired; only a set type
    // switches to the flash word.
    if (s.flashFired == 1 && s.type != 0)
        v = W(325);
    else if (const int word = TypeWord(s.type, 316, 321); word >= 0)
        v = W(word);
    else
        v = I(388, 389, 314, 315, s.sceneLevel);
    return int16_t(std::min(v, kMaxX));
}

int16_t WbCtrl::GetClampXMin(int kind) const
{
    const AwbStatus& s = AwbStatusOf(m_bind);
    int v;
    if (kind != 0)
        v = W(FlashOfLightCodeOne() ? 346 : 349);
    else if (const int word = TypeWord(s.type, 328, 333); word >= 0)
        v = W(word);
    else
        v = I(406, 407, 326, 327, s.sceneLevel);
    return int16_t(std::max(v, -kMaxX));
}

int16_t WbCtrl::GetClampXMax(int kind) const
{
    const AwbStatus& s = AwbStatusOf(m_bind);
    const int word = TypeWord(s.type, 338, 343);
    int v = word >= 0 ? W(word) : I(408, 409, 336, 337, s.sceneLevel);
    // With this switch the type's own word is dropped for flash kinds, leaving the scene-level
    // bound to compete with the flash limit below.
    if (kind != 0 && m_library.generation().switches.flashClampBothEnds)
        v = I(408, 409, 336, 337, s.sceneLevel);
    if (kind != 0) {
        // The higher word comes first in both pairs, so knot 428 still belongs to value 348 and
        // 427 to 347. The flash limit can only tighten the bound.
        const int flash = FlashOfLightCodeOne() ? I(428, 427, 348, 347, s.limitLevel) : I(433, 432, 351, 350, s.limitLevel);
        v = std::min(v, flash);
    }
    return int16_t(v);
}

int16_t WbCtrl::GetFlashXMin(int16_t v) const
{
    return FlashOfLightCodeOne() ? I(860, 861, 352, 353, v) : I(872, 873, 356, 357, v);
}

int16_t WbCtrl::GetFlashXMax(int16_t v) const
{
    return FlashOfLightCodeOne() ? I(864, 865, 354, 355, v) : I(876, 877, 358, 359, v);
}

int16_t WbCtrl::LocusY(int16_t x) const
{
    int segment;
    if (x <= W(133))
        segment = 0;
    else if (x < W(141))
        segment = 1;
    else if (x < W(149))
        segment = 2;
    else
        segment = 3;
    // Each segment has eight words, slope at +2 in 1/1024 and intercept at +3. Slope 512,
    // intercept 100 and x 200 give y 200. An x equal to word 133 stays in segment 0, but one equal
    // to 141 or 149 moves up.
    const int base = 120 + 8 * segment;
    return int16_t(W(base + 3) + int64_t(W(base + 2)) * x / 1024);
}

int16_t WbCtrl::LimitUpper(int16_t d) const
{
    const int locus[] = {W(127), W(135), W(143), W(151), W(150)};
    const int vmax = *std::max_element(std::begin(locus), std::end(locus));
    int v = d;
    if (vmax - v > 1022)
        v = 1023 - vmax;
    return int16_t(std::min(v, kMaxBand));
}

int16_t WbCtrl::LimitLower(int16_t d) const
{
    const int locus[] = {W(127), W(135), W(143), W(151), W(150)};
    const int vmin = *std::min_element(std::begin(locus), std::end(locus));
    int v = d;
    // Keeps the lowest locus word less the distance from passing -1023: with vmin -900 and d 200,
    // the distance shrinks to 123.
    if (vmin - v <= -1023)
        v = vmin + 1023;
    return int16_t(v);
}

int16_t WbCtrl::GetIntegBandUpper() const
{
    const int word = TypeWord(AwbStatusOf(m_bind).type, 442, 946, 2);
    return LimitUpper(m_library.adj.ScaleY(int16_t(word >= 0 ? W(word) : W(441))));
}

int16_t WbCtrl::GetIntegBandLower() const
{
    const AwbStatus& s = AwbStatusOf(m_bind);
    const int word = TypeWord(s.type, 436, 945, 2);
    const int16_t d = word >= 0 ? int16_t(W(word)) : I(382, 383, 434, 435, s.sceneLevel);
    // The generation picks which end is bounded: a limited distance of 300 stays 300 with the
    // floor but becomes 255 without it.
    if (m_library.generation().switches.integLowerBandFloor)
        return int16_t(std::max<int>(LimitLower(m_library.adj.ScaleY(d)), -kMaxBand));
    return int16_t(std::min<int>(LimitLower(m_library.adj.ScaleY(d)), kMaxBand));
}

int16_t WbCtrl::GetClampBandUpper(int kind) const
{
    const AwbStatus& s = AwbStatusOf(m_bind);
    int d;
    // Only kind 1 selects flash words here, whereas the x clamps do so for every nonzero kind.
    if (kind == 1) {
        d = W(FlashOfLightCodeOne() ? 868 : 880);
    } else {
        const int word = TypeWord(s.type, 455, 952, 2);
        d = word >= 0 ? W(word) : W(454);
    }
    return LimitUpper(m_library.adj.ScaleY(int16_t(d)));
}

int16_t WbCtrl::GetClampBandLower(int kind, int16_t x) const
{
    const AwbStatus& s = AwbStatusOf(m_bind);
    int16_t d;
    if (kind == 1) {
        d = int16_t(W(FlashOfLightCodeOne() ? 869 : 881));
    } else if (const int word = TypeWord(s.type, 449, 951, 2); word >= 0) {
        d = int16_t(W(word));
    } else {
        // A tent over x: the full distance far from the middle of the range, the scene's own
        // between the inner knots.
        const AWBadj& adj = m_library.adj;
        // The knots are converted before the comparison, so x must already be a sensor coordinate.
        const int16_t k0 = adj.RefToSensorX(int16_t(W(460))), k1 = adj.RefToSensorX(int16_t(W(461)));
        const int16_t k2 = adj.RefToSensorX(int16_t(W(462))), k3 = adj.RefToSensorX(int16_t(W(463)));
        const int16_t m = int16_t(W(448));
        const int16_t e = I(384, 385, 447, 448, s.sceneLevel);
        // Between k1 and k2 the first call applies, its right-hand value being e. If e equals m,
        // the tent is flat.
        d = x < k2 ? AWBadj::Interpolate(k0, k1, m, e, x, 1024) : AWBadj::Interpolate(k2, k3, e, m, x, 1024);
    }
    return int16_t(std::max<int>(LimitLower(m_library.adj.ScaleY(d)), -kMaxBand));
}

void WbCtrl::GetZoneRange(int type, int kind, uint8_t* first, uint8_t* last) const
{
    const AwbStatus& s = AwbStatusOf(m_bind);
    int word = -1;
    if (kind == 1) {
        word = FlashOfLightCodeOne() ? 851 : 853;
    } else if (kind == 0) {
        // The type searched is the argument, not the one in the status record; kind 1 ignores it
        // altogether.
        for (const ZoneWords& z : kZoneWords)
            if (z.type == type)
                word = s.flashFired != 0 ? z.flash : z.plain;
    }
    // Callers must preset both outputs, since type 7 with kind 0, for example, writes neither.
    if (word < 0)
        return;
    *first = uint8_t(W(word) & 0xFF);
    *last = uint8_t(W(word + 1) & 0xFF);
}

bool WbCtrl::FlashOfLightCodeOne() const
{
    return AwbStatusOf(m_bind).lightCode == 1 || m_library.generation().switches.flashLimitsIgnoreLightCode;
}
