/*
 * Holds the sizes, focal length, motion parameters and 3x3 matrices of one image, and converts
 * between its pixels and sensor units. The SetDimensions forms derive the scale, centre and angle
 * fields that the conversions use. Parameters and transform are stored separately: changing a
 * parameter leaves the matrix as it was until SetTransform is called with null, which rebuilds it
 * from the three angles. Both InitTransform and SetTransform finish by refreshing the inverse. The
 * focal length is held as a pointer to the caller's variable, so that variable must outlive the
 * geometry.
 */
#include "geometry/CGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "geometry/PixelRounding.h"
#include "geometry/Units.h"
#include "numerics/CMatrix.h"
#include "port/Trace.h"

namespace {

const char kNoFocalTrace[] = "CGeometry->m_dbFocal == 0 !!";

// The squares are summed in 64 bits: in 32 bits an image wider than 46340 pixels
// would overflow and give a meaningless unit of length.
double Diagonal(const CSize& s)
{
    int64_t cx = s.cx, cy = s.cy;
    return std::sqrt(double(cx * cx + cy * cy));
}

// A zero size (default geometries, copies of them) gives zero rather than NaN or
// infinity, so later arithmetic on the geometry stays finite.
double SafeRatio(double num, double den)
{
    return den != 0 ? num / den : 0.0;
}

// Radians per sensor unit that put the image edge, half an extent from the centre, at
// its true angle. An axis without extent has no angle span.
double Pitch(double extent, double focal)
{
    // With an extent of 0.8 and a focal length of 1, half is 0.4, its angle atan(0.4) is about
    // 0.381 radians, and the pitch about 0.951 radians per unit.
    double half = extent / 2;
    return half != 0 ? std::atan(half / focal) / half : 0.0;
}

// Row-major product a times b. The output is written while the inputs are still being read, so out
// must not overlap a or b.
void Product3(const double* a, const double* b, double* out)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[r * 3 + c] = a[r * 3] * b[c] + a[r * 3 + 1] * b[3 + c] + a[r * 3 + 2] * b[6 + c];
}

// The steps shared by the copy constructor and operator=; only public operations are
// used, so a subclass's overrides take part when operator= runs on one.
void AssignFrom(CGeometry& self, const CGeometry& g)
{
    // The focal pointer itself is passed on, so source and copy then follow the same variable.
    if (g.GetFocal())
        self.SetDimensions(g.GetDimensions(), g.GetFocal());
    else
        self.SetDimensions(g.GetDimensions(), g.GetBaseSize(), g.GetRefSize(), g.GetOriginType());
    // The sizes come first because a changed origin type resets the transform. The parameters come
    // before the transform because a source without a matrix passes null, and SetTransform then
    // builds one from the angles just copied.
    self.SetParam(g.GetParam());
    self.SetTransform(g.GetTransform());
}

}  // namespace

CGeometry::CGeometry()
{
    m_pCamMatrix = new CMatrix(3, 3, nullptr);
    CGeometry::InitParam();
    CGeometry::InitTransform();
}

CGeometry::CGeometry(const CSize& size, const double* focal)
{
    m_pCamMatrix = new CMatrix(3, 3, nullptr);
    // Without a focal length the size is not read and no parameter vector is made; GetParamAt then
    // gives zeros and the transform is the identity.
    if (focal) {
        CGeometry::SetDimensions(size, focal);
        CGeometry::InitParam();
    }
    CGeometry::InitTransform();
}

CGeometry::CGeometry(const CSize& dim, const CSize& base, const CSize& ref,
                     const unsigned short& originType)
    : CGeometry()
{
    CGeometry::SetDimensions(dim, base, ref, originType);
    CGeometry::InitParam();
    CGeometry::InitTransform();
}

CGeometry::CGeometry(const CGeometry& g) : CGeometry()
{
    AssignFrom(*this, g);
}

CGeometry& CGeometry::operator=(const CGeometry& g)
{
    // On self-assignment SetParam would free the very array it is about to read.
    if (&g != this)
        AssignFrom(*this, g);
    return *this;
}

CGeometry::~CGeometry()
{
    delete[] m_pdbParam;
    delete[] m_pdbTrans;
    delete[] m_pdbTransInv;
    delete m_pCamMatrix;
}

