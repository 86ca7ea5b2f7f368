// Point mapping between an image and the output projection, and the two line helpers.
//
// Result 0 ("no point", output not written) is this implementation's answer where the
// mapping defines no point: a mapping number outside 0..3, a ray parallel to the plane,
// a ray whose line misses the cylinder's circle, a ray without direction. Writing the
// nearest point instead would hand NaN or arbitrary values on to the caller.
#include "geometry/CGeometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "geometry/Mapping.h"
#include "geometry/PixelRounding.h"
#include "geometry/Units.h"
#include "numerics/CMatrix.h"

namespace {

constexpr double kSqrt2 = 1.4142135623730951;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kPi = QL_PI;
constexpr double kTwoPi = 2 * QL_PI;

struct Vec3 {
    double x, y, z;
};

Vec3 Apply(const double* m, double x, double y, double z)
{
    return {m[0] * x + m[1] * y + m[2] * z, m[3] * x + m[4] * y + m[5] * z,
            m[6] * x + m[7] * y + m[8] * z};
}

double AsinClamped(double s)
{
    return std::asin(std::clamp(s, -1.0, 1.0));
}

// The angle of (a, z) from the z axis towards the a axis, in (-pi, pi], then moved by a
// full turn onto the requested side of a 360-degree seam. The ratio below 1 keeps atan
// accurate; z = 0 only reaches the first formula off the circle, where a / z = +-inf
// gives the right +-pi/2.
double SideAngle(double a, double z, double f, int side, int* code)
{
    double theta;
    if (std::fabs(a) < f / kSqrt2) {
        theta = std::atan(a / z);
        if (z < 0)
            theta += a >= 0 ? kPi : -kPi;
    } else {
        theta = (a > 0 ? kHalfPi : -kHalfPi) - std::atan(z / a);
    }
    *code = INV_ORDINARY;
    if (side == SIDE_LEFT && a >= 0) {
        if (z < 0) {
            theta -= kTwoPi;
            *code = INV_MOVED_FULL_TURN;
        } else {
            *code = INV_OPPOSITE_FRONT;
        }
    } else if (side == SIDE_RIGHT && a < 0) {
        if (z < 0) {
            theta += kTwoPi;
            *code = INV_MOVED_FULL_TURN;
        } else {
            *code = INV_OPPOSITE_FRONT;
        }
    }
    return theta;
}

// What the forward mapping needs of a geometry, gathered once per call.
struct ForwardFrame {
    double W, H, w, h;      // image frame
    double W2, H2, rw, rh;  // reference frame
    double pitchX, pitchY, f;
    const double* T;
    double t[3];
};

bool ForwardMap(const ForwardFrame& fr, double x, double y, int mapping, double* ox, double* oy)
{
    const double u = x * fr.W2 / fr.rw - fr.W2 / 2;
    const double v = y * fr.H2 / fr.rh - fr.H2 / 2;
    const double f = fr.f;
    double px, py, pz;
    switch (mapping) {
    case MAPPING_PLANE:
        px = u;
        py = v;
        pz = f;
        break;
    case MAPPING_VCYLINDER: {
        const double theta = u * fr.pitchX;
        px = f * std::sin(theta);
        py = v;
        pz = f * std::cos(theta);
        break;
    }
    case MAPPING_HCYLINDER: {
        const double phi = v * fr.pitchY;
        px = u;
        py = f * std::sin(phi);
        pz = f * std::cos(phi);
        break;
    }
    case MAPPING_SPHERE: {
        const double theta = u * fr.pitchX, phi = v * fr.pitchY;
        const double ring = f * std::cos(phi);
        px = ring * std::sin(theta);
        py = f * std::sin(phi);
        pz = ring * std::cos(theta);
        break;
    }
    default:
        return false;
    }
    const Vec3 c = Apply(fr.T, px, py, pz);
    const double cx = c.x + fr.t[0], cy = c.y + fr.t[1], cz = c.z + fr.t[2];
    const double xs = f * cx / cz, ys = f * cy / cz;
    *ox = (xs + fr.W / 2) * fr.w / fr.W;
    *oy = (ys + fr.H / 2) * fr.h / fr.H;
    return true;
}

}  // namespace

