// CTmpltMatchFine: refines a pair whose geometry the coarse stage has estimated. The
// second image is resampled through the geometry into the first image's frame, a
// grid of templates is laid over the overlap, and each is searched in the first image
// within +-m_sizeSrchRange of where the geometry puts it. A pair is (matched position,
// grid position), both in first-image pixels: what the geometry still gets wrong.
#pragma once

#include "registration/CTmpltMatch.h"

class CTmpltMatchFine : public CTmpltMatch {
public:
    // A range of (0, 0) means the default +-10 pixels.
    CTmpltMatchFine(CProcImage* first, CProcImage* second, const CSize& templateSize,
                    const int& pairDir, const CSize& range);

    int GetMatchList(CGeometry* geometry, CTwoPointList* list) override;
    void SetTmpltShift() override;
    void SetRectSrchTmplt(const CPoint& gridPoint, CGeometry* geometry) override;

    // Template centres inside the overlap of two first-frame rectangles; an overlap
    // narrower than one template is widened toward the first image.
    void SetRectCutTmplt(const CRect& firstRect, const CRect& overlapRect);
    // 1, or 0 (nothing appended) when the resampled image cannot be built.
    int GetMatchListHor(CGeometry* geometry, CTwoPointList* list);
    int GetMatchListVer(CGeometry* geometry, CTwoPointList* list);
    // `fraction`, when given, receives the peak's offset below a whole pixel, x then y.
    bool GetPointPeakTmplt2(CProcImage* tmpltImage, CProcImage* srchImage,
                            const CPoint& centre, CPoint* peak, int* score,
                            double* fraction = nullptr) const;

    CSize m_sizeSrchRange;

private:
    // Fine peaks: no ambiguity test to speak of, and only a very weak best refused.
    static constexpr PeakRule kFinePeak{1.0, 500.0};

    int MatchOverlap(CGeometry* geometry, CTwoPointList* list, const CRect& overlapInSecond);
};
