// CGmtyAffine: the geometry of two images that differ by a plane similarity, a roll in
// the image plane, a uniform magnification and a shift. With (u, v) a reference-frame
// point and (X, Y) the image point, both centred and in units of the base diagonal:
//   X = a u + b v + tx,   Y = -b u + a v + ty.
// The fitted similarity converts into the angles and shifts of a camera geometry or a
// roll geometry (AffineTo...).
#pragma once

#include "geometry/CGeometry.h"

class CGmtyAffine : public CGeometry {
public:
    CGmtyAffine();
    explicit CGmtyAffine(const CSize& size);
    // Copies the set-up and the transform of any geometry; the similarity parameters
    // start at (1, 0, 0, 0).
    explicit CGmtyAffine(const CGeometry& g);
    // As from a CGeometry, and the similarity parameters too.
    CGmtyAffine(const CGmtyAffine& g);
    CGmtyAffine& operator=(const CGmtyAffine&) = delete;
    ~CGmtyAffine() override;

    bool SetDimensions(const CSize& size, const double* focal) override;
    bool SetDimensions(const CSize& dim, const CSize& base, const CSize& ref,
                       const unsigned short& originType) override;
    bool SetParamAt(const int& i, const double& v) override;
    bool SetParam(const double* p) override;
    bool SetTransform(const double* t) override;
    bool InitParam() override;

    // The similarity is a plane mapping: the mapping number is not used.
    int GetPoint(const CPoint& p, CPoint* out, const int& mapping) const override;
    int GetPoint(const CDoublePoint& p, CDoublePoint* out, const int& mapping) const override;
    int GetRect(const CRect& r, CRect* out, const int& mapping) const override;
    using CGeometry::GetPointInv;
    // Image pixel to reference-frame pixel; 0, writing nothing, for a similarity of
    // zero magnification, which has no inverse.
    int GetPointInv(const CPoint& p, CPoint* out, const int& mapping) const;

    // Least squares; the index list is not used. 0, changing nothing, when the pairs
    // cannot determine the fit.
    int EstParam(const CTwoPointList& list, int* index) override;
    bool EstParamFixRole(const CTwoPointList& list, const double& roll) override;
    bool EstParamFixMag(const CTwoPointList& list, const double& mag) override;
    bool EstParamFixMagRole(const CTwoPointList& list, const double& mag,
                            const double& roll) override;

    // Conversions into another geometry, through its virtual operations only. False,
    // leaving the target alone, for a similarity of zero magnification.
    bool AffineToTrans(CGeometry* target) const;
    bool AffineToTrans3(CGeometry* target) const;
    bool AffineToTrans4(CGeometry* target, const unsigned short& direction) const;
    bool AffineToRole(CGeometry* target) const;

    // a, b, tx, ty; null before the first InitParam.
    const double* GetAffine() const { return m_pdbAffine; }

protected:
    double* m_pdbAffine = nullptr;

private:
    bool StoreAffine(double a, double b, double tx, double ty);
    double RollAngle() const;
    bool GetCentreInv(CPoint* centre) const;
};
