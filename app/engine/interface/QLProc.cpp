// The engine interface: one stitch at a time, held by the one process-wide stitch
// manager, whose stitch state the calls report from. Every call
// checks its arguments and the state of the stitch before it touches anything, so a
// refused call (6) changes nothing and calls none of the caller's callbacks.
#include <cmath>
#include <functional>
#include <new>

#include "interface/CurrentStitch.h"
#include "interface/QLProcInputs.h"
#include "manager/CStitchManager.h"
#include "DibHeader.h"
#include "GlobalMemory.h"
#include "qlproc.h"

namespace {

// The stitch in progress; null between stitches.
CStitchManager* s_pStitchManager = nullptr;

// Initialize refuses a wMergeDir above this, which also keeps the index into the four-entry
// kPanningMapping in range.
constexpr unsigned short kMaxMergeDir = QLDEF_360;
constexpr unsigned short kMaxMapping = QLDEF_MAP_NONE;

// Dereferences the manager unchecked, so a caller must first know that a stitch exists, through
// Initialize, HasPanorama or its own null test.
StitchState& State() { return s_pStitchManager->State(); }

// The product cannot wrap: Initialize stores only counts that CountImages accepted, at most 65535
// images together.
unsigned long ImageCount() { return State().dwHorNoOfImg * State().dwVerNoOfImg; }

// Merge steps of the stitch: a 360 row also closes the ring.
unsigned long StepTotal()
{
    // Three images in a plain row take two steps, in a 360 row three; a single image outside a 360
    // row takes none.
    unsigned long n = ImageCount();
    return State().wMergeDir == QLDEF_360 ? n : n - 1;
}

// The caller's mapping survives only in shooting modes other than pan, shift and scan. mergeDir
// has to be range-checked before the call, because the panning case uses it as an index.
unsigned short MappingFor(unsigned short shootingMode, unsigned short mergeDir,
                          unsigned short mapping)
{
    // Panning picks the surface the arrangement needs; shifted shots lie in a plane,
    // scans are set to the plane by the manager.
    static const unsigned short kPanningMapping[] = {
        QLDEF_MAP_VCYLINDER,  // QLDEF_HDIR
        QLDEF_MAP_HCYLINDER,  // QLDEF_VDIR
        QLDEF_MAP_SPHERE,     // QLDEF_2DIM
        QLDEF_MAP_VCYLINDER,  // QLDEF_360
    };
    switch (shootingMode) {
    case QLDEF_SHOOT_PAN:
        return kPanningMapping[mergeDir];
    case QLDEF_SHOOT_SHIFT:
        return QLDEF_MAP_PLANE;
    case QLDEF_SHOOT_SCAN:
        return QLDEF_MAP_NONE;
    default:
        return mapping;
    }
}

// The stitch state, quads included, goes with its manager.
void ForgetStitch()
{
    // Deleting null does nothing, so this may run when no stitch exists. Resetting the pointer is
    // what makes the later calls refuse instead of reaching a deleted manager.
    delete s_pStitchManager;
    s_pStitchManager = nullptr;
}

bool IsMerged()
{
    // The null test has to come first, since both State() and StepTotal() go through the manager.
    // A plain row of three is merged at iMergeFinished 2, a 360 row of three at 3.
    return s_pStitchManager && (unsigned long)State().iMergeFinished == StepTotal();
}

// The later passes work on the current panorama; a stitch without one (a single image
// outside a 360 row has no merge step) has nothing to change or save.
bool HasPanorama()
{
    if (!IsMerged())
        return false;
    // Panoramas live in slots 0 and 1. Any other value of m_nCurDib is refused before it is used
    // to ask for a handle.
    int current = s_pStitchManager->m_nCurDib;
    return (current == 0 || current == 1) && s_pStitchManager->GetDibHandle(current) != 0;
}

// Releases the slot that m_nCurDib does not name, so it must run only when m_nCurDib already
// points at the panorama to keep.
void FreeOtherSlot()
{
    // Current slot 0 gives 1, and current slot 1 gives 0.
    int other = (s_pStitchManager->m_nCurDib + 1) % 2;
    if (s_pStitchManager->GetDibHandle(other))
        s_pStitchManager->FreeDib(other);
}

// The caller receives the stitch's own quad table, not a copy, so the pointer stored in
// *pppPtImgPlace is good only until ForgetStitch deletes the manager.
void WritePanoramaOutputs(unsigned long hDib, unsigned long* phDib, tagPOINT*** pppPtImgPlace,
                          tagRECT* pRectCrop, unsigned short* pwLeftCutPos,
                          unsigned short* pwRightCutPos, unsigned long* pdwOrgWidth,
                          unsigned long* pdwOrgHeight)
{
    const StitchState& state = State();
    *phDib = hDib;
    *pppPtImgPlace = state.ppPtSecImgPlace;
    *pRectCrop = state.rectCrop;
    *pwLeftCutPos = state.wLeftCutPos;
    *pwRightCutPos = state.wRightCutPos;
    *pdwOrgWidth = state.dwOrgWidth;
    *pdwOrgHeight = state.dwOrgHeight;
}

// Equal edges are not inverted, so an empty rectangle such as {0, 0, 0, 0} passes.
bool IsInverted(const tagRECT& rect) { return rect.right < rect.left || rect.bottom < rect.top; }

// The size of image 0, which places it alone at the panorama's origin.
void MakeFirstQuad()
{
    // The header can be read without a check here because Initialize took the handle only after
    // IsUsableReducedDib had accepted it.
    const auto* bi = static_cast<const BITMAPINFOHEADER*>(GlobalLock(State().phImgToMerge[0]));
    int width = bi->biWidth;
    int height = bi->biHeight;
    // A reference, so that a newly allocated quad lands in the stitch's table. When a preview was
    // cancelled before its first step was counted, the next one comes here again and refills the
    // same quad.
    tagPOINT*& quad = State().ppPtSecImgPlace[0];
    if (!quad)
        quad = new tagPOINT[4];
    // The right and bottom edges lie one past the last pixel: a 640 by 480 image gets the corners
    // (0, 0), (0, 480), (640, 480) and (640, 0).
    quad[QLDEF_LEFTTOP] = {0, 0};
    quad[QLDEF_LEFTBOTTOM] = {0, height};
    quad[QLDEF_RIGHTBOTTOM] = {width, height};
    quad[QLDEF_RIGHTTOP] = {width, 0};
}

}  // namespace

