// CTmpltMatch: what the three template matchers share. A matcher lays a grid of small
// templates over one processing image, keeps those with enough structure, and looks
// for each inside a bounded window of the other image by (not mean-corrected)
// normalised cross-correlation; every accepted match becomes a point pair.
//
// Templates: tw x th from m_sizeTmplt; the correlation and the feature tests work on
// the window of columns x - hw .. x + hw and rows y - hh .. y + hh around a centre,
// hw = (tw - 1) / 2 and hh = (th - 1) / 2.
#pragma once

#include <cstdint>
#include <vector>

#include "port/PointTypes.h"

class CGeometry;
class CProcImage;
class CTwoPointList;

class CTmpltMatch {
public:
    CTmpltMatch();
    CTmpltMatch(CProcImage* first, CProcImage* second, const CSize& templateSize,
                const int& pairDir, const CSize& shift);
    virtual ~CTmpltMatch();

    CTmpltMatch(const CTmpltMatch&) = delete;
    CTmpltMatch& operator=(const CTmpltMatch&) = delete;

    // Appends the pairs found (never clears the list), sets the list's m_sizeStep to
    // the grid step and returns 1, whatever happened.
    virtual int GetMatchList(CGeometry* geometry, CTwoPointList* list) = 0;
    // The coarse grid step, from m_rectCut and the pair direction.
    virtual void SetTmpltShift();
    // Variance test: true when the window's variance exceeds 10.
    virtual bool CheckFeatureInTmplt(CProcImage* image, const CPoint& centre) const;
    // Gradient test: true when the window's largest gradient exceeds FEATURE; then
    // `centroid` (if given) receives the gradient-weighted centre of the window.
    virtual bool CheckFeatureInTmplt2(CProcImage* image, const CPoint& centre,
                                      CPoint* centroid) const;
    // Sets m_rectSrch for the template taken at a grid point; the geometry is unused.
    virtual void SetRectSrchTmplt(const CPoint& gridPoint, CGeometry* geometry) = 0;

    int HalfWidth() const { return (m_sizeTmplt.cx - 1) / 2; }
    int HalfHeight() const { return (m_sizeTmplt.cy - 1) / 2; }

    int m_nPairDir;              // 0 side by side, 1 one above the other
    CProcImage* m_pImgFst;       // not owned
    CProcImage* m_pImgSnd;       // not owned
    CSize m_sizeTmplt;
    CSize m_sizeTmpltShift;      // grid step
    CRect m_rectCut;             // template centres, all bounds inclusive
    CRect m_rectSrch;            // candidate centres of one search, all bounds inclusive
    CSize m_sizeShift;           // p in the first image expected near p - shift in the second

protected:
    // When a correlation peak is accepted: a best dissimilarity (0..10000) above
    // maxPeak is weak; a runner-up closer than diffPeak, more than one pixel away in
    // both x and y, makes the peak ambiguous.
    struct PeakRule {
        double diffPeak;
        double maxPeak;
    };

    // The correlation peak search over m_rectSrch shared by every matcher: the
    // template window of `tmpltImage` around `centre` against every candidate window
    // of `srchImage` (pixel coordinates of each image). Writes the best position and
    // its score (0..100) and tells whether the rule accepts it; false, writing
    // nothing, when there is no candidate or the template leaves its image. When
    // `fraction` is given it receives the peak's offset below a whole pixel, x then y
    // (see PeakFraction).
    bool SearchPeak(CProcImage* tmpltImage, CProcImage* srchImage, const CPoint& centre,
                    CPoint* peak, int* score, const PeakRule& rule,
                    double* fraction = nullptr) const;
    // The same over the candidate centres `search` in place of m_rectSrch.
    bool SearchPeakIn(CProcImage* tmpltImage, CProcImage* srchImage, const CRect& search,
                      const CPoint& centre, CPoint* peak, int* score, const PeakRule& rule,
                      double* fraction) const;

    // One template's search, noted while the grid is walked and run with the others
    // afterwards, so that the searches of a pair share the engine's threads.
    struct PendingSearch {
        CPoint centre;       // template centre in the template image
        CRect search;        // candidate centres in the search image
        CPoint gridPoint;    // the grid point the template was taken at
        bool accepted = false;
        CPoint peak;
        int score = 0;
        double fraction[2] = {0, 0};
    };
    // Runs every search as SearchPeakIn would, each on one of the engine's threads; the
    // results are those of running them one after another. fractions asks for the
    // peaks' offsets below a pixel.
    void RunSearches(CProcImage* tmpltImage, CProcImage* srchImage,
                     std::vector<PendingSearch>& searches, const PeakRule& rule,
                     bool fractions) const;

    // The peak's offset below a whole pixel along x and y, from the template buffer of
    // SearchPeak and its energy.
    void PeakFraction(const unsigned char* T, uint32_t eT, CProcImage& srch,
                      const CPoint& peak, double* fraction) const;

    // The end of every GetMatchList: the list learns the grid step; the result is 1.
    int FinishMatchList(CTwoPointList* list) const;
};
