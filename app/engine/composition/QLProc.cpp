// The engine interface: one stitch at a time, held in the process globals. Every call
// checks its arguments and the state of the stitch before it touches anything, so a
// refused call (6) changes nothing and calls none of the caller's callbacks.
#include <cmath>
#include <new>

#include "composition/CStitchManager.h"
#include "composition/JointLog.h"
#include "composition/ProcessState.h"
#include "composition/QLProcInputs.h"
#include "dib/DibHeader.h"
#include "port/GlobalMemory.h"
#include "qlproc.h"

namespace {

// Entries of g_ppPtSecImgPlace, kept so that every quad can be freed whatever state a
// cancelled or failed step left behind.
unsigned long s_quadSlots = 0;

// MappingFor indexes a table by direction, whose last entry is this one; Initialize refuses
// anything above it before the table is read.
constexpr unsigned short kMaxMergeDir = QLDEF_360;
constexpr unsigned short kMaxMapping = QLDEF_MAP_NONE;

unsigned long ImageCount() { return g_dwHorNoOfImg * g_dwVerNoOfImg; }

// Merge steps of the stitch: a 360 row also closes the ring.
unsigned long StepTotal()
{
    // Six images in a row take 5 steps, in a ring 6. With no images the subtraction wraps to a
    // huge number, so callers test for a manager first.
    unsigned long n = ImageCount();
    return g_wMergeDir == QLDEF_360 ? n : n - 1;
}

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
    // The caller's mapping counts only for a shooting mode outside these three; the named modes
    // override it.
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

// Returns every global of the stitch to its empty state. It works from any state, a half-built one
// included, since deleting null does nothing. The DIB handle array belongs to the caller and is
// only dropped, not freed.
void ForgetStitch()
{
    if (g_ppPtSecImgPlace) {
        // Slots that no step has reached are still null from the zeroed allocation. s_quadSlots
        // must hold the allocated count until this loop is done.
        for (unsigned long i = 0; i < s_quadSlots; ++i)
            delete[] g_ppPtSecImgPlace[i];
        delete[] g_ppPtSecImgPlace;
    }
    delete g_pStitchManager;
    g_pStitchManager = nullptr;
    g_ppPtSecImgPlace = nullptr;
    s_quadSlots = 0;
    g_phImgToMerge = nullptr;
    g_wMergeDir = 0;
    g_dwHorNoOfImg = 0;
    g_dwVerNoOfImg = 0;
    g_iMergeFinished = 0;
    ClearJointLog();
    g_rectCrop = tagRECT{0, 0, 0, 0};
    g_wLeftCutPos = 0;
    g_wRightCutPos = 0;
    g_dwOrgWidth = 0;
    g_dwOrgHeight = 0;
}

bool IsMerged()
{
    // The manager is tested first because StepTotal means nothing while the image counts are zero.
    return g_pStitchManager && (unsigned long)g_iMergeFinished == StepTotal();
}

// The later passes work on the current panorama; a stitch without one (a single image
// outside a 360 row has no merge step) has nothing to change or save.
bool HasPanorama()
{
    if (!IsMerged())
        return false;
    // The manager has two panorama slots, 0 and 1; any other value means there is no current one.
    int current = g_pStitchManager->m_nCurDib;
    return (current == 0 || current == 1) && g_pStitchManager->GetDibHandle(current) != 0;
}

// Frees the panorama that the current one replaced: slot 1 when 0 is current, slot 0 when 1 is.
// Call it only with a manager present and after the pass has succeeded.
void FreeOtherSlot()
{
    int other = (g_pStitchManager->m_nCurDib + 1) % 2;
    if (g_pStitchManager->GetDibHandle(other))
        g_pStitchManager->FreeDib(other);
}

// The caller has checked every pointer. The quad table is handed out, not copied: it stays the
// engine's own and is gone after ForgetStitch.
void WritePanoramaOutputs(unsigned long hDib, unsigned long* phDib, tagPOINT*** pppPtImgPlace,
                          tagRECT* pRectCrop, unsigned short* pwLeftCutPos,
                          unsigned short* pwRightCutPos, unsigned long* pdwOrgWidth,
                          unsigned long* pdwOrgHeight)
{
    *phDib = hDib;
    *pppPtImgPlace = g_ppPtSecImgPlace;
    *pRectCrop = g_rectCrop;
    *pwLeftCutPos = g_wLeftCutPos;
    *pwRightCutPos = g_wRightCutPos;
    *pdwOrgWidth = g_dwOrgWidth;
    *pdwOrgHeight = g_dwOrgHeight;
}

// Equal edges are not inverted, so an empty rectangle passes.
bool IsInverted(const tagRECT& rect) { return rect.right < rect.left || rect.bottom < rect.top; }

// The size of image 0, which places it alone at the panorama's origin.
void MakeFirstQuad()
{
    const auto* bi = static_cast<const BITMAPINFOHEADER*>(GlobalLock(g_phImgToMerge[0]));
    int width = bi->biWidth;
    int height = bi->biHeight;
    // A reference to the table's slot, so that a new quad is stored there and one left by a
    // cancelled first step is used again.
    tagPOINT*& quad = g_ppPtSecImgPlace[0];
    if (!quad)
        quad = new tagPOINT[4];
    quad[QLDEF_LEFTTOP] = {0, 0};
    quad[QLDEF_LEFTBOTTOM] = {0, height};
    quad[QLDEF_RIGHTBOTTOM] = {width, height};
    quad[QLDEF_RIGHTTOP] = {width, 0};
}

}  // namespace

