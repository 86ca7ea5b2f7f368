// CGeometry: how one image sits in the panorama. Image, base and reference sizes, a
// shared focal length in units of the base diagonal, six motion parameters (rotations
// about x, y, z in radians; translations along x, y, z), the 3x3 transform built from
// them or estimated directly, its inverse, and the camera matrix of the projection.
//
// Every use of a virtual operation by another member goes through the virtual call, so
// the similarity (CGmtyAffine) and roll (CGmtyRole) subclasses take effect; only the
// constructors call the CGeometry versions.
#pragma once

#include <vector>

#include "geometry/CDoublePoint.h"
#include "port/CObject.h"
#include "port/PointTypes.h"

class CMatrix;
class CRgn;
class CTwoPointList;

// What the inverse mappings gather of a geometry: the ray and the reference frames.
struct InverseRayFrame;
struct InverseReferenceFrame;

class CGeometry : public CObject {
public:
    CGeometry();
    CGeometry(const CSize& size, const double* focal);
    CGeometry(const CSize& dim, const CSize& base, const CSize& ref,
              const unsigned short& originType);
    CGeometry(const CGeometry& g);
    CGeometry& operator=(const CGeometry& g);
    ~CGeometry() override;

    // Set-up, focal length and sizes.
    virtual bool SetFocal(const double* focal);
    virtual bool SetDimensions(const CSize& size, const double* focal);
    virtual bool SetDimensions(const CSize& dim, const CSize& base, const CSize& ref,
                               const unsigned short& originType);
    virtual double* GetParam() const;
    virtual double GetSnrFocal() const;
    virtual const double* GetFocal() const;
    virtual double* GetTransform() const;
    virtual double* GetTransformInv() const;
    virtual void GetSnrSize(double* w, double* h) const;
    virtual void GetSnrSize2(double* w, double* h) const;
    virtual void GetAnglePitch(double* px, double* py);
    virtual void GetSnrK2(double* kx, double* ky) const;
    virtual void GetSnrC2(double* cx, double* cy) const;
    virtual CSize GetDimensions() const;
    virtual CSize GetBaseSize() const;
    virtual unsigned short GetOriginType() const;
    virtual CSize GetRefSize() const;
    virtual double GetParamAt(const int& i) const;

    // Composition.
    virtual void Multiply(const double* a, const double* b);
    virtual void Multiply(const CGeometry* g1, const CGeometry* g2, const unsigned short& mode);
    virtual void Multiply2(const CGeometry* g1, const CGeometry* g2);

    // Unit conversions.
    virtual CPoint GetResizePoint(const CSize& s, const CPoint& p) const;
    virtual CPoint GetResizePoint2(const CSize& s, const CPoint& p) const;
    // The same without truncation, for points measured below a whole pixel.
    CDoublePoint GetResizePoint2(const CSize& s, const CDoublePoint& p) const;
    virtual void GetConvSnrPoint(const CPoint& p, double* xs, double* ys) const;
    virtual void GetConvImgPoint(const double& xs, const double& ys, CPoint* p) const;
    virtual int GetLineParam(const CPoint& p1, const CPoint& p2, double* slope,
                             double* intercept, const int& units) const;
    virtual CMatrix* GetCamMatrix() const;
    // Whether every value the point mappings read is the same in both, bit for bit: two
    // such geometries map every point alike.
    bool SameMapping(const CGeometry& g) const;
    virtual void GetGakaku(double* hDeg, double* vDeg) const;

    // Parameters and transforms.
    virtual bool SetTransformInv();
    virtual bool SetParamAt(const int& i, const double& v);
    virtual bool SetParam(const double* p);
    virtual bool SetTransform(const double* t);
    virtual bool InitParam();
    virtual bool InitTransform();

