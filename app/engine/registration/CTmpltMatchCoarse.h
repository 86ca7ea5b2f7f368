// CTmpltMatchCoarse: the coarse matching shared by the matcher that takes templates
// from the first image (CTmpltMatchFstBase) and the one that takes them from the
// second (CTmpltMatchSndBase). One trial geometry is applied to the template image,
// templates are taken in a strip along the seam and searched over a wide range of the
// other image. The two matchers differ only in the CoarseSide table they hand over.
#pragma once

#include "registration/CTmpltMatch.h"

// The differences between matching from the first and from the second image.
struct CoarseSide {
    bool templatesFromFirst;  // template image m_pImgFst (else m_pImgSnd)
    bool stripAtFarSide;      // the unshifted strip lies at the template image's far
                              // side (right / bottom), scanned from there backwards
    int resampleMargin;       // template-image pixels kept beyond the strip, away from the
                              // image edge the strip lies on
    bool pairThroughGeometry; // pair = (G(peak), G(centre)) instead of (centre, peak)
};

class CTmpltMatchCoarse : public CTmpltMatch {
public:
    CTmpltMatchCoarse(CProcImage* first, CProcImage* second, const CSize& templateSize,
                      const int& pairDir, const CSize& shift);

    int GetMatchList(CGeometry* geometry, CTwoPointList* list) override;
    void SetRectSrchTmplt(const CPoint& gridPoint, CGeometry* geometry) override;

    void SetRectCutTmplt();
    // 1, or 0 (nothing appended) when the resampled template image cannot be built.
    int GetMatchListHor(CGeometry* geometry, CTwoPointList* list);
    int GetMatchListVer(CGeometry* geometry, CTwoPointList* list);
    // The peak search with the tunable rule (DIFF_PEAK, MAX_PEAK).
    bool GetPointPeakTmplt2(CProcImage* tmpltImage, CProcImage* srchImage,
                            const CPoint& centre, CPoint* peak, int* score) const;

protected:
    virtual const CoarseSide& Side() const = 0;

private:
    // Coarse peaks follow the tunables as they are when the search runs.
    static PeakRule TunedPeak();
    CProcImage* TemplateImage() const;
    CProcImage* SearchImage() const;
    int MatchStrip(CGeometry* geometry, CTwoPointList* list);
};