// Starts a stitch in place of the one in progress. All checks come before ForgetStitch, so refused
// arguments leave the former stitch intact, while a later failure leaves none. The phDib array is
// kept by address and read again by the first merge step, so it must outlive this call.
extern "C" int QLPROC_Initialize(unsigned short wMergeDir, unsigned long dwHorNoOfImg,
                                 unsigned long dwVerNoOfImg, char** ppszFileName,
                                 unsigned long* phDib, unsigned short wShootingMode,
                                 unsigned short wMapping, float fFocalLength35mm)
{
    if (wMergeDir > kMaxMergeDir || dwHorNoOfImg == 0 || dwVerNoOfImg == 0)
        return QLPROC_ERR_ARGUMENT;
    unsigned long n = CountImages(dwHorNoOfImg, dwVerNoOfImg);
    if (n == 0 || !ppszFileName || !phDib)
        return QLPROC_ERR_ARGUMENT;
    for (unsigned long i = 0; i < n; ++i)
        if (!ppszFileName[i])
            return QLPROC_ERR_ARGUMENT;
    for (unsigned long i = 0; i < n; ++i)
        if (!phDib[i])
            return QLPROC_ERR_ARGUMENT;
    // NaN passes the comparison with zero, so the isfinite test is what refuses it.
    if (wMapping > kMaxMapping || fFocalLength35mm < 0 || !std::isfinite(fFocalLength35mm))
        return QLPROC_ERR_ARGUMENT;
    // Files and DIBs are examined only after the loops above have found every entry present.
    for (unsigned long i = 0; i < n; ++i)
        if (!IsUsableReducedDib(phDib[i]) || !IsReadableOriginal(ppszFileName[i]))
            return QLPROC_ERR_ARGUMENT;

    ForgetStitch();
    unsigned short mapping = MappingFor(wShootingMode, wMergeDir, wMapping);

    g_wMergeDir = wMergeDir;
    g_dwHorNoOfImg = dwHorNoOfImg;
    g_dwVerNoOfImg = dwVerNoOfImg;
    g_phImgToMerge = phDib;
    // Slot 0 holds the first quad and each step fills the next one. Six images in a row use slots
    // 0 to 5; a ring of six has a sixth step and needs slot 6 too.
    s_quadSlots = wMergeDir == QLDEF_360 ? n + 1 : n;
    g_ppPtSecImgPlace = new (std::nothrow) tagPOINT*[s_quadSlots]();
    g_pStitchManager = new (std::nothrow) CStitchManager;
    // If only one of the two allocations failed, ForgetStitch frees the other.
    if (!g_ppPtSecImgPlace || !g_pStitchManager) {
        ForgetStitch();
        return QLPROC_ERR_MEMORY;
    }
    g_iMergeFinished = 0;

    double focal = fFocalLength35mm;
    unsigned long columns = dwHorNoOfImg;
    unsigned long rows = dwVerNoOfImg;
    int code = g_pStitchManager->InitialUpdate(ppszFileName, phDib, wShootingMode, focal,
                                               columns, rows, wMergeDir, mapping);
    if (code != QLPROC_OK)
        ForgetStitch();
    return code;
}

