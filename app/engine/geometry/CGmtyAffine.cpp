/*
 * Maps points between a reference image and a second image related by a plane similarity, and fits
 * that similarity to point pairs. Pixels are turned into centred units, the four parameters act
 * there, and the result goes back to pixels. The parameters in m_pdbAffine drive the point
 * mappings; the 3x3 transform is a separate copy that follows them only when SetTransform(nullptr)
 * runs, which the fits do through StoreAffine. Dimensions must be set before mapping or fitting,
 * because both frames are derived from them. The AffineTo... methods re-express the similarity as
 * the angles, shifts or matrix of another geometry.
 */
#include "geometry/CGmtyAffine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "geometry/CTwoPointList.h"
#include "geometry/PixelRounding.h"

namespace {

constexpr int kAffineCount = 4;

// Squares summed in 64 bits so that a wide image cannot overflow them.
double Diagonal(const CSize& s)
{
    const int64_t cx = s.cx, cy = s.cy;
    return std::sqrt(double(cx * cx + cy * cy));
}

// A zero size (a copy of an unset geometry) gives zero extents rather than NaN.
double SafeRatio(double num, double den)
{
    return den != 0 ? num / den : 0.0;
}

// Pixels of one frame against centred units (the base diagonal is 1), each step in the
// order the similarity's conventions fix, so results agree to the last bit.
struct UnitFrame {
    double pixels[2];
    double extent[2];

    double ToUnits(int axis, double px) const
    {
        // With 300 pixels over an extent of 0.6, pixel 0 gives -0.3, pixel 150 gives 0 and pixel
        // 300 gives 0.3. ToPixels undoes this, so a round trip needs the same frame for both.
        return px * extent[axis] / pixels[axis] + extent[axis] * (-0.5);
    }
    double ToPixels(int axis, double units) const
    {
        return (units + extent[axis] * 0.5) * pixels[axis] / extent[axis];
    }
};

// Extents and pixel counts must describe the same image: GetSnrSize2 goes with GetRefSize here,
// GetSnrSize with GetDimensions in ImageFrame. Both sets of extents are divided by the base
// diagonal, so one unit spans the same number of pixels in either frame.
UnitFrame ReferenceFrame(const CGeometry& g)
{
    double w = 0, h = 0;
    g.GetSnrSize2(&w, &h);
    const CSize s = g.GetRefSize();
    return {{double(s.cx), double(s.cy)}, {w, h}};
}

UnitFrame ImageFrame(const CGeometry& g)
{
    double w = 0, h = 0;
    g.GetSnrSize(&w, &h);
    const CSize s = g.GetDimensions();
    return {{double(s.cx), double(s.cy)}, {w, h}};
}

// Reference-frame pixel to image pixel, in double.
CDoublePoint Forward(const double* s, const UnitFrame& ref, const UnitFrame& img, double x,
                     double y)
{
    const double u = ref.ToUnits(0, x);
    const double v = ref.ToUnits(1, y);
    // For two 300 x 400 frames, extents 0.6 and 0.8, the parameters (1, 0, 0.1, 0) take x = 150 to
    // u = 0, X = 0.1 and pixel (0.1 + 0.3) * 300 / 0.6 = 200: a shift of 0.1 is 50 pixels, a tenth
    // of the diagonal of 500.
    const double X = s[0] * u + s[1] * v + s[2];
    const double Y = -s[1] * u + s[0] * v + s[3];
    return CDoublePoint(img.ToPixels(0, X), img.ToPixels(1, Y));
}

// The sums of the closed-form fits: first points read as reference-frame units (u, v),
// second points as image units (X, Y).
struct SimilaritySums {
    int n = 0;
    // Stays false for an empty list and for one whose first points all coincide. The comparison is
    // made on integer pixels, so it is exact where the sums below are subject to rounding.
    bool distinctFirst = false;
    double Su = 0, Sv = 0, SX = 0, SY = 0;
    double Suu = 0, Svv = 0, SuX = 0, SuY = 0, SvX = 0, SvY = 0;
    double P = 0, R = 0;

