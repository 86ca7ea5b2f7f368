/*
 * Models two images that differ by a camera rotation only, held as three angles, and fits those
 * angles to point pairs. The angles are stored twice, in m_pdbRole for building the matrix and in
 * m_pdbParam for measuring errors, and the setters write both. Points go through the matrix alone,
 * so changed angles take effect only after SetTransform(nullptr). EstParam solves linearised
 * equations, keeps the result only if it lowers the error, and then installs a matrix of the same
 * first-order form.
 */
#include "geometry/CGmtyRole.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "geometry/CTwoPointList.h"
#include "geometry/PairEquations.h"
#include "geometry/PixelRounding.h"

namespace {

constexpr int kAngleCount = 3;
const double kZeroAngles[kAngleCount] = {0, 0, 0};

void FirstOrderRotation(const double* r, double* t)
{
    // The matrix of SetTransform with each cosine taken as 1, each sine as its angle and products
    // of angles dropped. Angles 0.01, 0.02, 0.03 give the rows 1 -0.03 0.02, then 0.03 1 -0.01,
    // then -0.02 0.01 1.
    const double alpha = r[0], beta = r[1], gamma = r[2];
    const double m[9] = {1, -gamma, beta, gamma, 1, -alpha, -beta, alpha, 1};
    std::copy(m, m + 9, t);
}

// Coefficients of the x and y equations for (alpha, beta, gamma). Everything is single
// precision, as the fit itself is.
void RollRows(float x1, float y1, float x2, float y2, float f, PairEquationRows& r)
{
    const float ff = f * f;
    r.x[0] = x1 * y1;
    r.x[1] = -x2 * x1 - ff;
    r.x[2] = f * y1;
    r.xRhs = -(x2 * f - x1 * f);
    // From y2 = f * (y1 + gamma * x1 - f * alpha) / z with z = f - beta * x1 + alpha * y1:
    // multiplying by z and collecting the angles on the left gives this row, the same relation
    // that ey measures in CalcDiff.
    r.y[0] = ff + y1 * y2;
    r.y[1] = -y2 * x1;
    r.y[2] = -f * x1;
    r.yRhs = -(y2 * f - f * y1);
}

}  // namespace

CGmtyRole::CGmtyRole() : CGeometry()
{
    InitParam();
}

CGmtyRole::CGmtyRole(const CSize& size, const double* focal) : CGeometry(size, focal)
{
    InitParam();
}

CGmtyRole::~CGmtyRole()
{
    delete[] m_pdbRole;
}

bool CGmtyRole::InitParam()
{
    delete[] m_pdbRole;
    m_pdbRole = new (std::nothrow) double[kAngleCount]{0, 0, 0};
    // Called on its own line so that the base parameters are reset even if the allocation above
    // failed.
    const bool base = CGeometry::InitParam();
    return m_pdbRole && base;
}

bool CGmtyRole::SetParamAt(const int& i, const double& v)
{
    if (i < 0 || i >= kAngleCount)
        return false;
    if (!m_pdbRole && !InitParam())
        return false;
    if (!m_pdbParam && !CGeometry::InitParam())
        return false;
    // Both copies must stay equal: SetTransform reads m_pdbRole, CalcDiff and EstParam read
    // m_pdbParam. The matrix is not rebuilt here.
    m_pdbRole[i] = v;
    m_pdbParam[i] = v;
    return true;
}

bool CGmtyRole::SetParam(const double* p)
{
    if (!p || !InitParam())
        return false;
    std::copy(p, p + kAngleCount, m_pdbRole);
    // Six values are read although only three are angles, so a shorter array must not be passed.
    std::copy(p, p + 6, m_pdbParam);
    return true;
}