// What the inverse mappings need to cast the ray of an image pixel.
struct InverseRayFrame {
    double W, H, w, h, f;
    const double* Tinv;
    double t[3];
};

namespace {

struct Ray {
    Vec3 c;  // camera centre
    Vec3 d;  // the pixel's point on the image plane
};

Ray CastRay(const InverseRayFrame& fr, double px, double py)
{
    const double u = px * fr.W / fr.w - fr.W / 2;
    const double v = py * fr.H / fr.h - fr.H / 2;
    return {Apply(fr.Tinv, -fr.t[0], -fr.t[1], -fr.t[2]),
            Apply(fr.Tinv, u - fr.t[0], v - fr.t[1], fr.f - fr.t[2])};
}

bool PlanePoint(const Ray& r, double f, double* qx, double* qy)
{
    const double dz = r.d.z - r.c.z;
    if (dz == 0)
        return false;
    const double k = (f - r.c.z) / dz;
    *qx = r.c.x + (r.d.x - r.c.x) * k;
    *qy = r.c.y + (r.d.y - r.c.y) * k;
    return true;
}

// Where the ray from c towards d reaches the cylinder: in the plane across the axis
// (coordinates a and z), the line's crossing with the circle of radius f that lies
// nearer to d (on a tie, the one with the smaller a), carried back onto the 3-D ray by
// its distance from c.
bool CylinderPoint(const Ray& r, double f, bool verticalAxis, Vec3* out)
{
    const double ca = verticalAxis ? r.c.x : r.c.y, da = verticalAxis ? r.d.x : r.d.y;
    const double cz = r.c.z, dz = r.d.z;
    const double ea = da - ca, ez = dz - cz;
    const double qa = ea * ea + ez * ez;
    const double qb = 2 * (ca * ea + cz * ez);
    const double qc = ca * ca + cz * cz - f * f;
    const double disc = qb * qb - 4 * qa * qc;
    if (!(qa > 0) || !(disc >= 0))
        return false;
    const double root = std::sqrt(disc);
    const double k1 = (-qb - root) / (2 * qa), k2 = (-qb + root) / (2 * qa);
    const double a1 = ca + ea * k1, z1 = cz + ez * k1;
    const double a2 = ca + ea * k2, z2 = cz + ez * k2;
    const double e1 = (a1 - da) * (a1 - da) + (z1 - dz) * (z1 - dz);
    const double e2 = (a2 - da) * (a2 - da) + (z2 - dz) * (z2 - dz);
    const bool second = e2 < e1 || (e2 == e1 && a2 < a1);
    const double ma = second ? a2 : a1, mz = second ? z2 : z1;
    const double s = std::sqrt((ma - ca) * (ma - ca) + (mz - cz) * (mz - cz));
    const double k = s / std::sqrt(qa);
    *out = {r.c.x + (r.d.x - r.c.x) * k, r.c.y + (r.d.y - r.c.y) * k,
            r.c.z + (r.d.z - r.c.z) * k};
    return true;
}

// Steps 1-3 of the integer inverse mappings: the projection pair of an image pixel,
// (theta, Y) on the vertical cylinder, (X, phi) on the horizontal one, (theta, phi) on
// the sphere, (x, y) on the plane. Returns the side code, INV_BEYOND_LATITUDE or
// kNoPoint. The reporting form scales the sphere point onto the unit circle of its
// latitude first, which only changes which atan formula the angle uses.
int SurfacePair(const InverseRayFrame& fr, double px, double py, int mapping, int side,
                bool reportingForm, double* a, double* b)
{
    const Ray r = CastRay(fr, px, py);
    const double f = fr.f;
    int code = INV_ORDINARY;
    switch (mapping) {
    case MAPPING_PLANE:
        return PlanePoint(r, f, a, b) ? INV_ORDINARY : kNoPoint;
    case MAPPING_VCYLINDER: {
        Vec3 p;
        if (!CylinderPoint(r, f, true, &p))
            return kNoPoint;
        *a = SideAngle(p.x, p.z, f, side, &code);
        *b = p.y;
        return code;
    }
    case MAPPING_HCYLINDER: {
        Vec3 p;
        if (!CylinderPoint(r, f, false, &p))
            return kNoPoint;
        *a = p.x;
        *b = SideAngle(p.y, p.z, f, side, &code);
        return code;
    }
    case MAPPING_SPHERE: {
        const Vec3& d = r.d;
        const double n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (!(n > 0))
            return kNoPoint;
        const double phi = std::asin(d.y / n);
        if (std::fabs(phi) > DEGtoRAD(85))
            return INV_BEYOND_LATITUDE;
        double x = f * d.x / n, z = f * d.z / n;
        if (reportingForm) {
            const double cp = std::cos(phi);
            x /= cp;
            z /= cp;
        }
        *a = SideAngle(x, z, f, side, &code);
        *b = phi;
        return code;
    }
    default:
        return kNoPoint;
    }
}

// Copy of the last camera matrix inverted, keyed on its exact element bits. The 360-degree
// pass writes the matrix in place, so the key is the values, not the object; one per
// thread because the renderers may map rows on several threads.
struct CameraInverseCache {
    bool valid = false;
    double key[9];
    double inverse[9];
};

// The inverse of the camera matrix, from this thread's copy of the last one inverted;
// null without a camera matrix or when it has no inverse. Valid until the thread's next
// call.
const double* CameraInverse(const CMatrix* cam)
{
    if (!cam || !cam->m_pData || cam->m_nRow != 3 || cam->m_nCol != 3)
        return nullptr;
    thread_local CameraInverseCache cache;
    if (!cache.valid || std::memcmp(cache.key, cam->m_pData, sizeof cache.key) != 0) {
        const CMatrix inv = cam->Inverse();
        if (!inv.m_pData || inv.m_nRow != 3 || inv.m_nCol != 3)
            return nullptr;
        std::memcpy(cache.key, cam->m_pData, sizeof cache.key);
        std::memcpy(cache.inverse, inv.m_pData, sizeof cache.inverse);
        cache.valid = true;
    }
    return cache.inverse;
}

// (u, v, 1) times the inverse m of the camera matrix, summed in the order of CMatrix's
// product so the result is the one the matrix classes would give; no change without m.
void ApplyCameraInverse(const double* m, double* u, double* v)
{
    if (!m)
        return;
    double x = 0.0, y = 0.0;
    x += m[0] * *u;
    x += m[1] * *v;
    x += m[2] * 1.0;
    y += m[3] * *u;
    y += m[4] * *v;
    y += m[5] * 1.0;
    *u = x;
    *v = y;
}

}  // namespace