    SimilaritySums(const CTwoPointList& list, const UnitFrame& ref, const UnitFrame& img)
    {
        CPoint firstSeen;
        for (POSITION pos = list.GetHeadPosition(); pos;) {
            const CTwoPoint<int>& pr = *list.NextRecord(pos);
            if (n == 0)
                firstSeen = pr.m_ptFst;
            else if (pr.m_ptFst != firstSeen)
                distinctFirst = true;
            const double u = ref.ToUnits(0, pr.m_ptFst.x);
            const double v = ref.ToUnits(1, pr.m_ptFst.y);
            const double X = img.ToUnits(0, pr.m_ptSnd.x);
            const double Y = img.ToUnits(1, pr.m_ptSnd.y);
            ++n;
            Su += u;
            Sv += v;
            SX += X;
            SY += Y;
            Suu += u * u;
            Svv += v * v;
            SuX += u * X;
            SuY += u * Y;
            SvX += v * X;
            SvY += v * Y;
            // P gathers what the pairs say about a, and R, with its sign reversed, what they say
            // about b: the derivatives of the squared error by a and b contain u * X + v * Y and v
            // * X - u * Y.
            P += u * X + v * Y;
            R += u * Y - v * X;
        }
    }
};

}  // namespace

CGmtyAffine::CGmtyAffine() : CGeometry() {}

CGmtyAffine::CGmtyAffine(const CSize& size) : CGeometry()
{
    m_sizeDim = size;
    SetDimensions(size, nullptr);
    InitParam();
}

CGmtyAffine::CGmtyAffine(const CGeometry& g) : CGeometry()
{
    // With a focal length, the base and reference sizes both become the dimensions of g; only the
    // other overload carries separate sizes and the origin type over. SetDimensions also allocates
    // the parameters, which SetTransform needs if g has no transform to hand over.
    if (g.GetFocal())
        SetDimensions(g.GetDimensions(), g.GetFocal());
    else
        SetDimensions(g.GetDimensions(), g.GetBaseSize(), g.GetRefSize(), g.GetOriginType());
    SetTransform(g.GetTransform());
}

CGmtyAffine::CGmtyAffine(const CGmtyAffine& g) : CGmtyAffine(static_cast<const CGeometry&>(g))
{
    // The delegated constructor has already taken the transform over, so only the parameters are
    // left to copy. If g has none, this object keeps (1, 0, 0, 0).
    if (g.m_pdbAffine && m_pdbAffine)
        std::copy(g.m_pdbAffine, g.m_pdbAffine + kAffineCount, m_pdbAffine);
}

CGmtyAffine::~CGmtyAffine()
{
    delete[] m_pdbAffine;
}

bool CGmtyAffine::SetDimensions(const CSize& size, const double* focal)
{
    m_sizeDim = m_sizeBase = m_sizeRef = size;
    m_dbFocal = focal;
    const double d = Diagonal(size);
    m_dbSnrWidth = m_dbSnrWidth2 = SafeRatio(size.cx, d);
    m_dbSnrHeight = m_dbSnrHeight2 = SafeRatio(size.cy, d);
    // Factors for px * K2 - C2, which gives centred units. A 300 x 400 image has a diagonal of
    // 500, so the extents are 0.6 and 0.8, both factors 0.002 and the centre offsets 0.3 and 0.4.
    m_dbSnrK2[0] = SafeRatio(m_dbSnrWidth, size.cx);
    m_dbSnrK2[1] = SafeRatio(m_dbSnrHeight, size.cy);
    m_dbSnrC2[0] = m_dbSnrWidth * 0.5;
    m_dbSnrC2[1] = m_dbSnrHeight * 0.5;
    // Parameters are created only if there are none yet, so changing the size keeps a similarity
    // that was already fitted.
    const bool ok = m_pdbAffine || InitParam();
    m_wOriginType = 4;
    return ok;
}