bool CGmtyRole::SetTransform(const double* t)
{
    if (!CGeometry::InitTransform())
        return false;
    if (t) {
        std::copy(t, t + 9, m_pdbTrans);
    } else {
        if (!m_pdbRole)
            return false;
        // Turns about x by the first angle, then about y by the second, then about z by the third.
        // With only the third set, to a quarter turn, the rows are 0 -1 0, then 1 0 0, then 0 0 1.
        const double ca = std::cos(m_pdbRole[0]), sa = std::sin(m_pdbRole[0]);
        const double cb = std::cos(m_pdbRole[1]), sb = std::sin(m_pdbRole[1]);
        const double cg = std::cos(m_pdbRole[2]), sg = std::sin(m_pdbRole[2]);
        const double r[9] = {cb * cg, sa * cg * sb - ca * sg, sb * cg * ca + sa * sg,
                             cb * sg, ca * cg + sa * sg * sb, sg * sb * ca - cg * sa,
                             -sb,     sa * cb,                ca * cb};
        std::copy(r, r + 9, m_pdbTrans);
    }
    SetTransformInv();
    return m_pdbTrans != nullptr;
}

bool CGmtyRole::SetTransformInv()
{
    if (!m_pdbTrans)
        return false;
    if (!m_pdbTransInv) {
        m_pdbTransInv = new (std::nothrow) double[9];
        if (!m_pdbTransInv)
            return false;
    }
    // The transpose is the inverse of a rotation, so no division is needed. For the first-order
    // matrix that EstParam stores this holds only up to products of angles, about 0.0001 for
    // angles of 0.01.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m_pdbTransInv[r * 3 + c] = m_pdbTrans[c * 3 + r];
    return true;
}

int CGmtyRole::GetPoint(const CPoint& p, CPoint* out, const int& mapping) const
{
    const double* T = m_pdbTrans;
    if (!T)
        return 0;
    const double f = GetSnrFocal();
    const double x = p.x * m_dbSnrK2[0] - m_dbSnrC2[0];
    const double y = p.y * m_dbSnrK2[1] - m_dbSnrC2[1];
    double X = 0, Y = 0;
    if (mapping == 3) {
        // The pixel becomes the ray (x, y, f), is rotated, and is scaled back to depth f. A w of 0
        // means the ray runs parallel to the image plane and has no image point.
        const double w = x * T[6] + y * T[7] + f * T[8];
        if (w == 0)
            return 0;
        X = f * (x * T[0] + y * T[1] + f * T[2]) / w;
        Y = f * (x * T[3] + y * T[4] + f * T[5]) / w;
    } else if (mapping == 1) {
        // Here x is a distance along a cylinder of radius f and is turned into an angle first; y
        // is kept. The result is still a point on the plane, as for mapping 3.
        const double t = x * m_dbAnglePitch[0];
        const double xs = f * std::sin(t);
        const double zs = f * std::cos(t);
        const double w = xs * T[6] + y * T[7] + zs * T[8];
        if (w == 0)
            return 0;
        X = f * (xs * T[0] + y * T[1] + zs * T[2]) / w;
        Y = f * (xs * T[3] + y * T[4] + zs * T[5]) / w;
    } else {
        return 0;
    }
    *out = CPoint(TruncToInt((X + m_dbSnrC2[0]) / m_dbSnrK2[0] + 0.5),
                  TruncToInt((Y + m_dbSnrC2[1]) / m_dbSnrK2[1] + 0.5));
    return 1;
}

int CGmtyRole::GetRect(const CRect& r, CRect* out, const int& mapping) const
{
    // Each side from the two corners on it, not the bounding box of all four.
    CPoint lt, rt, rb, lb;
    GetPoint(CPoint(r.left, r.top), &lt, mapping);
    GetPoint(CPoint(r.right, r.top), &rt, mapping);
    GetPoint(CPoint(r.right, r.bottom), &rb, mapping);
    GetPoint(CPoint(r.left, r.bottom), &lb, mapping);
    out->left = std::min(lt.x, lb.x);
    out->top = std::min(lt.y, rt.y);
    out->right = std::max(rt.x, rb.x);
    out->bottom = std::max(rb.y, lb.y);
    return 1;
}