// What steps 4 and 5 need: the reference frame, the pitch and the camera matrix's inverse.
struct InverseReferenceFrame {
    double W2, H2, rw, rh, pitchX, pitchY;
    const double* camInverse;
};

namespace {

CPoint ReferencePixel(const InverseReferenceFrame& fr, int mapping, double a, double b)
{
    double u = (mapping == MAPPING_VCYLINDER || mapping == MAPPING_SPHERE) ? a / fr.pitchX : a;
    double v = (mapping == MAPPING_HCYLINDER || mapping == MAPPING_SPHERE) ? b / fr.pitchY : b;
    ApplyCameraInverse(fr.camInverse, &u, &v);
    return CPoint(RoundToNearest((fr.W2 / 2 + u) * fr.rw / fr.W2),
                  RoundToNearest((fr.H2 / 2 + v) * fr.rh / fr.H2));
}

}  // namespace

bool CGeometry::ForwardPixel(double x, double y, int mapping, double* ox, double* oy) const
{
    if (!m_pdbTrans)
        return false;
    const ForwardFrame fr = {m_dbSnrWidth, m_dbSnrHeight, double(m_sizeDim.cx),
                             double(m_sizeDim.cy), m_dbSnrWidth2, m_dbSnrHeight2,
                             double(m_sizeRef.cx), double(m_sizeRef.cy), m_dbAnglePitch[0],
                             m_dbAnglePitch[1], GetSnrFocal(), m_pdbTrans,
                             {GetParamAt(3), GetParamAt(4), GetParamAt(5)}};
    return ForwardMap(fr, x, y, mapping, ox, oy);
}

int CGeometry::GetPoint(const CPoint& p, CPoint* out, const int& mapping) const
{
    double x, y;
    if (!ForwardPixel(p.x, p.y, mapping, &x, &y))
        return kNoPoint;
    out->x = TruncToInt(x);
    out->y = TruncToInt(y);
    return 1;
}

