/*
 * Carries the state and steps that the alignment searches share, while derived classes supply the
 * stages through virtual calls. A search stores its callback and progress range, has reduced
 * copies of both images made for a stage, and scores candidates by their largest displacement
 * cluster. The closing step runs the fine stage on a working list and overwrites the caller's list
 * only when that stage returns 0. The images are borrowed; the reduced copies, lists and matchers
 * are owned and freed here.
 */
#include "registration/CExpntManager.h"

#include <algorithm>

#include "dib/CDib.h"
#include "geometry/CTwoPointList.h"
#include "registration/CAnalysis.h"
#include "registration/CProcImage.h"
#include "registration/CTmpltMatchFine.h"
#include "registration/CTmpltMatchFstBase.h"
#include "registration/CTmpltMatchSndBase.h"
#include "registration/Tunables.h"

CExpntManager::CExpntManager()
    : m_wMode(0), m_wPairDir(0xFFFF), m_pDibFst(nullptr), m_pDibSnd(nullptr),
      m_pProcFst(nullptr), m_pProcSnd(nullptr), m_pMatchFst(nullptr), m_pMatchSnd(nullptr),
      m_pMatchFine(nullptr), m_pMatchList(nullptr), m_pHistList(nullptr),
      m_pfnProgress(nullptr), m_wProgressStart(0), m_wProgressSpan(0)
{
}

CExpntManager::CExpntManager(CDib* first, CDib* second, const int& pairDir,
                             const CSize& size, const unsigned short& mode)
    : CExpntManager()
{
    m_wMode = mode;
    // The cast wraps a direction of -1 to 0xFFFF, the same value the default constructor sets.
    m_wPairDir = static_cast<unsigned short>(pairDir);
    m_pDibFst = first;
    m_pDibSnd = second;
    m_sizeImage = size;
}

CExpntManager::~CExpntManager()
{
    EmptyAll();
    // Whatever a stage left behind.
    DeleteCoarseMatchers();
    delete m_pMatchFine;
    m_pMatchFine = nullptr;
}

void CExpntManager::SetHistList(CTwoPointList* list)
{
    // A null list keeps the earlier copy instead of clearing it.
    if (!list)
        return;
    if (!m_pHistList)
        m_pHistList = new CTwoPointList;
    *m_pHistList = *list;
}

void CExpntManager::EmptyMatchList()
{
    delete m_pMatchList;
    m_pMatchList = nullptr;
}

void CExpntManager::EmptyAll()
{
    EmptyMatchList();
    delete m_pHistList;
    m_pHistList = nullptr;
    ReleaseProcImages();
}

void CExpntManager::BeginSearch(QLPROC_PREVIEW_CALLBACK progress, unsigned short start,
                                unsigned short span)
{
    m_pfnProgress = progress;
    m_wProgressStart = start;
    m_wProgressSpan = span;
}

bool CExpntManager::ReportAt(int quarters, bool withCrop) const
{
    // With a log set the callback is not called and the answer is true, so a logged search is not
    // cancelled here.
    if (m_pReportLog) {
        m_pReportLog->push_back(SearchReport{quarters, withCrop});
        return true;
    }
    return ReportSearchProgress(m_pfnProgress, m_wProgressStart, m_wProgressSpan,
                                SearchReport{quarters, withCrop}, m_rectProgressCrop);
}

bool CExpntManager::MakeProcImages(const CSize& fstSize, double s)
{
    // Each image is reduced from its own size: a smaller second image must not be
    // asked for the first image's pixel count.
    const CSize fstDib = DibSize(m_pDibFst);
    const CSize sndDib = DibSize(m_pDibSnd);
    // Dividing by 1.0 only clamps fstSize to the first DIB; s acts on the second image alone. With
    // s = 4, a 1600 x 1200 second image becomes 400 x 300.
    const CSize fstTarget = ReduceSize(fstSize, 1.0, fstDib);
    const CSize sndTarget = ReduceSize(sndDib, s, sndDib);
    if (!m_pProcFst)
        m_pProcFst = new CProcImage;
    if (!m_pProcSnd)
        m_pProcSnd = new CProcImage;
    if (!m_pProcFst->Create(*m_pDibFst, fstTarget) ||
        !m_pProcSnd->Create(*m_pDibSnd, sndTarget)) {
        // Both copies go even if only one failed, so no stage is left with half a pair.
        ReleaseProcImages();
        return false;
    }
    return true;
}

void CExpntManager::ReleaseProcImages()
{
    delete m_pProcFst;
    delete m_pProcSnd;
    m_pProcFst = nullptr;
    m_pProcSnd = nullptr;
}

void CExpntManager::DeleteCoarseMatchers()
{
    delete m_pMatchFst;
    delete m_pMatchSnd;
    m_pMatchFst = nullptr;
    m_pMatchSnd = nullptr;
}

CSize CExpntManager::ReduceSize(const CSize& size, double s, const CSize& limit)
{
    // The quotient is truncated before the limit applies: 1001 / 4 gives 250, while 1000 / 0.5
    // gives 2000 and is cut back to a limit of 1000. s must not be 0.
    return CSize(std::min(static_cast<int>(size.cx / s), static_cast<int>(limit.cx)),
                 std::min(static_cast<int>(size.cy / s), static_cast<int>(limit.cy)));
}

CSize CExpntManager::DibSize(CDib* dib)
{
    return dib ? dib->GetDimensions() : CSize(0, 0);
}

void CExpntManager::PrepareWorkList(const CTwoPointList& list, CTwoPointList* work)
{
    work->RemoveAll();
    work->m_sizeFst = list.m_sizeFst;
    work->m_sizeSnd = list.m_sizeSnd;
    work->m_sizeStep = list.m_sizeStep;
}

int CExpntManager::FinishWithFine(CGeometry* geometry, CTwoPointList* list,
                                  CTwoPointList* work, bool withCrop)
{
    work->RemoveAll();
    if (!ReportAt(2, withCrop))
        return 7;
    // Matches go into work, so a failure code leaves the caller's pairs as they were.
    const int result = GetExpntFine(geometry, work);
    if (result == 0)
        *list = *work;
    return result;
}

int CExpntManager::ReduceToDominant(CTwoPointList* list, CAnalysis& analysis,
                                    CTwoPointList* dominant)
{
    // The length tolerance of 0 switches that test off: clustered pairs within 2 degrees of the
    // largest cluster's angle count, however far they moved.
    const int inDirection = analysis.PntCntInCluster(0, 0, 2.0);
    analysis.MakeCluster(0);
    SetHistList(list);
    *dominant = *list;
    // Without a cluster the copy stays whole.
    analysis.GetClusterAt(HIST_C_SPIN, HIST_C_R, HIST_C_THETA, dominant);
    return inDirection;
}