bool CGeometry::SetFocal(const double* focal)
{
    bool ok = m_pdbParam || InitParam();
    // Only the pointer is kept. The stored angle pitches still belong to the former focal length
    // until GetAnglePitch recomputes them.
    m_dbFocal = focal;
    return ok;
}

bool CGeometry::SetDimensions(const CSize& size, const double* focal)
{
    m_sizeDim = m_sizeBase = m_sizeRef = size;
    m_dbFocal = focal;
    if (!focal)
        TRACE(kNoFocalTrace);
    // For 4000 x 3000 the diagonal is 5000, so the sensor size is 0.8 x 0.6, one pixel is 0.0002
    // units on both axes, and the centre is (0.4, 0.3).
    double d = Diagonal(size);
    m_dbSnrWidth = m_dbSnrWidth2 = SafeRatio(size.cx, d);
    m_dbSnrHeight = m_dbSnrHeight2 = SafeRatio(size.cy, d);
    m_dbSnrK2[0] = SafeRatio(m_dbSnrWidth, size.cx);
    m_dbSnrK2[1] = SafeRatio(m_dbSnrHeight, size.cy);
    m_dbSnrC2[0] = m_dbSnrWidth / 2;
    m_dbSnrC2[1] = m_dbSnrHeight / 2;
    double f = GetSnrFocal();
    m_dbAnglePitch[0] = Pitch(m_dbSnrWidth, f);
    m_dbAnglePitch[1] = Pitch(m_dbSnrHeight, f);
    // Parameters that already exist survive a change of size; a missing vector is created with
    // zeros.
    bool ok = m_pdbParam || InitParam();
    m_wOriginType = 4;
    return ok;
}

bool CGeometry::SetDimensions(const CSize& dim, const CSize& base, const CSize& ref,
                              const unsigned short& originType)
{
    m_sizeDim = dim;
    m_sizeBase = base;
    m_sizeRef = ref;
    m_dbFocal = nullptr;
    TRACE(kNoFocalTrace);
    // Sensor sizes are measured against the base diagonal, but K2 and C2 are fractions of the base
    // sides. A 2000 x 1500 image on a 4000 x 3000 base is 0.4 x 0.3 units, with K2 of 1/4000 and
    // 1/3000 and, for origin type 4, a centre of (0.25, 0.25).
    double d = Diagonal(base);
    m_dbSnrWidth = SafeRatio(dim.cx, d);
    m_dbSnrHeight = SafeRatio(dim.cy, d);
    m_dbSnrWidth2 = SafeRatio(ref.cx, d);
    m_dbSnrHeight2 = SafeRatio(ref.cy, d);
    m_dbSnrK2[0] = SafeRatio(1.0, base.cx);
    m_dbSnrK2[1] = SafeRatio(1.0, base.cy);
    if (originType == 4) {
        m_dbSnrC2[0] = dim.cx * m_dbSnrK2[0] * 0.5;
        m_dbSnrC2[1] = dim.cy * m_dbSnrK2[1] * 0.5;
    } else if (originType == 0) {
        m_dbSnrC2[0] = m_dbSnrC2[1] = 0;
    }
    m_dbAnglePitch[0] = m_dbAnglePitch[1] = 0;
    bool ok = m_pdbParam || InitParam();
    // The comparison needs the old origin type, so the new one is stored afterwards. InitTransform
    // stands left of the && so that it runs even when the parameters could not be allocated.
    if (originType != m_wOriginType)
        ok = InitTransform() && ok;
    m_wOriginType = originType;
    return ok;
}

// The array stays owned by the geometry, and InitParam or SetParam replaces it, so a pointer kept
// across those calls dangles.
double* CGeometry::GetParam() const
{
    return m_pdbParam;
}

double CGeometry::GetSnrFocal() const
{
    // Without a focal length, one base diagonal stands in, which keeps the divisions by it
    // defined.
    return m_dbFocal ? *m_dbFocal : 1.0;
}

const double* CGeometry::GetFocal() const
{
    return m_dbFocal;
}

double* CGeometry::GetTransform() const
{
    return m_pdbTrans;
}

double* CGeometry::GetTransformInv() const
{
    return m_pdbTransInv;
}