bool CGmtyAffine::SetDimensions(const CSize& dim, const CSize& base, const CSize& ref,
                                const unsigned short& originType)
{
    m_sizeDim = dim;
    m_sizeBase = base;
    m_sizeRef = ref;
    m_dbFocal = nullptr;
    // Image and reference extents are both measured against the base diagonal: with a 300 x 400
    // base, a 600 x 800 image gets extents 1.2 and 1.6.
    const double d = Diagonal(base);
    m_dbSnrWidth = SafeRatio(dim.cx, d);
    m_dbSnrHeight = SafeRatio(dim.cy, d);
    m_dbSnrK2[0] = SafeRatio(1.0, base.cx);
    m_dbSnrK2[1] = SafeRatio(1.0, base.cy);
    m_dbSnrWidth2 = SafeRatio(ref.cx, d);
    m_dbSnrHeight2 = SafeRatio(ref.cy, d);
    // Type 4 puts the origin at the image centre and type 0 at the corner; for another type the
    // offsets keep their previous values.
    if (originType == 4) {
        m_dbSnrC2[0] = m_dbSnrWidth * 0.5;
        m_dbSnrC2[1] = m_dbSnrHeight * 0.5;
    } else if (originType == 0) {
        m_dbSnrC2[0] = m_dbSnrC2[1] = 0;
    }
    bool ok = m_pdbAffine || InitParam();
    // The stored transform depends on the origin, so it is reset when the type changes. This has
    // to come before m_wOriginType is overwritten, and InitTransform stands first in the && so
    // that it runs even if the parameters could not be allocated.
    if (originType != m_wOriginType)
        ok = CGeometry::InitTransform() && ok;
    m_wOriginType = originType;
    return ok;
}

bool CGmtyAffine::InitParam()
{
    // The old array is freed before the new one is requested, so pointers obtained from GetAffine
    // end here, and a failed allocation leaves null, which the other methods test for.
    delete[] m_pdbAffine;
    m_pdbAffine = new (std::nothrow) double[kAffineCount]{1, 0, 0, 0};
    return m_pdbAffine != nullptr;
}

bool CGmtyAffine::SetParamAt(const int& i, const double& v)
{
    // A negative index would write before the array.
    if (i < 0 || i >= kAffineCount)
        return false;
    if (!m_pdbAffine && !InitParam())
        return false;
    // Changes the point mappings at once but not the 3x3 transform, which needs
    // SetTransform(nullptr) afterwards.
    m_pdbAffine[i] = v;
    return true;
}

bool CGmtyAffine::SetParam(const double* p)
{
    // Replaces the array before reading p, so p must hold four values and must not be this
    // object's own GetAffine pointer.
    if (!InitParam())
        return false;
    std::copy(p, p + kAffineCount, m_pdbAffine);
    return true;
}

bool CGmtyAffine::SetTransform(const double* t)
{
    if (!CGeometry::InitTransform())
        return false;
    // A given matrix is stored as it is and leaves the parameters alone, so GetPoint and
    // GetPointInv do not see it. With null the matrix is built row by row from the parameters:
    // (0.8, 0.6, 0.1, 0.2) gives 0.8 0.6 0.1, then -0.6 0.8 0.2, then 0 0 1.
    if (t) {
        std::copy(t, t + 9, m_pdbTrans);
    } else {
        if (!m_pdbAffine)
            return false;
        const double* s = m_pdbAffine;
        const double built[9] = {s[0], s[1], s[2], -s[1], s[0], s[3], 0, 0, 1};
        std::copy(built, built + 9, m_pdbTrans);
    }
    CGeometry::SetTransformInv();
    return m_pdbTrans != nullptr;
}

// A geometry made by the default constructor has no similarity yet and maps nothing.
int CGmtyAffine::GetPoint(const CDoublePoint& p, CDoublePoint* out, const int&) const
{
    if (!m_pdbAffine)
        return 0;
    *out = Forward(m_pdbAffine, ReferenceFrame(*this), ImageFrame(*this), p.x, p.y);
    return 1;
}

int CGmtyAffine::GetPoint(const CPoint& p, CPoint* out, const int&) const
{
    if (!m_pdbAffine)
        return 0;
    const CDoublePoint d = Forward(m_pdbAffine, ReferenceFrame(*this), ImageFrame(*this), p.x, p.y);
    *out = CPoint(TruncToInt(d.x), TruncToInt(d.y));
    return 1;
}

int CGmtyAffine::GetRect(const CRect& r, CRect* out, const int&) const
{
    // Each side from the two corners on it, not the bounding box of all four.
    CPoint lt, rt, rb, lb;
    GetPoint(CPoint(r.left, r.top), &lt, 3);
    GetPoint(CPoint(r.right, r.top), &rt, 3);
    GetPoint(CPoint(r.right, r.bottom), &rb, 3);
    GetPoint(CPoint(r.left, r.bottom), &lb, 3);
    // Matches the bounding box for small rolls. A half turn swaps the sides, so left then comes
    // out greater than right.
    out->left = std::min(lt.x, lb.x);
    out->top = std::min(lt.y, rt.y);
    out->right = std::max(rt.x, rb.x);
    out->bottom = std::max(rb.y, lb.y);
    return 1;
}