int CGeometry::GetPoint(const CDoublePoint& p, CDoublePoint* out, const int& mapping) const
{
    double x, y;
    if (!ForwardPixel(p.x, p.y, mapping, &x, &y))
        return kNoPoint;
    out->x = x;
    out->y = y;
    return 1;
}

InverseRayFrame CGeometry::RayFrameOf() const
{
    return {m_dbSnrWidth, m_dbSnrHeight, double(m_sizeDim.cx), double(m_sizeDim.cy),
            GetSnrFocal(), m_pdbTransInv, {GetParamAt(3), GetParamAt(4), GetParamAt(5)}};
}

InverseReferenceFrame CGeometry::ReferenceFrameOf() const
{
    return {m_dbSnrWidth2,      m_dbSnrHeight2,     double(m_sizeRef.cx), double(m_sizeRef.cy),
            m_dbAnglePitch[0], m_dbAnglePitch[1], CameraInverse(m_pCamMatrix)};
}

int CGeometry::InverseSurface(const CPoint& p, int mapping, int side, bool sphereByCos,
                              double* a, double* b) const
{
    if (!m_pdbTransInv)
        return kNoPoint;
    return SurfacePair(RayFrameOf(), p.x, p.y, mapping, side, sphereByCos, a, b);
}

CPoint CGeometry::ReferencePixelOf(int mapping, double a, double b) const
{
    return ReferencePixel(ReferenceFrameOf(), mapping, a, b);
}

void CGeometry::GetPointsInv2(const CPoint* points, int count, CPoint* out, int* codes,
                              int mapping, int side) const
{
    if (!m_pdbTransInv) {
        std::fill(codes, codes + std::max(0, count), kNoPoint);
        return;
    }
    // An outline maps a thousand points or more under one geometry: its frames and the
    // camera's inverse are gathered once.
    const InverseRayFrame ray = RayFrameOf();
    const InverseReferenceFrame ref = ReferenceFrameOf();
    for (int k = 0; k < count; ++k) {
        double a, b;
        const int code = SurfacePair(ray, points[k].x, points[k].y, mapping, side, true, &a, &b);
        codes[k] = code;
        if (code != kNoPoint && code != INV_BEYOND_LATITUDE)
            out[k] = ReferencePixel(ref, mapping, a, b);
    }
}

int CGeometry::GetPointInv(const CPoint& p, CPoint* out, const int& mapping,
                           const int& side) const
{
    double a, b;
    const int code = InverseSurface(p, mapping, side, false, &a, &b);
    if (code == kNoPoint)
        return kNoPoint;
    if (code == INV_BEYOND_LATITUDE)
        return -1;
    *out = ReferencePixelOf(mapping, a, b);
    return 1;
}

int CGeometry::GetPointInv2(const CPoint& p, CPoint* out, const int& mapping,
                            const int& side) const
{
    double a, b;
    const int code = InverseSurface(p, mapping, side, true, &a, &b);
    if (code == kNoPoint || code == INV_BEYOND_LATITUDE)
        return code;
    *out = ReferencePixelOf(mapping, a, b);
    return code;
}

int CGeometry::GetAnglePoint2(const CPoint& p, CPoint* out, const int& mapping,
                              const int& side) const
{
    double a, b;
    const int code = InverseSurface(p, mapping, side, true, &a, &b);
    if (code == kNoPoint || code == INV_BEYOND_LATITUDE)
        return code;
    out->x = TruncToInt(RADtoDEG(a));
    out->y = TruncToInt(RADtoDEG(b));
    return code;
}

