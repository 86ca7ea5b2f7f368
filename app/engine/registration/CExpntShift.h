// CExpntShift: the initial alignment search for parallel shots and for scans of a flat
// original, whose neighbours differ by a shift and perhaps a small change of scale.
// The coarse stage searches a magnification instead of a roll, and every geometry it
// builds is a plane similarity converted into the pair's geometry.
#pragma once

#include "registration/CExpntManager.h"

class CAnalysis;

class CExpntShift : public CExpntManager {
public:
    CExpntShift();
    CExpntShift(CDib* first, CDib* second, const int& pairDir, CSize* size,
                const double* focal, const unsigned short& mode,
                const unsigned short& shootingMode);
    // For GetNoCoPointsParam alone.
    CExpntShift(const double* focal, const unsigned short& pairDir,
                const unsigned short& shootingMode);
    ~CExpntShift() override;

    int GetExpntList(CGeometry* geometry, CTwoPointList* list,
                     QLPROC_PREVIEW_CALLBACK progress, const unsigned short& start,
                     const unsigned short& span, const double* transform) override;
    int GetExpntCoarse(CGeometry* geometry, CTwoPointList* list) override;
    int GetExpntFine(CGeometry* geometry, CTwoPointList* list) override;
    void GetNoCoPointsParam(CGmtyAffine& affine, CGeometry* geometry,
                            CTwoPointList* list) override;

    // Scores one trial magnification step in percent. Automatic matching returns the
    // voted step (10000 when the callback cancelled), a joint returns the step itself.
    int ResultMagniTemp(const int& magnification, int* score, int* clusters,
                        CTwoPointList* list);

    CSize* m_pSize;
    const double* m_pdbFocal;
    unsigned short m_wShootingMode;  // 1 parallel shots, 2 scan

private:
    bool IsScan() const { return m_wShootingMode == 2; }
    // The usual set-up of a similarity for an image: for scans the four-size set-up
    // (size, base, ref, origin 4), otherwise the one-size set-up without a focal length.
    void SetUpFor(CGeometry& g, const CSize& size, const CSize& base, const CSize& ref) const;
    CSize CoarseSizeFst() const;
    CSize CoarseSizeSnd() const;
    // The explicit search of a joint with parallel shots: the magnification code, with
    // the list of its trial (unchanged when no trial qualified).
    int SearchJointMagnification(CTwoPointList* list);
    // The automatic vote over the scored pairs; the list becomes the consistent ones.
    int VoteMagnification(CTwoPointList* list, CAnalysis& analysis,
                          const CTwoPointList& dominant);
    void SetJointGeometry(CGeometry* geometry, CGmtyAffine& affine, CTwoPointList* list);
    void SetJointShift(CGeometry* geometry, CGmtyAffine& affine, CTwoPointList* list);
};