void CGeometry::GetSnrSize(double* w, double* h) const
{
    *w = m_dbSnrWidth;
    *h = m_dbSnrHeight;
}

void CGeometry::GetSnrSize2(double* w, double* h) const
{
    *w = m_dbSnrWidth2;
    *h = m_dbSnrHeight2;
}

void CGeometry::GetAnglePitch(double* px, double* py)
{
    // Computed afresh because the shared focal length can change through its pointer without any
    // call on this object. The stored pitches are updated too, which is why this getter is not
    // const.
    double f = GetSnrFocal();
    m_dbAnglePitch[0] = Pitch(m_dbSnrWidth, f);
    m_dbAnglePitch[1] = Pitch(m_dbSnrHeight, f);
    *px = m_dbAnglePitch[0];
    *py = m_dbAnglePitch[1];
}

void CGeometry::GetSnrK2(double* kx, double* ky) const
{
    *kx = m_dbSnrK2[0];
    *ky = m_dbSnrK2[1];
}

void CGeometry::GetSnrC2(double* cx, double* cy) const
{
    *cx = m_dbSnrC2[0];
    *cy = m_dbSnrC2[1];
}

CSize CGeometry::GetDimensions() const
{
    return m_sizeDim;
}

CSize CGeometry::GetBaseSize() const
{
    return m_sizeBase;
}

unsigned short CGeometry::GetOriginType() const
{
    return m_wOriginType;
}

CSize CGeometry::GetRefSize() const
{
    return m_sizeRef;
}

// Without a vector, or out of range, reads as a zero parameter rather than faulting:
// the forward mapping reads the translations through here on every call.
double CGeometry::GetParamAt(const int& i) const
{
    return (m_pdbParam && i >= 0 && i < 6) ? m_pdbParam[i] : 0.0;
}

void CGeometry::GetGakaku(double* hDeg, double* vDeg) const
{
    double f = GetSnrFocal();
    *hDeg = RADtoDEG(2 * std::atan(m_dbSnrWidth / 2 / f));
    *vDeg = RADtoDEG(2 * std::atan(m_dbSnrHeight / 2 / f));
}

bool CGeometry::InitParam()
{
    delete[] m_pdbParam;
    m_pdbParam = new (std::nothrow) double[6]();
    return m_pdbParam != nullptr;
}

// A null source (a copy of a geometry that never had parameters) leaves six zeros.
bool CGeometry::SetParam(const double* p)
{
    // InitParam frees the old vector before the copy, so p must not point into this geometry's own
    // parameters.
    if (!InitParam())
        return false;
    if (!p)
        return false;
    for (int i = 0; i < 6; ++i)
        m_pdbParam[i] = p[i];
    return true;
}

bool CGeometry::SetParamAt(const int& i, const double& v)
{
    if (i < 0 || i >= 6)
        return false;
    // The vector is created on demand, with the other five entries zero.
    if (!m_pdbParam && !InitParam())
        return false;
    m_pdbParam[i] = v;
    return true;
}