int CGmtyAffine::GetPointInv(const CPoint& p, CPoint* out, const int&) const
{
    const double* s = m_pdbAffine;
    if (!s)
        return 0;
    const double a = s[0], b = s[1], tx = s[2], ty = s[3];
    // The squared magnification, which is also the determinant of the 2x2 part.
    const double h = a * a + b * b;
    if (h == 0)
        return 0;
    const UnitFrame img = ImageFrame(*this);
    const UnitFrame ref = ReferenceFrame(*this);
    const double X = img.ToUnits(0, p.x);
    const double Y = img.ToUnits(1, p.y);
    // Subtracts the shift and applies the transposed 2x2 part divided by h. With a = 0, b = 2 and
    // no shift, (X, Y) = (2, 0) gives h = 4, u = 0 and v = 1, and mapping forward returns X = 2 *
    // 1.
    const double u = (X * a - Y * b - tx * a + ty * b) / h;
    const double v = (X * b + Y * a - b * tx - a * ty) / h;
    *out = CPoint(TruncToInt(ref.ToPixels(0, u)), TruncToInt(ref.ToPixels(1, v)));
    return 1;
}

bool CGmtyAffine::StoreAffine(double a, double b, double tx, double ty)
{
    // Near-degenerate sums can still overflow or meet 0 / 0; such a result is no fit.
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(tx) || !std::isfinite(ty))
        return false;
    if (!m_pdbAffine && !InitParam())
        return false;
    // Nothing is written before the checks above have passed, so a refused fit leaves the earlier
    // parameters and transform in place.
    m_pdbAffine[0] = a;
    m_pdbAffine[1] = b;
    m_pdbAffine[2] = tx;
    m_pdbAffine[3] = ty;
    SetTransform(nullptr);
    return true;
}

// The fits that solve for magnification or roll need two distinct first points: with
// fewer, their denominator (the spread of the first points) is 0.
int CGmtyAffine::EstParam(const CTwoPointList& list, int*)
{
    const SimilaritySums s(list, ReferenceFrame(*this), ImageFrame(*this));
    if (!s.distinctFirst)
        return 0;
    const double n = s.n;
    const double Q = s.Suu + s.Svv;
    // Minus n times the spread of the first points about their mean. Rounding can leave it
    // slightly off 0 for coincident points, hence the exact distinctFirst test before it.
    const double den = s.Su * s.Su + s.Sv * s.Sv - Q * n;
    if (den == 0)
        return 0;
    // Solution of the normal equations with the shift eliminated. The unit pairs (0, 0) to (1, 0)
    // and (1, 0) to (2, 0) give den = 1 - 2 = -1, a = (3 - 4) / -1 = 1, b = 0 and tx = (3 - 1) / 2
    // = 1.
    const double a = (s.SX * s.Su + s.Sv * s.SY - s.P * n) / den;
    const double b = (s.Sv * s.SX - s.SY * s.Su + s.R * n) / den;
    const double tx = (s.SX - a * s.Su - b * s.Sv) / n;
    const double ty = (b * s.Su + s.SY - a * s.Sv) / n;
    return StoreAffine(a, b, tx, ty) ? 1 : 0;
}

bool CGmtyAffine::EstParamFixRole(const CTwoPointList& list, const double& roll)
{
    const SimilaritySums s(list, ReferenceFrame(*this), ImageFrame(*this));
    if (s.n < 2 || !s.distinctFirst)
        return false;
    const double n = s.n;
    const double c = std::cos(roll), sn = std::sin(roll);
    // Sums of the first points after turning them by roll, in radians. What remains is a
    // straight-line fit with one slope m shared by x and y, and a shift for each axis.
    const double o = c * s.Su + sn * s.Sv;
    const double r = c * s.Sv - sn * s.Su;
    const double den = (s.Suu + s.Svv) * n - o * o - r * r;
    if (den == 0)
        return false;
    const double m =
        ((c * s.SuX - sn * s.SuY + sn * s.SvX + c * s.SvY) * n - s.SX * o - s.SY * r) / den;
    return StoreAffine(c * m, sn * m, (s.SX - o * m) / n, (s.SY - r * m) / n);
}

