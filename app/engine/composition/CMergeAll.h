// CMergeAll: the composer. It lays out the images of a stitch in panorama coordinates,
// bends each image at its seams and has the renderer DIB draw it, at preview size from
// the reduced DIBs or at the user's size from the original files. It lives for one
// render pass and borrows everything (records, renderer, focal length, parameters)
// except its table of placement quads.
//
// Placement quads are four points: left-top, left-bottom, right-bottom, right-top
// (QLDEF_LEFTTOP..QLDEF_RIGHTTOP). The table has n_h x n_v slots, one more with
// QLDEF_360, where slot r x n_h of each row is the ring-closing copy of the row's last
// image and column c sits at slot r x n_h + c + 1.
//
// The render passes report the panorama (its quads, crop, cut positions and full
// size) into the stitch state they are given; without one, into a state of their own.
#pragma once

#include "qlproc.h"
#include "port/CObject.h"
#include "port/PointTypes.h"
#include "records/StitchState.h"

class CDib;
class CGeometry;
class DibView;
struct DibPick;
class CObList;
class CParamBox;
class CTwoPointList;
class OutlineMemo;
class PreviewMemo;

// Grid quantities of a pass over images 0..last in row-major order.
struct MergePassShape {
    int columns;       // columns laid out so far
    int middleColumn;  // columns div 2
    int lastRow;
    int middleRow;     // lastRow div 2
};

class CMergeAll : public CObject {
public:
    CMergeAll();
    CMergeAll(CParamBox** records, CDib* renderer, const unsigned long& horNoOfImg,
              const unsigned long& verNoOfImg, const unsigned short& shootingMode,
              const unsigned short& mapping, const unsigned short& mergeDir,
              const double* focalLength, const signed char& adjust, const CSize& sizeRef,
              StitchState* state = nullptr);
    ~CMergeAll() override;

    CMergeAll(const CMergeAll&) = delete;
    CMergeAll& operator=(const CMergeAll&) = delete;

    // Quad table. Copies quads 0..last (0..last + 1 with QLDEF_360) from src to dst,
    // giving each null dst slot a new quad first; every src slot in range must be set.
    void CopyPtSecImgPlace(tagPOINT** src, tagPOINT** dst, const int& last);
    void EmptyPtSecImgPlace();

    // Render passes: 0 done, 5 out of memory (or an unreadable original), 7 cancelled,
    // 12 layout rejected (preview passes); the full-size pass also returns any other
    // non-zero renderer result.
    int GetMergeAllImg(const int& last, const CSize& orgSize, QLPROC_PREVIEW_CALLBACK callback,
                       const unsigned short& start, const unsigned short& span,
                       const double* params);
    int ChangeMergeAllImg(const int& last, const CSize& orgSize, signed char* outFlag,
                          QLPROC_PROGRESS_CALLBACK callback, const unsigned short& start,
                          const unsigned short& span, const double* params);
    int GetMergeStoreImg(const CRect& crop, CSize size, const CSize& orgSize,
                         const CRect& prevRect, CSize* angles, const double* params,
                         QLPROC_PROGRESS_CALLBACK callback);
    // Brightness re-render: draws nothing and returns 0.
    int GetAdjustBrightnessImg(const int& last, const CSize& orgSize, const CRect& place,
                               const CRect& viewAngle, QLPROC_PROGRESS_CALLBACK callback,
                               const unsigned short& start, const unsigned short& span,
                               const signed char& adjust);

    // Layout pass: 1 accepted, -1 rejected.
    int SetMergeAllParam(const int& last, const CSize& orgSize, int* leftCut, int* rightCut);

    // Crop, seams, wide-view limit and outlines.
    void SetCropRect(CPoint* quad, const int& c, const int& r);
    void SetBoundaryPoint(CPoint* quad, const int& c, const int& r, const CPoint& origin);
    void Get4AnglePoint(CPoint* points, CGeometry* geometry, const int& mode, const int& side);
    bool SetWideViewRect(const CSize& orgSize, const int& last);
    int SetWideViewRectHor(const CSize& orgSize, const int& last);
    int SetWideViewRectVer(const CSize& orgSize, const int& last);
    void SetWideViewRange(const CSize& orgSize, const unsigned short& direction,
                          const int& limit);
    void SetOutLineHor(CGeometry* geometry, CPoint* quad, tagPOINT* boundary,
                       const CSize& orgSize, const unsigned short& corner, const int& mode,
                       const int& side);
    void SetOutLineVer(CGeometry* geometry, CPoint* quad, tagPOINT* boundary,
                       const CSize& orgSize, const unsigned short& corner, const int& mode,
                       const int& side);