// Runs the steps still to be done, with a callback after each. Progress through the stitch lives
// in g_iMergeFinished, so a call made after a cancelled or failed one goes on from the first
// unfinished step.
extern "C" int QLPROC_MergePreview(QLPROC_PREVIEW_CALLBACK pfnPreview)
{
    if (!g_pStitchManager || !pfnPreview)
        return QLPROC_ERR_ARGUMENT;
    const unsigned long total = StepTotal();
    const unsigned long done = (unsigned long)g_iMergeFinished;
    // Also a single image outside a 360 row: it has no step, so nothing to merge.
    if (done >= total)
        return QLPROC_OK;

    const bool ring = g_wMergeDir == QLDEF_360;
    if (done == 0)
        MakeFirstQuad();
    // Shares 100 percent among the steps left in this call, not among all steps: with 3 left each
    // is worth 33. The floor of 1 keeps the division from giving steps worth nothing.
    unsigned short stepSize = (unsigned short)(100 / (total - done));
    if (stepSize == 0)
        stepSize = 1;
    // Outside a ring image 0 is already placed, so step 0 merges image 1. A ring's step 0 takes
    // image 0 itself, and its last step is still the last image.
    const unsigned long first = ring ? done : done + 1;
    const unsigned long last = ImageCount() - 1;

    // Lets the caller cancel before any step is run; there is no panorama or quad table to show
    // yet.
    if (!pfnPreview(0, 0, 0, nullptr, g_rectCrop, 0, 0, 0, 0))
        return QLPROC_ERR_CANCELLED;

    unsigned short progress = 0;
    for (unsigned long i = first; i <= last; ++i) {
        // A step cancelled from inside leaves its quad behind; the repeat reuses it.
        tagPOINT*& quad = g_ppPtSecImgPlace[g_iMergeFinished + 1];
        if (!quad)
            quad = new tagPOINT[4]();
        unsigned long hDib = 0;
        int code = g_pStitchManager->MergeSequential(&hDib, int(i), pfnPreview, progress,
                                                     stepSize);
        // Returning before the count is raised makes the next call repeat this step.
        if (code != QLPROC_OK)
            return code;
        // The last step reports 100 outright, since the rounded shares may fall short: 3 steps of
        // 33 make 99.
        progress = i == last ? 100 : (unsigned short)(stepSize * (i - first + 1));
        signed char goOn = pfnPreview(progress, hDib, (unsigned short)(g_iMergeFinished + 1),
                                      g_ppPtSecImgPlace, g_rectCrop, g_wLeftCutPos,
                                      g_wRightCutPos, g_dwOrgWidth, g_dwOrgHeight);
        // The slots alternate: image 3 frees slot 0 and image 4 frees slot 1, each time the
        // panorama left by the step before. It goes only after the callback has returned.
        int previous = int((i + 1) % 2);
        if (g_pStitchManager->GetDibHandle(previous))
            g_pStitchManager->FreeDib(previous);
        // Counted before the answer is looked at, because the step is complete: a cancel here does
        // not make the next call merge the image again.
        ++g_iMergeFinished;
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
    // HasPanorama also guarantees the manager that the calls below use without a further test.
    if (wMapping > kMaxMapping || !HasPanorama() || !pfnProgress || !phDib || !pppPtImgPlace ||
        !pRectCrop || !pwLeftCutPos || !pwRightCutPos || !pchWarning || !pdwOrgWidth ||
        !pdwOrgHeight)
        return QLPROC_ERR_ARGUMENT;
    if (!pfnProgress(1))
        return QLPROC_ERR_CANCELLED;
    *pchWarning = 0;
    unsigned long hDib = 0;
    int code = g_pStitchManager->ChangeMapping(&hDib, wMapping, pchWarning, pfnProgress);
    if (code != QLPROC_OK)
        return code;
    // The answer is ignored, as the new panorama is already made and its outputs must reach the
    // caller.
    pfnProgress(100);
    WritePanoramaOutputs(hDib, phDib, pppPtImgPlace, pRectCrop, pwLeftCutPos, pwRightCutPos,
                         pdwOrgWidth, pdwOrgHeight);
    // Freed last, once the caller's handle names the new panorama.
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
    // The neighbour test depends on the grid of a finished stitch, so it follows the HasPanorama
    // check.
    if (!AreJointNeighbours(wFstImg, wSndImg, g_dwHorNoOfImg, g_dwVerNoOfImg, g_wMergeDir) ||
        !PackHoldsPoints(points))
        return QLPROC_ERR_ARGUMENT;
    if (!pfnProgress(1))
        return QLPROC_ERR_CANCELLED;
    unsigned long hDib = 0;
    int code = g_pStitchManager->MergeModify(&hDib, wFstImg, wSndImg, wJointKind, &points,
                                             pfnProgress);
    if (code != QLPROC_OK)
        return code;
    // Written before the last callback, so a caller who cancels there still receives the handle
    // and placement of the modified panorama.
    WritePanoramaOutputs(hDib, phDib, pppPtImgPlace, pRectCrop, pwLeftCutPos, pwRightCutPos,
                         pdwOrgWidth, pdwOrgHeight);
    if (!pfnProgress(100))
        return QLPROC_ERR_CANCELLED;
    FreeOtherSlot();
    return QLPROC_OK;
}

extern "C" int QLPROC_MergeOriginalFile(QLPROC_PROGRESS_CALLBACK pfnProgress, tagRECT rectCrop,
                                        unsigned short wMapping, tagSIZE sizeOut,
                                        char* pszPathName, float* pfHorAngle)
{
    // No panorama handle is returned and no slot is freed here: the call works from the finished
    // stitch and leaves the preview outputs alone.
    if (IsInverted(rectCrop) || wMapping > kMaxMapping || sizeOut.cx <= 0 || sizeOut.cy <= 0 ||
        !pszPathName || !pfHorAngle || !HasPanorama() || !pfnProgress)
        return QLPROC_ERR_ARGUMENT;
    if (!pfnProgress(1))
        return QLPROC_ERR_CANCELLED;
    int code = g_pStitchManager->StoreMergeImg(rectCrop, wMapping, sizeOut, pszPathName,
                                               pfnProgress, pfHorAngle);
    if (code != QLPROC_OK)
        return code;
    pfnProgress(100);
    return QLPROC_OK;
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
    // The cast turns negative values into large ones (-1 becomes 255), so one comparison admits
    // just 0 and 1.
    if ((unsigned char)chOnOff > 1 || !HasPanorama() || !pfnProgress || !phDib)
        return QLPROC_ERR_ARGUMENT;
    if (!pfnProgress(1))
        return QLPROC_ERR_CANCELLED;
    unsigned long hDib = 0;
    int code = g_pStitchManager->AdjustBrightness(&hDib, chOnOff, pfnProgress);
    if (code != QLPROC_OK)
        return code;
    pfnProgress(100);
    *phDib = hDib;
    // Only the handle is given back; the quads, crop and cut positions are not written out by this
    // call.
    FreeOtherSlot();
    return QLPROC_OK;
}

// Reads no stitch state, so it may be called with no stitch in progress.
extern "C" int QLPROC_ValidateVCylinderCropRect(tagRECT rectCrop, signed char* pchValid)
{
    if (IsInverted(rectCrop) || !pchValid)
        return QLPROC_ERR_ARGUMENT;
    *pchValid = 1;
    return QLPROC_OK;
}