// The caller only borrows the pointer: Terminate, or an Initialize that passes its argument
// checks, deletes the manager behind it.
CStitchManager* CurrentStitch() { return s_pStitchManager; }

// Works in two halves. Up to ForgetStitch it only checks, and a refusal there leaves an earlier
// stitch usable; after it the earlier stitch is gone, and a failure leaves none at all.
extern "C" int QLPROC_Initialize(unsigned short wMergeDir, unsigned long dwHorNoOfImg,
                                 unsigned long dwVerNoOfImg, char** ppszFileName,
                                 unsigned long* phDib, unsigned short wShootingMode,
                                 unsigned short wMapping, float fFocalLength35mm)
{
    if (wMergeDir > kMaxMergeDir || dwHorNoOfImg == 0 || dwVerNoOfImg == 0)
        return QLPROC_ERR_ARGUMENT;
    // Comes before the arrays are walked because n bounds those loops. A 300 by 300 grid would be
    // 90000 images, so CountImages answers 0 and the call is refused.
    unsigned long n = CountImages(dwHorNoOfImg, dwVerNoOfImg);
    if (n == 0 || !ppszFileName || !phDib)
        return QLPROC_ERR_ARGUMENT;
    for (unsigned long i = 0; i < n; ++i)
        if (!ppszFileName[i])
            return QLPROC_ERR_ARGUMENT;
    for (unsigned long i = 0; i < n; ++i)
        if (!phDib[i])
            return QLPROC_ERR_ARGUMENT;
    // NaN is not less than 0, so it takes isfinite to refuse it. A focal length of 0 is accepted.
    if (wMapping > kMaxMapping || fFocalLength35mm < 0 || !std::isfinite(fFocalLength35mm))
        return QLPROC_ERR_ARGUMENT;
    // Opens each photograph's file, so it waits until the cheaper checks have passed.
    for (unsigned long i = 0; i < n; ++i)
        if (!IsUsableReducedDib(phDib[i]) || !IsReadableOriginal(ppszFileName[i]))
            return QLPROC_ERR_ARGUMENT;

    ForgetStitch();
    unsigned short mapping = MappingFor(wShootingMode, wMergeDir, wMapping);

    // The nothrow form turns a failed allocation of the manager into an error code, where plain
    // new would throw through the C interface.
    s_pStitchManager = new (std::nothrow) CStitchManager;
    if (!s_pStitchManager)
        return QLPROC_ERR_MEMORY;
    StitchState& state = State();
    state.wMergeDir = wMergeDir;
    state.dwHorNoOfImg = dwHorNoOfImg;
    state.dwVerNoOfImg = dwVerNoOfImg;
    // Stores the caller's array itself. MakeFirstQuad reads element 0 through it during
    // MergePreview, so the array has to outlive this call.
    state.phImgToMerge = phDib;
    // The ring-closing step needs a quad of its own. With three images in a 360 row, MakeFirstQuad
    // fills index 0 and the steps use 1, 2 and 3, which makes four entries.
    if (!state.AllocateQuads(wMergeDir == QLDEF_360 ? n + 1 : n)) {
        ForgetStitch();
        return QLPROC_ERR_MEMORY;
    }

    double focal = fFocalLength35mm;
    unsigned long columns = dwHorNoOfImg;
    unsigned long rows = dwVerNoOfImg;
    int code = s_pStitchManager->InitialUpdate(ppszFileName, phDib, wShootingMode, focal,
                                               columns, rows, wMergeDir, mapping);
    // A manager that did not finish its setup is dropped, so the later calls refuse on the null
    // pointer.
    if (code != QLPROC_OK)
        ForgetStitch();
    return code;
}