bool CGmtyAffine::EstParamFixMag(const CTwoPointList& list, const double& mag)
{
    const SimilaritySums s(list, ReferenceFrame(*this), ImageFrame(*this));
    if (!s.distinctFirst)
        return false;
    const double n = s.n;
    const double D = s.Svv * n + (s.Suu * n - s.Su * s.Su) - s.Sv * s.Sv;
    if (D == 0)
        return false;
    // A and B are proportional to the a and -b of the free fit in EstParam. Only their ratio is
    // used below, so the size of mag cancels there.
    const double A = (s.SuX * n - s.Su * s.SX + s.SvY * n - s.SY * s.Sv) / (mag * D);
    const double B = (s.SX * s.Sv - s.SvX * n + n * s.SuY - s.Su * s.SY) / (mag * D);
    // A zero magnification, or second points that all coincide (A = B = 0), leave the
    // angle undefined; StoreAffine refuses the NaN that follows.
    const double t = std::asin(B / std::sqrt(A * A + B * B));
    // The same shift as the free fit yields, written out in the sums; mag does not enter it.
    const double tx = (s.Suu * s.SX + s.Svv * s.SX - s.SuX * s.Su - s.SvY * s.Su - s.SvX * s.Sv +
                       s.SuY * s.Sv) /
                      D;
    const double ty = (s.Suu * s.SY + s.Svv * s.SY + s.Su * s.SvX - s.Su * s.SuY - s.SuX * s.Sv -
                       s.Sv * s.SvY) /
                      D;
    // The cosine of an arcsine is not negative, so a positive mag limits the roll to a quarter
    // turn either way. A sine t of 0.6 with mag 2 gives a = 1.6 and b = -1.2.
    return StoreAffine(mag * std::cos(-t), mag * std::sin(-t), tx, ty);
}

bool CGmtyAffine::EstParamFixMagRole(const CTwoPointList& list, const double& mag,
                                     const double& roll)
{
    // Only the shift is fitted, so one pair suffices; none, or no magnification, do not.
    if (list.IsEmpty() || mag == 0)
        return false;
    const SimilaritySums s(list, ReferenceFrame(*this), ImageFrame(*this));
    const double n = s.n;
    // The magnification divides here, where EstParamFixMag multiplies by it.
    const double a = std::cos(roll) * (1 / mag);
    const double b = std::sin(roll) * (1 / mag);
    // The shift is the mean of what the fixed rotation and scale leave over. With mag 2, roll 0
    // and one pair from u = 0.2 to X = 0.3, a is 0.5 and tx = 0.3 - 0.1 = 0.2.
    return StoreAffine(a, b, (s.SX - s.Su * a - s.Sv * b) / n, (b * s.Su + s.SY - a * s.Sv) / n);
}

double CGmtyAffine::RollAngle() const
{
    const double a = m_pdbAffine[0], b = m_pdbAffine[1];
    // Needs parameters with a nonzero magnification; the callers ensure this by calling
    // GetCentreInv first. The sign is opposite to the roll that the fits take: b = 0.6 with a =
    // 0.8 gives about -0.64. The sign of a has no influence, so the result stays within a quarter
    // turn.
    return -std::asin(b / std::sqrt(a * a + b * b));
}

bool CGmtyAffine::GetCentreInv(CPoint* centre) const
{
    const int mapping = 3;
    return GetPointInv(CPoint(m_sizeDim.cx / 2, m_sizeDim.cy / 2), centre, mapping) != 0;
}

bool CGmtyAffine::AffineToTrans(CGeometry* target) const
{
    if (!target || !m_pdbAffine)
        return false;
    if (m_pdbAffine[0] * m_pdbAffine[0] + m_pdbAffine[1] * m_pdbAffine[1] == 0)
        return false;
    const double f = target->GetSnrFocal();
    const double* s = m_pdbAffine;
    // The shifts are divided by f because a plane mapping multiplies the third column by f, as
    // CGmtyRole::GetPoint does: tx = 0.1 with f = 2 is stored as 0.05 and acts as 0.1 again.
    const double t[9] = {s[0], s[1], s[2] / f, -s[1], s[0], s[3] / f, 0, 0, 1};
    target->SetTransform(t);
    return true;
}

