// Two gain sets into one, and a gain set into the limit band: all in the chromaticity plane,
// a set without a point giving way to the other (or to a preset).
#include "awb/AWBadj.h"
#include "awb/AwbLibrary.h"

void AWBadj::ClampGains(int kind, AwbGains* gains) const
{
    int16_t x = 0, y = 0;
    if (GainsToCoords(*gains, &x, &y) != 0) {
        LookupPresetGains(AwbStatusOf(m_eval).type, 0, gains);
        return;
    }
    int16_t cx = x, cy = y;
    m_library.play.ClampToLimits(x, y, kind, &cx, &cy);
    if (cx != x || cy != y)
        CalcGainsFromCoords(cx, cy, gains);
}

void AWBadj::MixGains(const AwbGains& a, const AwbGains& b, int share, AwbGains* out) const
{
    int16_t xa = 0, ya = 0, xb = 0, yb = 0;
    if (GainsToCoords(a, &xa, &ya) != 0) {
        *out = b;
        return;
    }
    if (GainsToCoords(b, &xb, &yb) != 0) {
        *out = a;
        return;
    }
    int x = (share * xa + (100 - share) * xb) / 100;
    int y = (share * ya + (100 - share) * yb) / 100;
    const int16_t m = m_library.ctrl.GetClampXMax(1);
    if (x >= m) {
        if (xa == xb) {
            int16_t cx = m, cy = int16_t(y);
            m_library.play.ClampToLimits(m, int16_t(y), 2, &cx, &cy);
            x = cx;
            y = cy;
        } else {
            // Along the line through both points, to the upper clamp x.
            const int k = ((yb - ya) * 1024) / (xb - xa);
            x = m;
            y = (m * k) / 1024 + ya - (xa * k) / 1024;
        }
    }
    AwbGains result = a;
    CalcGainsFromCoords(int16_t(x), int16_t(y), &result);
    *out = result;
}

void AWBadj::MixFlashAmbient(const AwbGains& ambient, const AwbGains& flash, AwbGains* out) const
{
    const AwbStatus& s = AwbStatusOf(m_eval);
    const int a = s.ambientAmount, b = a + s.flashAmount;
    MixGains(ambient, flash, b != 0 ? a * 100 / b : 0, out);
}

void AWBadj::BlendGains(const AwbGains& a, const AwbGains& b, int share, AwbGains* out) const
{
    int16_t xa = 0, ya = 0, xb = 0, yb = 0;
    if (GainsToCoords(a, &xa, &ya) != 0) {
        *out = b;
        return;
    }
    if (GainsToCoords(b, &xb, &yb) != 0) {
        *out = a;
        return;
    }
    // x is shared out directly; y as the distances from the locus, so a blend of two points on
    // the locus stays on it.
    const WbCtrl& ctrl = m_library.ctrl;
    const int x = (share * xa + (100 - share) * xb) / 100;
    const int y = ctrl.LocusY(int16_t(x)) +
                  (share * (ya - ctrl.LocusY(xa)) + (100 - share) * (yb - ctrl.LocusY(xb))) / 100;
    AwbGains result = a;
    CalcGainsFromCoords(int16_t(x), int16_t(y), &result);
    *out = result;
}