// Runs the steps still outstanding. iMergeFinished is the resume point: after a cancel or a failed
// step, calling again continues with the first step not yet counted.
extern "C" int QLPROC_MergePreview(QLPROC_PREVIEW_CALLBACK pfnPreview)
{
    if (!s_pStitchManager || !pfnPreview)
        return QLPROC_ERR_ARGUMENT;
    StitchState& state = State();
    const unsigned long total = StepTotal();
    const unsigned long done = (unsigned long)state.iMergeFinished;
    // Also a single image outside a 360 row: it has no step, so nothing to merge.
    if (done >= total)
        return QLPROC_OK;

    const bool ring = state.wMergeDir == QLDEF_360;
    if (done == 0)
        MakeFirstQuad();
    // Shares 100 percent among the steps left: three steps get 33 each. With more than 100 left
    // the division gives 0, so the share is raised to 1.
    unsigned short stepSize = (unsigned short)(100 / (total - done));
    if (stepSize == 0)
        stepSize = 1;
    // In a plain row image 0 is already placed, so step 0 brings in image 1. A 360 row starts at
    // image 0 and has one step more: three images give the indexes 0, 1, 2 instead of 1, 2.
    const unsigned long first = ring ? done : done + 1;
    const unsigned long last = ImageCount() - 1;

    // Progress 0 with no panorama lets the caller stop before the first step; no step has been
    // counted yet.
    if (!pfnPreview(0, 0, 0, nullptr, state.rectCrop, 0, 0, 0, 0))
        return QLPROC_ERR_CANCELLED;

    unsigned short progress = 0;
    for (unsigned long i = first; i <= last; ++i) {
        // A step cancelled from inside leaves its quad behind; the repeat reuses it.
        tagPOINT*& quad = state.ppPtSecImgPlace[state.iMergeFinished + 1];
        // The parentheses zero the corners, so a step that stops half way leaves no uninitialised
        // values in the table.
        if (!quad)
            quad = new tagPOINT[4]();
        unsigned long hDib = 0;
        int code = s_pStitchManager->MergeSequential(&hDib, int(i), pfnPreview, progress,
                                                     stepSize);
        // iMergeFinished has not moved, so the next MergePreview repeats this step.
        if (code != QLPROC_OK)
            return code;
        // The last step reports 100 outright because the shares need not add up to it: three steps
        // of 33 end at 99.
        progress = i == last ? 100 : (unsigned short)(stepSize * (i - first + 1));
        // iMergeFinished is raised only further down, hence the + 1: the first step reports itself
        // as 1.
        signed char goOn = pfnPreview(progress, hDib, (unsigned short)(state.iMergeFinished + 1),
                                      state.ppPtSecImgPlace, state.rectCrop, state.wLeftCutPos,
                                      state.wRightCutPos, state.dwOrgWidth, state.dwOrgHeight);
        // Slot 0 is released after i = 1 and slot 1 after i = 2. This runs whatever the callback
        // answered, so a cancel does not leave the older panorama behind.
        int previous = int((i + 1) % 2);
        if (s_pStitchManager->GetDibHandle(previous))
            s_pStitchManager->FreeDib(previous);
        // Counted before the answer is looked at, so cancelling after a finished step keeps its
        // result and a later call goes on with the next one.
        ++state.iMergeFinished;
        if (!goOn)
            return QLPROC_ERR_CANCELLED;
    }
    return QLPROC_OK;
}