bool CGmtyAffine::AffineToRole(CGeometry* target) const
{
    CPoint c;
    if (!target || !GetCentreInv(&c))
        return false;
    double W = 0, H = 0;
    target->GetSnrSize(&W, &H);
    const double f = target->GetSnrFocal();
    const int dx = c.x - m_sizeRef.cx / 2;
    const int dy = c.y - m_sizeRef.cy / 2;
    // The offset of the centre, halved in whole pixels towards zero, becomes a half angle. With dy
    // = 100 or 101, 0.002 units per pixel and f = 1, this is 2 * atan(0.1), about 0.199.
    const double tilt = 2 * std::atan(((dy / 2) * (H / m_sizeBase.cy)) / f);
    const double pan = 2 * std::atan((((-dx) / 2) * (W / m_sizeBase.cx)) / f);
    const double p[6] = {tilt, pan, RollAngle(), 0, 0, 0};
    target->SetParam(p);
    target->SetTransform(nullptr);
    return true;
}

bool CGmtyAffine::AffineToTrans3(CGeometry* target) const
{
    CPoint c;
    if (!target || !GetCentreInv(&c))
        return false;
    double W = 0, H = 0;
    target->GetSnrSize(&W, &H);
    const double f = target->GetSnrFocal();
    const double Xs = W * (-0.5) + c.x * (W / m_sizeDim.cx);
    const double Ys = H * (-0.5) + c.y * (H / m_sizeDim.cy);
    const int dx = c.x - m_sizeDim.cx / 2;
    const double pan = 2 * std::atan((((-dx) / 2) * (W / m_sizeDim.cx)) / f);
    const double roll = RollAngle();

    // Order: tilt, pan, roll, then the x and y shifts in p[3] and p[4]. The shifts are 0 in this
    // first pass because the transform read back below must be the rotation alone.
    double p[6] = {0, pan, roll, 0, 0, 0};
    target->SetParam(p);
    target->SetTransform(nullptr);
    // The shift that brings the similarity's centre back onto the row of the image
    // centre once the rotation is applied.
    const double* T = target->GetTransform();
    // Minus the second row applied to (Xs, Ys, f), so it cancels the y component of the rotated
    // centre. The second SetParam and SetTransform pass puts it into effect.
    p[4] = -(T[3] * Xs + T[4] * Ys + T[5] * f);
    target->SetParam(p);
    target->SetTransform(nullptr);
    return true;
}

bool CGmtyAffine::AffineToTrans4(CGeometry* target, const unsigned short& direction) const
{
    CPoint c;
    if (!target || !GetCentreInv(&c))
        return false;
    double W = 0, H = 0;
    target->GetSnrSize(&W, &H);
    const double f = target->GetSnrFocal();
    const double Xs = W * (-0.5) + c.x * (W / m_sizeDim.cx);
    const double Ys = H * (-0.5) + c.y * (H / m_sizeDim.cy);
    const int dx = c.x - m_sizeDim.cx / 2;
    const int dy = c.y - m_sizeDim.cy / 2;
    double tilt = 2 * std::atan(((dy / 2) * (H / m_sizeDim.cy)) / f);
    double pan = 2 * std::atan((((-dx) / 2) * (W / m_sizeDim.cx)) / f);
    // Side by side (0): the pan carries the offset across and a y shift the rest; one
    // above the other (1): the tilt and an x shift.
    if (direction == 0)
        tilt = 0;
    else if (direction == 1)
        pan = 0;

    double p[6] = {tilt, pan, RollAngle(), 0, 0, 0};
    target->SetParam(p);
    target->SetTransform(nullptr);
    const double* T = target->GetTransform();
    double tx = -(T[0] * Xs + T[1] * Ys + T[2] * f);
    double ty = -(T[3] * Xs + T[4] * Ys + T[5] * f);
    // Drops the shift on the axis that the remaining angle already covers. A direction other than
    // 0 or 1 keeps both angles and both shifts.
    if (direction == 0)
        tx = 0;
    else if (direction == 1)
        ty = 0;
    p[3] = tx;
    p[4] = ty;
    target->SetParam(p);
    target->SetTransform(nullptr);
    return true;
}