bool CGeometry::InitTransform()
{
    delete[] m_pdbTrans;
    m_pdbTrans = new (std::nothrow) double[9]{1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (!m_pdbTrans)
        return false;
    SetTransformInv();
    return true;
}

bool CGeometry::SetTransform(const double* t)
{
    if (!t && !m_pdbParam)
        return false;
    // Read first: t may be this geometry's own array, which InitTransform replaces.
    double next[9];
    if (t) {
        for (int i = 0; i < 9; ++i)
            next[i] = t[i];
    } else {
        // The matrix is Rz * Ry * Rx, so a column vector is turned about x first and z last. With
        // only the third angle set, to 90 degrees, (1, 0, 0) goes to (0, 1, 0). The translations
        // have no part in it.
        double ca = std::cos(m_pdbParam[0]), sa = std::sin(m_pdbParam[0]);
        double cb = std::cos(m_pdbParam[1]), sb = std::sin(m_pdbParam[1]);
        double cc = std::cos(m_pdbParam[2]), sc = std::sin(m_pdbParam[2]);
        const double rot[9] = {
            cb * cc, sa * sb * cc - ca * sc, ca * sb * cc + sa * sc,
            cb * sc, ca * cc + sa * sb * sc, ca * sb * sc - sa * cc,
            -sb,     sa * cb,                ca * cb,
        };
        for (int i = 0; i < 9; ++i)
            next[i] = rot[i];
    }
    if (!m_pdbTrans && !InitTransform())
        return false;
    for (int i = 0; i < 9; ++i)
        m_pdbTrans[i] = next[i];
    SetTransformInv();
    return m_pdbTrans != nullptr;
}

bool CGeometry::SetTransformInv()
{
    if (!m_pdbTrans)
        return false;
    // The array is allocated once and then overwritten, so a pointer from GetTransformInv stays
    // valid while its contents change.
    if (!m_pdbTransInv) {
        m_pdbTransInv = new (std::nothrow) double[9];
        if (!m_pdbTransInv)
            return false;
    }
    const double* m = m_pdbTrans;
    // The cofactors are laid out already transposed, so dividing by the determinant gives the
    // inverse in row-major order. For diag(2, 1, 1) they are diag(1, 2, 2) with determinant 2,
    // giving diag(0.5, 1, 1). The matrix must not be singular.
    const double adj[9] = {
        m[4] * m[8] - m[5] * m[7], m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],
        m[5] * m[6] - m[3] * m[8], m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],
        m[3] * m[7] - m[4] * m[6], m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3],
    };
    double det = m[0] * adj[0] + m[1] * adj[3] + m[2] * adj[6];
    for (int i = 0; i < 9; ++i)
        m_pdbTransInv[i] = adj[i] / det;
    return true;
}

void CGeometry::Multiply(const double* a, const double* b)
{
    double t[9];
    Product3(a, b, t);
    SetTransform(t);
}

void CGeometry::Multiply(const CGeometry* g1, const CGeometry* g2, const unsigned short& mode)
{
    const double* t1 = g1->GetTransform();
    const double* t2 = g2->GetTransform();
    if (!t1 || !t2)
        return;
    double t[9];
    Product3(t1, t2, t);
    double angle[3];
    // Mode 2 keeps the angles of g1; other modes add those of both. They are read before anything
    // is written, so g1 or g2 may be this geometry.
    for (int i = 0; i < 3; ++i)
        angle[i] = mode == 2 ? g1->GetParamAt(i) : g1->GetParamAt(i) + g2->GetParamAt(i);
    SetTransform(t);
    // The summed angles only accompany the product. Rotations about different axes do not add up
    // in general, so rebuilding the matrix from these angles can give another one.
    for (int i = 0; i < 3; ++i)
        SetParamAt(i, angle[i]);
    for (int i = 3; i < 6; ++i)
        SetParamAt(i, 0.0);
}

void CGeometry::Multiply2(const CGeometry* g1, const CGeometry* g2)
{
    const double* t1 = g1->GetTransform();
    const double* t2 = g2->GetTransform();
    if (!t1 || !t2)
        return;
    double t[9];
    Product3(t1, t2, t);
    double p[6];
    for (int i = 0; i < 3; ++i)
        p[i] = g1->GetParamAt(i) + g2->GetParamAt(i);
    const double shift[3] = {g2->GetParamAt(3), g2->GetParamAt(4), g2->GetParamAt(5)};
    // Applying g2 and then g1 turns the shift of g2 by the matrix of g1 before adding that of g1.
    // If g1 is a quarter turn about z with shift (0, 0, 5), a shift of (1, 0, 0) in g2 becomes (0,
    // 1, 5).
    for (int r = 0; r < 3; ++r)
        p[3 + r] = t1[r * 3] * shift[0] + t1[r * 3 + 1] * shift[1] + t1[r * 3 + 2] * shift[2]
                   + g1->GetParamAt(3 + r);
    SetTransform(t);
    for (int i = 0; i < 6; ++i)
        SetParamAt(i, p[i]);
}

CPoint CGeometry::GetResizePoint(const CSize& s, const CPoint& p) const
{
    double W = m_dbSnrWidth, H = m_dbSnrHeight;
    // Algebraically this is p.x * m_sizeDim.cx / s.cx: x = 100 in a picture 400 wide becomes 250
    // for an image 1000 wide. Simplifying it could change the last bit and, through the
    // truncation, move a result by a pixel. Neither s nor the sensor size may be zero.
    double x = (W / s.cx * p.x - W / 2 + W / 2) * m_sizeDim.cx / W;
    double y = (H / s.cy * p.y - H / 2 + H / 2) * m_sizeDim.cy / H;
    return CPoint(TruncToInt(x), TruncToInt(y));
}