    // Seam warp: 1 when the output holds the image (warped or copied), 0 when the
    // output image cannot be created.
    signed char GetWarpImg(CDib* source, CParamBox* record, const int& percent, CDib* output,
                           const CSize& size, const unsigned short& selector);
    // GetWarpImg made in the image itself, for a pass with no further use for the image
    // unbent; with a pick, of the image that CDib::Create(image, size) would make, the
    // bent pixels written where the pick reads them, which takes a pick that names no
    // pixel twice (PickRepeats): a pixel read for two would be bent for both, the second
    // time from the first one's result. 1 when the image is bent, -1 when it
    // is left as it was (nothing to bend, or a bend that cannot be made), 0 when memory
    // runs out.
    int BendInPlace(CDib* image, const DibPick* pick, CParamBox* record, const int& percent,
                    const CSize& size, const unsigned short& selector);
    int MakeWarpImgBound(CDib* source, CObList* points, CGeometry* geometry, int seam,
                         int band, int direction, CDib* output, unsigned short fallback);
    int MakeWarpImgBound_H(CDib* source, CObList* points, CGeometry* geometry, int seam,
                           int band, CDib* output);
    int MakeWarpImgBound_V(CDib* source, CObList* points, CGeometry* geometry, int seam,
                           int band, CDib* output);
    static int warpX_mesh_partial(unsigned long source, unsigned long output, double* sx,
                                  double* sy, double* dx, double* dy, int height, int width,
                                  int rows, int cols);
    static int warpY_mesh_partial(unsigned long source, unsigned long output, double* sx,
                                  double* sy, double* dx, double* dy, int height, int width,
                                  int rows, int cols);
    // The same passes reading the source through a view.
    static int warpX_mesh_partial(const DibView& source, unsigned long output, double* sx,
                                  double* sy, double* dx, double* dy, int height, int width,
                                  int rows, int cols);
    static int warpY_mesh_partial(const DibView& source, unsigned long output, double* sx,
                                  double* sy, double* dx, double* dy, int height, int width,
                                  int rows, int cols);
    // The passes made in the image the view sees: only the band changes. 1 bent, 0 not
    // (the image is as it was), -1 out of memory.
    static int warpX_mesh_inplace(const DibView& image, double* sx, double* sy, double* dx,
                                  double* dy, int height, int width, int rows, int cols);
    static int warpY_mesh_inplace(const DibView& image, double* sx, double* sy, double* dx,
                                  double* dy, int height, int width, int rows, int cols);
    static int catmullRom(double* x1, double* y1, int n, double* x2, double* y2, int m);
    static void resample_partial(unsigned char* src, int start, int end, int step, double* F,
                                 unsigned char* out, long size);

    // Warp control points: 1 made and smoothed, -1 too few measured samples.
    int MakeWarpPoint(CTwoPointList* pairs, CObList* out, CGeometry* geometry,
                      const unsigned short& direction, const int& seam);
    int CorrectWarpList(CObList* list, CGeometry* geometry, const int& direction,
                        const CSize& step);
    static void EmptyWarpPointList(CObList* list);

    // Derived quantities shared by the layout and render passes.
    MergePassShape GetPassShape(const int& last) const;
    // 3 for shifted or scanned shots; else 1 (HDIR, 360), 2 (VDIR), 0 (2DIM).
    int GetAngleMode() const;
    // Side argument of the inverse mappings, keyed on the mapping; the ring-closing
    // copy passes c = -1.
    int GetSide(const int& c, const int& r, const MergePassShape& shape) const;
    // The same rule keyed on the angle mode.
    int GetAngleSide(const int& c, const int& r, const MergePassShape& shape) const;
    // Table slot of the quad of column c, row r (c = -1: the ring-closing copy).
    int QuadSlot(const int& c, const int& r) const;
    // Number of slots of the quad table.
    int QuadCount() const;
    CPoint* Quad(const int& slot) const;
    // The stitch state the passes report into.
    StitchState& State() { return m_pState ? *m_pState : m_ownState; }

    int m_nHorNoOfImg;
    int m_nVerNoOfImg;
    unsigned short m_wShootingMode;
    unsigned short m_wMapping;
    unsigned short m_wMergeDir;
    CDib* m_pMergeDib;
    CParamBox** m_ppParamBox;
    const double* m_pdbFocalLength;
    const double* m_pdbWholeParam;
    signed char m_chAdjust;
    CSize m_sizeRef;
    CRect m_rectWhole;
    CRect m_rectViewAngle;
    CRect m_rectOrg;
    CRect m_rectCrop;
    CRect m_rectAngleCrop;
    tagPOINT** m_ppPtSecImgPlace;
    StitchState* m_pState = nullptr;
    // The stitch's kept preview, for the merge steps' previews; none by default.
    PreviewMemo* m_pPreviewMemo = nullptr;
    // The stitch's outline boxes, kept from one layout to the next; without them each
    // layout maps every outline.
    OutlineMemo* m_pOutlineMemo = nullptr;

private:
    StitchState m_ownState;
};