extern "C" int QLPROC_ChangeMapping(unsigned short wMapping, QLPROC_PROGRESS_CALLBACK pfnProgress,
                                    unsigned long* phDib, tagPOINT*** pppPtImgPlace,
                                    tagRECT* pRectCrop, unsigned short* pwLeftCutPos,
                                    unsigned short* pwRightCutPos, signed char* pchWarning,
                                    unsigned long* pdwOrgWidth, unsigned long* pdwOrgHeight)
{
    // HasPanorama covers both the missing stitch and the unfinished one, so everything below may
    // use the manager.
    if (wMapping > kMaxMapping || !HasPanorama() || !pfnProgress || !phDib || !pppPtImgPlace ||
        !pRectCrop || !pwLeftCutPos || !pwRightCutPos || !pchWarning || !pdwOrgWidth ||
        !pdwOrgHeight)
        return QLPROC_ERR_ARGUMENT;
    if (!pfnProgress(1))
        return QLPROC_ERR_CANCELLED;
    *pchWarning = 0;
    // The manager fills a local handle. If it fails, *phDib and the other panorama outputs keep
    // what the caller had in them.
    unsigned long hDib = 0;
    int code = s_pStitchManager->ChangeMapping(&hDib, wMapping, pchWarning, pfnProgress);
    if (code != QLPROC_OK)
        return code;
    // The answer is ignored: the new panorama already exists, so there is nothing left to cancel.
    pfnProgress(100);
    WritePanoramaOutputs(hDib, phDib, pppPtImgPlace, pRectCrop, pwLeftCutPos, pwRightCutPos,
                         pdwOrgWidth, pdwOrgHeight);
    FreeOtherSlot();
    return QLPROC_OK;
}

extern "C" int QLPROC_ModifyJoint(unsigned short wFstImg, unsigned short wSndImg,
                                  unsigned short wJointKind, tagTWO_POINTS_PACK points,
                                  QLPROC_PROGRESS_CALLBACK pfnProgress, unsigned long* phDib,
                                  tagPOINT*** pppPtImgPlace, tagRECT* pRectCrop,
                                  unsigned short* pwLeftCutPos, unsigned short* pwRightCutPos,
                                  unsigned long* pdwOrgWidth, unsigned long* pdwOrgHeight)
{
    if (wJointKind < 1 || wJointKind > 3 || !HasPanorama() || !pfnProgress || !phDib ||
        !pppPtImgPlace || !pRectCrop || !pwLeftCutPos || !pwRightCutPos || !pdwOrgWidth ||
        !pdwOrgHeight)
        return QLPROC_ERR_ARGUMENT;
    const StitchState& state = State();
    // Needs the stored counts, so it can run only once HasPanorama has shown that there is a
    // stitch.
    if (!AreJointNeighbours(wFstImg, wSndImg, state.dwHorNoOfImg, state.dwVerNoOfImg,
                            state.wMergeDir) ||
        !PackHoldsPoints(points))
        return QLPROC_ERR_ARGUMENT;
    if (!pfnProgress(1))
        return QLPROC_ERR_CANCELLED;
    unsigned long hDib = 0;
    // The pack came by value, so the manager is given this call's copy, while hPoints in it still
    // names the caller's block of points.
    int code = s_pStitchManager->MergeModify(&hDib, wFstImg, wSndImg, wJointKind, &points,
                                             pfnProgress);
    if (code != QLPROC_OK)
        return code;
    WritePanoramaOutputs(hDib, phDib, pppPtImgPlace, pRectCrop, pwLeftCutPos, pwRightCutPos,
                         pdwOrgWidth, pdwOrgHeight);
    if (!pfnProgress(100))
        return QLPROC_ERR_CANCELLED;
    FreeOtherSlot();
    return QLPROC_OK;
}