CPoint CGeometry::GetResizePoint2(const CSize& s, const CPoint& p) const
{
    const CDoublePoint r = GetResizePoint2(s, CDoublePoint(p.x, p.y));
    return CPoint(TruncToInt(r.x), TruncToInt(r.y));
}

CDoublePoint CGeometry::GetResizePoint2(const CSize& s, const CDoublePoint& p) const
{
    double W = m_dbSnrWidth, H = m_dbSnrHeight;
    double x = (W / s.cx * p.x - W / 2 + W / 2) * m_sizeRef.cx / W;
    double y = (H / s.cy * p.y - H / 2 + H / 2) * m_sizeRef.cy / H;
    return CDoublePoint(x, y);
}

// Sensor coordinates have their origin at the image centre. In a 4000 x 3000 image 0.8 units wide,
// column 3000 lies at 3000 * 0.8 / 4000 - 0.4 = 0.2, and GetConvImgPoint takes it back by (0.4 +
// 0.2) * 4000 / 0.8.
void CGeometry::GetConvSnrPoint(const CPoint& p, double* xs, double* ys) const
{
    *xs = p.x * m_dbSnrWidth / m_sizeDim.cx - m_dbSnrWidth / 2;
    *ys = p.y * m_dbSnrHeight / m_sizeDim.cy - m_dbSnrHeight / 2;
}

void CGeometry::GetConvImgPoint(const double& xs, const double& ys, CPoint* p) const
{
    p->x = TruncToInt((m_dbSnrWidth / 2 + xs) * m_sizeDim.cx / m_dbSnrWidth);
    p->y = TruncToInt((m_dbSnrHeight / 2 + ys) * m_sizeDim.cy / m_dbSnrHeight);
}

// The geometry keeps ownership and deletes the matrix in its destructor.
CMatrix* CGeometry::GetCamMatrix() const
{
    return m_pCamMatrix;
}

namespace {

template <typename T>
bool SameBits(const T* a, const T* b, size_t count)
{
    // A missing array matches only another missing one.
    if (!a || !b)
        return a == b;
    return std::memcmp(a, b, count * sizeof(T)) == 0;
}

bool SameCamera(const CMatrix* a, const CMatrix* b)
{
    if (!a || !b)
        return a == b;
    // The shapes are compared first so that one element count holds for both matrices. The max
    // keeps a negative product from becoming a huge size_t.
    return a->m_nRow == b->m_nRow && a->m_nCol == b->m_nCol
           && SameBits(a->m_pData, b->m_pData, size_t(std::max(0, a->m_nRow * a->m_nCol)));
}

}  // namespace

// The focal length is compared by address, so equal values in two variables count as different. A
// new field that the mappings read must be added here as well.
bool CGeometry::SameMapping(const CGeometry& g) const
{
    // Bits rather than values: -0.0 and 0.0 compare equal but need not map alike.
    return SameBits(m_dbSnrK2, g.m_dbSnrK2, 2) && SameBits(m_dbSnrC2, g.m_dbSnrC2, 2)
           && SameBits(&m_dbSnrWidth2, &g.m_dbSnrWidth2, 1)
           && SameBits(&m_dbSnrHeight2, &g.m_dbSnrHeight2, 1) && m_sizeBase == g.m_sizeBase
           && m_sizeRef == g.m_sizeRef && m_wOriginType == g.m_wOriginType
           && m_dbFocal == g.m_dbFocal && SameBits(&m_dbSnrWidth, &g.m_dbSnrWidth, 1)
           && SameBits(&m_dbSnrHeight, &g.m_dbSnrHeight, 1)
           && SameBits(m_dbAnglePitch, g.m_dbAnglePitch, 2) && m_sizeDim == g.m_sizeDim
           && SameBits(m_pdbParam, g.m_pdbParam, 6) && SameBits(m_pdbTrans, g.m_pdbTrans, 9)
           && SameBits(m_pdbTransInv, g.m_pdbTransInv, 9)
           && SameCamera(m_pCamMatrix, g.m_pCamMatrix);
}
