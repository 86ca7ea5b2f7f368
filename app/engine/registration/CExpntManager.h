// CExpntManager: the initial alignment search of an image pair. It works on reduced grey
// copies of both images: a coarse stage finds rough pairs without knowing the
// displacement and fits a starting geometry to them, a fine stage matches under that
// geometry and keeps the most consistent pairs. CExpntPan (panning shots, searches a
// roll) and CExpntShift (parallel and scan shots, searches a magnification) fill in the
// stages.
//
// One object serves one registration: construct, call GetExpntList (or
// GetNoCoPointsParam) once, delete.
#pragma once

#include <vector>

#include "dib/PreviewCallback.h"
#include "port/CObject.h"
#include "port/PointTypes.h"
#include "registration/ConsistentCluster.h"
#include "registration/SearchReport.h"

class CAnalysis;
class CDib;
class CGeometry;
class CGmtyAffine;
class CProcImage;
class CTmpltMatchFine;
class CTmpltMatchFstBase;
class CTmpltMatchSndBase;
class CTwoPointList;

class CExpntManager : public CObject {
public:
    CExpntManager();
    CExpntManager(CDib* first, CDib* second, const int& pairDir, const CSize& size,
                  const unsigned short& mode);
    ~CExpntManager() override;

    CExpntManager(const CExpntManager&) = delete;
    CExpntManager& operator=(const CExpntManager&) = delete;

    // Results are engine codes: 0 matched, 1 no coarse pairs (shift geometry), 5 out of
    // memory, 7 cancelled by the callback. The last argument is not read.
    virtual int GetExpntList(CGeometry* geometry, CTwoPointList* list,
                             QLPROC_PREVIEW_CALLBACK progress, const unsigned short& start,
                             const unsigned short& span, const double* transform) = 0;
    virtual int GetExpntCoarse(CGeometry* geometry, CTwoPointList* list) = 0;
    virtual int GetExpntFine(CGeometry* geometry, CTwoPointList* list) = 0;
    // The plain shift used when no pairs are known (or the registration refused them).
    virtual void GetNoCoPointsParam(CGmtyAffine& affine, CGeometry* geometry,
                                    CTwoPointList* list) = 0;

    // Keeps a copy of the list last clustered (made when missing).
    void SetHistList(CTwoPointList* list);
    void EmptyMatchList();
    // Frees the lists and both processing images.
    void EmptyAll();

    unsigned short m_wMode;     // QLDEF_AUTO, or the joint kind 1, 2, 3 of a correction
    unsigned short m_wPairDir;  // 0 side by side, 1 one above the other
    CSize m_sizeShift;          // expected displacement in coarse pixels, (0, 0) if none
    CDib* m_pDibFst;            // not owned
    CDib* m_pDibSnd;            // not owned
    CSize m_sizeImage;          // the size handed to the constructor
    CProcImage* m_pProcFst;     // owned, the current stage's reduced copies
    CProcImage* m_pProcSnd;
    CTmpltMatchFstBase* m_pMatchFst;  // coarse stage only
    CTmpltMatchSndBase* m_pMatchSnd;
    CTmpltMatchFine* m_pMatchFine;    // fine stage only
    CTwoPointList* m_pMatchList;      // owned
    CTwoPointList* m_pHistList;       // owned
    QLPROC_PREVIEW_CALLBACK m_pfnProgress;
    unsigned short m_wProgressStart;
    unsigned short m_wProgressSpan;
    tagRECT m_rectProgressCrop = {0, 0, 0, 0};

    // The crop rectangle the panning search passes its progress callback: the current
    // panorama's, which the stitch hands down.
    void SetProgressCrop(const tagRECT& crop) { m_rectProgressCrop = crop; }
    // Progress goes into the log instead of to the callback, every report going on.
    void LogReportsTo(std::vector<SearchReport>* log) { m_pReportLog = log; }

protected:
    // Stores the callback and its range for the stages.
    void BeginSearch(QLPROC_PREVIEW_CALLBACK progress, unsigned short start,
                     unsigned short span);
    // Calls the callback `quarters` fourths into the range, with the progress crop or
    // an empty one (no callback means go on); false asks to stop.
    bool ReportAt(int quarters, bool withCrop) const;
    // The end of every mode once the initial geometry is known: the progress call half
    // way (7 when it stops the search), then the fine stage on the emptied working
    // list, whose pairs become the caller's on success.
    int FinishWithFine(CGeometry* geometry, CTwoPointList* list, CTwoPointList* work,
                       bool withCrop);
    // What both coarse scorings do with a candidate's pairs: rebuilds the clusters of
    // analysis (polar, over list), copies the list reduced to the dominant cluster
    // into dominant, and returns how many clustered pairs point the dominant way.
    int ReduceToDominant(CTwoPointList* list, CAnalysis& analysis, CTwoPointList* dominant);
    // Both processing images of a stage with reduction factor s: the first at fstSize,
    // the second at its own size divided by s, each at most its own DIB's size. On
    // failure both are released and false is returned.
    bool MakeProcImages(const CSize& fstSize, double s);
    void ReleaseProcImages();
    void DeleteCoarseMatchers();
    // A size divided by the stage's factor s, truncated, and never above limit (the
    // image's own size), so that no reduction asks an image for more than it has.
    static CSize ReduceSize(const CSize& size, double s, const CSize& limit);
    static CSize DibSize(CDib* dib);

    // The fine stage both searches share, once the geometry is dimensioned for the fine
    // size: both images made as by MakeProcImages, fine matching under the geometry,
    // and the cluster whose fit (made by fit) explains the most pairs replaces the list.
    int MatchFine(CGeometry* geometry, CTwoPointList* list, const CSize& fstSize, double s,
                  const ClusterFit& fit);
    // An empty list that will replace list: it knows list's image sizes and step.
    static void PrepareWorkList(const CTwoPointList& list, CTwoPointList* work);
    // For a user's joint: four pairs on the corners of the overlap of the first image
    // with the second carried back through the geometry.
    static void AppendOverlapCorners(CGeometry* geometry, CTwoPointList* list,
                                     const CSize& fstSize, const CSize& sndSize);

private:
    std::vector<SearchReport>* m_pReportLog = nullptr;
};
