// CVcyldrDib: the panorama drawn onto a cylinder with a vertical axis, angle across and
// straight height. Each image blends into the previous image of its row across its
// left limit and fades its one colour table out towards its right limit.
#pragma once

#include "renderers/CRenderDib.h"
#include "renderers/CylinderTerms.h"
#include "renderers/InteriorRow.h"

#include <vector>

class SeamLowBand;
class SeamPlan;
struct SeamStrip;

class CVcyldrDib : public CRenderDib {
public:
    CVcyldrDib() = default;
    ~CVcyldrDib() override = default;

    // The runs go along rows; half comes from the source width.
    struct Run : CylinderRun {
        double c10, c12;  // camera-matrix terms of the height
        // Per column of R, the projection's products that do not depend on the row;
        // null: computed per pixel.
        const double* columnTerms;
        const TableValues* values;  // the colour table's
    };

    int CoverOf(CDib& source, const DibPick* pick, CGeometry* geometry, const int& mapping,
                const int& side, tagPOINT* boundary, const int& columns, const int& rows,
                const CPoint& cell, const CSize& frameSize, const CRect* clip,
                const unsigned short& direction, const CRect& panorama, int limit,
                int narrowing, LineCover* cover) override;

private:
    int Render(const RenderArgs& a) override;

    // Render's drawing, or with a cover request the cover found instead.
    int Draw(CDib& source, CGeometry* geometry, unsigned char** colorTables,
             const int& mapping, const int& side, tagPOINT* boundary, const int& columns,
             const int& rows, const CPoint& cell, const CRect* clip,
             const signed char& colorCorrect, const unsigned short& direction,
             const CSize* frameSize, const DibPick* pick, const CoverRequest* coverRequest);
    class RowStarts;

    // What the draw would overwrite on each row of R, up to the request's limit, into
    // the request's cover.
    void FindCover(const Run& run, const RowStarts& starts, const std::vector<int>& nearLimits,
                   int band, const CoverRequest& request) const;
    // With the rows' near limits for the wide band, whether the seam is planned rather
    // than drawn the usual way; a planned one widens the band and takes the wide limits.
    void ChooseSeam(Run& run, std::vector<int> wide, int wideBand, int* band,
                    std::vector<int>* nearLimits, SeamPlan* plan, SeamLowBand* lowBand);
    // Where the seam of each row of R lies and how wide it fades, from how the photo
    // and the panorama's earlier pixels agree around the rows' near limits; where any row
    // leaves the usual fade, also how the two differ on average (into lowBand).
    SeamPlan PlanSeam(const Run& run, const std::vector<int>& nearLimits, int band,
                      SeamLowBand* lowBand) const;
    // Whether the photo and the earlier pixels surely agree over every row's usual fade
    // across nearLimits; the earlier pixels of a row reach up to earlierEnds.
    bool UsualFadeAgrees(const Run& run, const std::vector<int>& nearLimits,
                         const std::vector<int>& earlierEnds) const;
    // The grey levels (and with `colour` the colours) of the earlier pixels (up to a row's
    // earlierEnds) and of the photo, `before` pixels before each row's near limit to
    // `after` past it.
    void GatherStrip(const Run& run, const std::vector<int>& nearLimits, int before, int after,
                     const std::vector<int>& earlierEnds, bool colour, SeamStrip* strip) const;
    // Seam run along row start.y while x < end.cx, fading over half width `half` across
    // nearLimit; returns the pixel where it stopped (the first that maps outside the
    // source, or end).
    CPoint MergeSeamless(const Run& run, const CSize& end, const CPoint& start, int nearLimit,
                         int half) const;
    // The first pixel of row y in from .. to - 1 whose run position lies outside the
    // source; `to` when none does.
    int FirstOutside(const Run& run, int y, int from, int to) const;
    // Interior run from start to end.cx; returns the pixel one past it.
    CPoint MergeInternal(const Run& run, const CSize& end, const CPoint& start,
                         int nearLimit, int farLimit) const;
};