    // Point mapping: forward takes reference-frame points to image pixels; the inverse
    // mappings take image pixels to the reference frame.
    virtual int GetPoint(const CPoint& p, CPoint* out, const int& mapping) const;
    virtual int GetPoint(const CDoublePoint& p, CDoublePoint* out, const int& mapping) const;
    virtual int GetRect(const CRect& r, CRect* out, const int& mapping) const;
    virtual int GetPointInv(const CPoint& p, CPoint* out, const int& mapping,
                            const int& side) const;
    virtual int GetPointInv(const CDoublePoint& p, CDoublePoint* out, const int& mapping) const;
    virtual int GetRectInv(const CRect& r, CRect* out, const int& mapping, const int& side) const;
    virtual int GetRegionInv(const CRect& r, CRgn* rgn, const int& mapping,
                             const int& side) const;
    virtual int GetRectInv4(const CRect& r, CPoint* quad) const;
    virtual int GetPointInv2(const CPoint& p, CPoint* out, const int& mapping,
                             const int& side) const;
    // GetPointInv2 of each of count points: codes[k] its result, out[k] its point.
    virtual void GetPointsInv2(const CPoint* points, int count, CPoint* out, int* codes,
                               int mapping, int side) const;
    virtual int GetRectInv2(const CRect& r, CRect* out, const int& mapping,
                            const int& side) const;
    virtual int GetRegionInv2(const CRect& r, CRgn* rgn, const int& mapping,
                              const int& side) const;
    virtual int GetPointInv360(const CPoint& p, CPoint* out, const int& side) const;
    virtual int GetViewAngle(const CRect& r, CRect* out, const int& mapping,
                             const int& side) const;
    virtual int GetAnglePoint2(const CPoint& p, CPoint* out, const int& mapping,
                               const int& side) const;

    // Estimation from point pairs (first points in the first image, second points in
    // the second).
    virtual int EstParam(const CTwoPointList& list, int* index);
    virtual double EstParam2(const CTwoPointList& list, int* index);
    virtual int Est8Param(const CTwoPointList& list, int* index);
    virtual bool EstParamFixRole(const CTwoPointList& list, const double& roll);
    virtual bool EstParamFixMag(const CTwoPointList& list, const double& mag);
    virtual bool EstParamFixMagRole(const CTwoPointList& list, const double& mag,
                                    const double& roll);
    virtual double CalcDiff(const CTwoPointList& list, const double* p) const;
    virtual double CalcDiff2(const CTwoPointList& list, const double* p) const;
    virtual double Calc8Diff(const CTwoPointList& list, const double* h) const;

    bool CalcTransParam(const CTwoPointList& list, double* p, int* index) const;
    bool CalcTransParam2(const CTwoPointList& list, double* p, int* index) const;
    bool Calc8Param(const CTwoPointList& list, double* h, int* index) const;
    CPoint GetCrossPoint(tagPOINT* pts) const;

private:
    // What the point mappings share: the forward pixel, the surface pair (angle or
    // length per mapping) of an image pixel, and the reference pixel of a surface pair.
    bool ForwardPixel(double x, double y, int mapping, double* ox, double* oy) const;
    int InverseSurface(const CPoint& p, int mapping, int side, bool sphereByCos, double* a,
                       double* b) const;
    CPoint ReferencePixelOf(int mapping, double a, double b) const;
    InverseRayFrame RayFrameOf() const;
    InverseReferenceFrame ReferenceFrameOf() const;
    // The outline of r (its corners on a plane, its traced edge on a curved surface) through
    // GetPointInv, without the points that do not map; nothing for other mappings.
    std::vector<CPoint> MappedOutline(const CRect& r, int mapping, int side) const;

protected:
    double m_dbSnrK2[2] = {0, 0};
    double m_dbSnrC2[2] = {0, 0};
    double m_dbSnrWidth2 = 0;
    double m_dbSnrHeight2 = 0;
    CSize m_sizeBase;
    CSize m_sizeRef;
    unsigned short m_wOriginType = 4;
    const double* m_dbFocal = nullptr;
    double m_dbSnrWidth = 0;
    double m_dbSnrHeight = 0;
    double m_dbAnglePitch[2] = {0, 0};
    CSize m_sizeDim;
    double* m_pdbParam = nullptr;
    double* m_pdbTrans = nullptr;
    double* m_pdbTransInv = nullptr;
    CMatrix* m_pCamMatrix = nullptr;
};
