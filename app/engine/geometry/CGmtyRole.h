// CGmtyRole: the geometry of an image that differs from its neighbour only by a camera
// rotation about its centre: alpha about x (tilt), beta about y (pan), gamma about the
// viewing axis (roll). The angles are also the first three entries of the base's
// parameter vector, whose last three stay the shifts; the setters write both. The
// transform's inverse is its transpose, also for the first-order matrix the fit leaves.
#pragma once

#include "geometry/CGeometry.h"

class CGmtyRole : public CGeometry {
public:
    CGmtyRole();
    CGmtyRole(const CSize& size, const double* focal);
    CGmtyRole(const CGmtyRole&) = delete;
    CGmtyRole& operator=(const CGmtyRole&) = delete;
    ~CGmtyRole() override;

    bool SetTransformInv() override;
    bool SetParamAt(const int& i, const double& v) override;
    // p must hold six values: three angles, three shifts.
    bool SetParam(const double* p) override;
    bool SetTransform(const double* t) override;
    bool InitParam() override;

    using CGeometry::GetPoint;
    // A pixel of the neighbour's frame into this image, for the plane (3) and the
    // vertical cylinder (1). 0, writing nothing, for another mapping or a point that
    // the rotation sends to infinity.
    int GetPoint(const CPoint& p, CPoint* out, const int& mapping) const override;
    int GetRect(const CRect& r, CRect* out, const int& mapping) const override;

    // Refines the angles named in index ({k, i1..ik}, angles 0..2; null: all three).
    int EstParam(const CTwoPointList& list, int* index) override;
    bool EstParamFixRole(const CTwoPointList& list, const double& roll) override;
    bool EstParamFixMag(const CTwoPointList& list, const double& mag) override;
    bool EstParamFixMagRole(const CTwoPointList& list, const double& mag,
                            const double& roll) override;
    // Residual of the pairs under the first-order rotation of angles p (null: the
    // current angles).
    double CalcDiff(const CTwoPointList& list, const double* p) const override;

    // Linearised least-squares fit of the listed angles into out[index]; the others are
    // not written.
    bool CalcRoleParam(const CTwoPointList& list, double* out, int* index) const;

    // alpha, beta, gamma; null only when an allocation failed.
    const double* GetRole() const { return m_pdbRole; }

protected:
    double* m_pdbRole = nullptr;
};