int CGeometry::GetPointInv(const CDoublePoint& p, CDoublePoint* out, const int& mapping) const
{
    if (!m_pdbTransInv)
        return kNoPoint;
    const InverseRayFrame ray = RayFrameOf();
    const Ray r = CastRay(ray, p.x, p.y);
    const Vec3& d = r.d;
    const double f = ray.f;
    double u, v;
    switch (mapping) {
    case MAPPING_PLANE:
        if (!PlanePoint(r, f, &u, &v))
            return kNoPoint;
        break;
    case MAPPING_VCYLINDER: {
        Vec3 q;
        if (!CylinderPoint(r, f, true, &q))
            return kNoPoint;
        const double s = AsinClamped(q.x / f);
        const double theta = d.z >= 0 ? s : (d.x >= 0 ? kPi - s : -kPi - s);
        u = theta / m_dbAnglePitch[0];
        v = q.y;
        break;
    }
    case MAPPING_HCYLINDER: {
        const double n = std::sqrt(d.y * d.y + d.z * d.z);
        if (!(n > 0))
            return kNoPoint;
        const double x = f * d.x / n, y = f * d.y / n, z = f * d.z / n;
        const double s = AsinClamped(y / f);
        u = x;
        v = (z >= 0 ? s : kPi - s) / m_dbAnglePitch[1];
        break;
    }
    case MAPPING_SPHERE: {
        const double n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (!(n > 0))
            return kNoPoint;
        const double x = f * d.x / n, z = f * d.z / n;
        const double phi = std::asin(d.y / n);
        const double s = AsinClamped((x / f) / std::cos(phi));
        u = (z >= 0 ? s : kPi - s) / m_dbAnglePitch[0];
        v = phi / m_dbAnglePitch[1];
        break;
    }
    default:
        return kNoPoint;
    }
    out->x = (m_dbSnrWidth2 / 2 + u) * m_sizeRef.cx / m_dbSnrWidth2;
    out->y = (m_dbSnrHeight2 / 2 + v) * m_sizeRef.cy / m_dbSnrHeight2;
    return 1;
}

int CGeometry::GetPointInv360(const CPoint& p, CPoint* out, const int& side) const
{
    CPoint q;
    if (GetPointInv2(p, &q, MAPPING_VCYLINDER, side) == kNoPoint)
        return kNoPoint;
    const int half = m_sizeDim.cx / 2;
    // In 64 bits: a degenerate geometry can put q at the ends of the int range.
    const long long first = std::max<long long>(INT_MIN, (long long)q.x - half);
    const long long last = std::min<long long>(INT_MAX, (long long)q.x + half - 1);
    bool found = false;
    long long bestError = 0;
    int bestX = 0;
    for (long long x = first; x <= last; ++x) {
        CPoint r;
        if (GetPoint(CPoint(int(x), 0), &r, MAPPING_VCYLINDER) == kNoPoint)
            continue;
        const long long error = std::llabs((long long)r.x - half);
        if (!found || error < bestError) {
            found = true;
            bestError = error;
            bestX = int(x);
        }
    }
    if (found)
        *out = CPoint(bestX, 0);
    return 1;
}

int CGeometry::GetLineParam(const CPoint& p1, const CPoint& p2, double* slope,
                            double* intercept, const int& units) const
{
    double x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y;
    if (units == 1) {
        GetConvSnrPoint(p1, &x1, &y1);
        GetConvSnrPoint(p2, &x2, &y2);
    }
    if (p1.x == p2.x) {
        *slope = 0;
        *intercept = x1;
        return -1;
    }
    if (p1.y == p2.y) {
        *slope = 0;
        *intercept = y1;
        return -2;
    }
    *slope = (y2 - y1) / (x2 - x1);
    *intercept = y1 - *slope * x1;
    return 0;
}

CPoint CGeometry::GetCrossPoint(tagPOINT* pts) const
{
    const int pixels = 0;
    double m1, b1, m2, b2;
    const int r1 = GetLineParam(pts[0], pts[1], &m1, &b1, pixels);
    const int r2 = GetLineParam(pts[2], pts[3], &m2, &b2, pixels);
    // Parallel lines never cross; the first line's first point stands in for the
    // crossing rather than a division by zero.
    if ((r1 == r2 && r1 != 0) || (r1 == 0 && r2 == 0 && m1 == m2))
        return CPoint(pts[0]);
    double x, y;
    if (r1 == -2) {
        x = r2 == -1 ? b2 : (b1 - b2) / m2;
        y = b1;
    } else if (r2 == -1) {
        x = b2;
        y = b2 * m1 + b1;
    } else if (r1 == -1) {
        x = b1;
        y = r2 == -2 ? b2 : b1 * m2 + b2;
    } else if (r2 == -2) {
        x = (b2 - b1) / m1;
        y = b2;
    } else {
        x = (b2 - b1) / (m1 - m2);
        y = b1 + m1 * x;
    }
    return CPoint(TruncToInt(x), TruncToInt(y));
}