namespace {

// What both full-size saves share around the render: the checks, the first report, and
// the last one once the panorama is stored.
int SaveOriginal(QLPROC_PROGRESS_CALLBACK pfnProgress, const tagRECT& rectCrop,
                 unsigned short wMapping, const tagSIZE& sizeOut, bool hasTarget,
                 const float* pfHorAngle, const std::function<int()>& render)
{
    // These checks have to pass before render runs, because the renders passed in use
    // s_pStitchManager without testing it.
    if (IsInverted(rectCrop) || wMapping > kMaxMapping || sizeOut.cx <= 0 || sizeOut.cy <= 0 ||
        !hasTarget || !pfHorAngle || !HasPanorama() || !pfnProgress)
        return QLPROC_ERR_ARGUMENT;
    if (!pfnProgress(1))
        return QLPROC_ERR_CANCELLED;
    const int code = render();
    if (code != QLPROC_OK)
        return code;
    // The render has already succeeded, so the answer to this last report changes nothing.
    pfnProgress(100);
    return QLPROC_OK;
}

}  // namespace

extern "C" int QLPROC_MergeOriginalFile(QLPROC_PROGRESS_CALLBACK pfnProgress, tagRECT rectCrop,
                                        unsigned short wMapping, tagSIZE sizeOut,
                                        char* pszPathName, float* pfHorAngle)
{
    // Capturing by reference is sound because SaveOriginal calls the render before it returns and
    // does not keep it.
    return SaveOriginal(pfnProgress, rectCrop, wMapping, sizeOut, pszPathName != nullptr,
                        pfHorAngle, [&] {
        return s_pStitchManager->StoreMergeImg(rectCrop, wMapping, sizeOut, pszPathName,
                                               pfnProgress, pfHorAngle);
    });
}

extern "C" int QLPROC_MergeOriginalRows(QLPROC_PROGRESS_CALLBACK pfnProgress, tagRECT rectCrop,
                                        unsigned short wMapping, tagSIZE sizeOut,
                                        QLPROC_PANORAMA_CALLBACK pfnTake, void* pUser,
                                        float* pfHorAngle)
{
    return SaveOriginal(pfnProgress, rectCrop, wMapping, sizeOut, pfnTake != nullptr,
                        pfHorAngle, [&] {
        return s_pStitchManager->HandMergeImg(rectCrop, sizeOut, pfnTake, pUser, pfnProgress,
                                              pfHorAngle);
    });
}

extern "C" int QLPROC_Terminate(void)
{
    // The application ends the stitch before every new one, the first included, so
    // there being none to end is not an error.
    ForgetStitch();
    // The photograph-sized blocks kept for the stitch's next images are not needed now.
    GlobalReleaseKept();
    return QLPROC_OK;
}

extern "C" int QLPROC_AdjustBrightness(signed char chOnOff, QLPROC_PROGRESS_CALLBACK pfnProgress,
                                       unsigned long* phDib)
{
    // The cast turns negative values into large ones, -1 into 255, so only 0 and 1 get through.
    if ((unsigned char)chOnOff > 1 || !HasPanorama() || !pfnProgress || !phDib)
        return QLPROC_ERR_ARGUMENT;
    if (!pfnProgress(1))
        return QLPROC_ERR_CANCELLED;
    unsigned long hDib = 0;
    int code = s_pStitchManager->AdjustBrightness(&hDib, chOnOff, pfnProgress);
    if (code != QLPROC_OK)
        return code;
    pfnProgress(100);
    *phDib = hDib;
    FreeOtherSlot();
    return QLPROC_OK;
}

extern "C" int QLPROC_ValidateVCylinderCropRect(tagRECT rectCrop, signed char* pchValid)
{
    if (IsInverted(rectCrop) || !pchValid)
        return QLPROC_ERR_ARGUMENT;
    *pchValid = 1;
    return QLPROC_OK;
}