double CGmtyRole::CalcDiff(const CTwoPointList& list, const double* p) const
{
    if (!p)
        p = m_pdbParam ? m_pdbParam : kZeroAngles;
    const double alpha = p[0], beta = p[1], gamma = p[2];
    const double f = GetSnrFocal();
    double sum = 0;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        const CTwoPoint<int>& pr = *list.NextRecord(pos);
        const double x1 = pr.m_ptFst.x * m_dbSnrK2[0] - m_dbSnrC2[0];
        const double y1 = pr.m_ptFst.y * m_dbSnrK2[1] - m_dbSnrC2[1];
        const double x2 = pr.m_ptSnd.x * m_dbSnrK2[0] - m_dbSnrC2[0];
        const double y2 = pr.m_ptSnd.y * m_dbSnrK2[1] - m_dbSnrC2[1];
        // First-order model multiplied through by the depth z, so no division can fail. With zero
        // angles, z = f and ex is (x2 - x1) * f. The sum is therefore not in pixels and serves to
        // compare angle sets on the same list.
        const double z = -beta * x1 + alpha * y1 + f;
        const double ex = x2 * z - ((x1 - gamma * y1) + f * beta) * f;
        const double ey = y2 * z - ((y1 + x1 * gamma) - f * alpha) * f;
        sum += ex * ex + ey * ey;
    }
    return sum;
}

bool CGmtyRole::CalcRoleParam(const CTwoPointList& list, double* out, int* index) const
{
    const float f = float(GetSnrFocal());
    const double kx = m_dbSnrK2[0], ky = m_dbSnrK2[1], cx = m_dbSnrC2[0], cy = m_dbSnrC2[1];
    return FitPairEquations(
        list, index, kAngleCount,
        [&](const CTwoPoint<int>& pr, PairEquationRows& r) {
            RollRows(float(pr.m_ptFst.x * kx - cx), float(pr.m_ptFst.y * ky - cy),
                     float(pr.m_ptSnd.x * kx - cx), float(pr.m_ptSnd.y * ky - cy), f, r);
        },
        out);
}

int CGmtyRole::EstParam(const CTwoPointList& list, int* index)
{
    int allAngles[] = {3, 0, 1, 2};
    int* fitted = index ? index : allAngles;

    // Has to be measured before the angles are overwritten below, since null stands for the
    // current ones.
    const double e0 = CalcDiff(list, nullptr);
    double fit[kAngleCount] = {0, 0, 0};
    const bool ok = CalcRoleParam(list, fit, fitted);
    const double e1 = CalcDiff(list, fit);

    // A failed or unhelpful fit keeps the current angles.
    double chosen[kAngleCount];
    const double* current = m_pdbParam ? m_pdbParam : kZeroAngles;
    std::copy(current, current + kAngleCount, chosen);
    // Must be a strict improvement, so an empty list, where both errors are 0, or an error that is
    // not a number keeps the current angles.
    if (ok && e0 > e1)
        std::copy(fit, fit + kAngleCount, chosen);

    for (int i = 0; i < kAngleCount; ++i)
        SetParamAt(i, chosen[i]);
    double t[9];
    // Installs the linearised matrix that the errors were measured with. A later
    // SetTransform(nullptr) replaces it with the exact rotation for the same angles.
    FirstOrderRotation(chosen, t);
    SetTransform(t);
    // Returned also when the fit was rejected, so it does not tell whether the angles changed.
    return 1;
}

// The angles are fitted only by EstParam; there is no magnification to hold.
bool CGmtyRole::EstParamFixRole(const CTwoPointList&, const double&)
{
    return true;
}

bool CGmtyRole::EstParamFixMag(const CTwoPointList&, const double&)
{
    return true;
}

bool CGmtyRole::EstParamFixMagRole(const CTwoPointList&, const double&, const double&)
{
    return true;
}
