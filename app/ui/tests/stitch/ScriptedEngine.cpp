/*
 * Answers the engine's C calls from one shared record, so a test scripts it through Engine(),
 * drives the bridge, then reads what arrived. Initialize resets the merge state and builds the
 * panorama; MergePreview then places the photos and advances joinsDone, which survives a cancel so
 * that a later call resumes. ChangeMapping and ModifyJoint hand out that same panorama and those
 * same quads rather than computing new ones. MergeOriginalFile alone writes a file. Most entry
 * points note their arguments before checking or failing, so even a refused call can be inspected.
 */
#include "ScriptedEngine.h"

#include <cstdio>
#include <cstring>

#include "GlobalMemory.h"

// The C entry points take no context argument, so they and the tests meet in this one instance,
// built at first use.
ScriptedEngine& Engine()
{
    static ScriptedEngine engine;
    return engine;
}

void ScriptedEngine::reset()
{
    // The quads and the panorama are raw resources the assignment below would overwrite without
    // freeing, so they go first. The assignment also drops the script and the callback hook.
    for (tagPOINT* quad : quads)
        delete[] quad;
    GlobalFree(panorama);
    *this = ScriptedEngine{};
}

void ScriptedEngine::makePanorama()
{
    GlobalFree(panorama);
    const int32_t width = 200, height = 80;
    // Rows of a DIB are padded to a multiple of 4 bytes: 200 pixels give 603 / 4 * 4 = 600, here
    // without padding.
    const unsigned long stride = (width * 3 + 3) / 4 * 4;
    panorama = GlobalAlloc(GHND, 40 + stride * height);
    auto* block = static_cast<unsigned char*>(GlobalLock(panorama));
    // Only size, width, height, planes and bit depth are written; GHND zero-fills the block, so
    // the other header fields stay 0, and the pixels start at byte 40.
    const int32_t header[] = {40, width, height};
    std::memcpy(block, header, sizeof header);
    const uint16_t planesAndBits[] = {1, 24};
    std::memcpy(block + 12, planesAndBits, sizeof planesAndBits);
    std::memset(block + 40, 0x80, stride * height);
}

int ScriptedEngine::joinsTotal() const
{
    const int n = int(perRow * rows);
    // Four photos in a row need 3 joins; in a ring the fourth join leads back to the first photo.
    return mergeDir == QLDEF_360 ? n : n - 1;
}

void ScriptedEngine::place(int photo)
{
    const int column = photo % int(perRow);
    const int row = photo / int(perRow);
    // Neighbours share overlap pixels. With the default sizes, photo 3 of a 2 x 2 grid lies in
    // column 1, row 1: left 300, top 200, right 700, bottom 500.
    const int left = column * (photoWidth - overlap);
    const int top = row * (photoHeight - overlap);
    auto* quad = new tagPOINT[4];
    quad[QLDEF_LEFTTOP] = {left, top};
    quad[QLDEF_LEFTBOTTOM] = {left, top + photoHeight};
    quad[QLDEF_RIGHTBOTTOM] = {left + photoWidth, top + photoHeight};
    quad[QLDEF_RIGHTTOP] = {left + photoWidth, top};
    // The table owns its quads, so one placed earlier for this photo is released before its slot
    // is taken.
    delete[] quads[size_t(photo)];
    quads[size_t(photo)] = quad;
}

extern "C" int QLPROC_Initialize(unsigned short wMergeDir, unsigned long dwHorNoOfImg, unsigned long dwVerNoOfImg,
                                 char** ppszFileName, unsigned long* phDib, unsigned short wShootingMode,
                                 unsigned short wMapping, float fFocalLength35mm)
{
    ScriptedEngine& e = Engine();
    e.calls.push_back("Initialize");
    // Must run before files is cleared below, since it looks at the previous start's files: 4
    // photos followed by a start of 2 is a trial, 2 followed by 2 is not.
    e.trial = dwHorNoOfImg * dwVerNoOfImg == 2 && e.files.size() > 2;
    e.mergeDir = wMergeDir;
    e.perRow = dwHorNoOfImg;
    e.rows = dwVerNoOfImg;
    e.shootingMode = wShootingMode;
    e.mapping = wMapping;
    e.focal = fFocalLength35mm;
    e.files.clear();
    e.dibs.clear();
    for (unsigned long i = 0; i < dwHorNoOfImg * dwVerNoOfImg; ++i) {
        if (!ppszFileName[i] || !phDib[i])
            return QLPROC_ERR_ARGUMENT;
        e.files.emplace_back(ppszFileName[i]);
        e.dibs.push_back(phDib[i]);
    }
    if (e.trial)
        e.trialFiles = e.files;
    // A scripted failure comes after the inputs are recorded but before any merge state is
    // touched.
    if (e.initializeCode != 0)
        return e.initializeCode;
    e.initialized = true;
    e.keepRefused = false;
    e.joinsDone = 0;
    for (tagPOINT* quad : e.quads)
        delete[] quad;
    // Slots stay null until their photo is placed, and the one past the last photo stays null
    // throughout.
    e.quads.assign(dwHorNoOfImg * dwVerNoOfImg + 1, nullptr);
    e.makePanorama();
    return QLPROC_OK;
}

extern "C" int QLPROC_MergePreview(QLPROC_PREVIEW_CALLBACK pfnPreview)
{
    ScriptedEngine& e = Engine();
    e.calls.push_back("MergePreview");
    if (!e.initialized)
        return QLPROC_ERR_ARGUMENT;
    // A trial answers at once, with no callback and no join made.
    if (e.trial)
        return e.swappedPairJoins ? QLPROC_OK : QLPROC_ERR_ARGUMENT;
    const int total = e.joinsTotal();
    if (e.joinsDone >= total)
        return QLPROC_OK;
    if (e.joinsDone == 0)
        e.place(0);
    if (e.duringCallback)
        e.duringCallback(0, e.joinsDone);
    // The opening call carries no panorama and no quads. It is made on a resume too, and stopping
    // here leaves joinsDone as it was.
    if (!pfnPreview(0, 0, 0, nullptr, e.crop, 0, 0, 0, 0))
        return QLPROC_ERR_CANCELLED;
    // The share is taken over the joins still to do: 3 joins give 33, 66 and then a forced 100,
    // while a resume with one left goes straight to 100. The lower bound of 1 keeps the step from
    // becoming 0 beyond 100 joins.
    const int step = std::max(1, 100 / (total - e.joinsDone));
    int doneHere = 0;
    while (e.joinsDone < total) {
        const int join = e.joinsDone + 1;
        // joinsDone still excludes the failing join, so another merge meets it again. Keeping
        // refused joints lets only the argument code pass; any other code still stops the merge.
        if (join == e.mergeFailAtJoin && !(e.keepRefused && e.mergeFailCode == QLPROC_ERR_ARGUMENT))
            return e.mergeFailCode;
        // The closing join of a ring brings no new photo, so there is nothing to place.
        if (join < int(e.perRow * e.rows))
            e.place(join);
        // Counted before the callback, so a cancel answered there keeps this join and the next
        // merge begins after it.
        e.joinsDone = join;
        ++doneHere;
        const int percent = join == total ? 100 : std::min(100, step * doneHere);
        if (e.duringCallback)
            e.duringCallback(percent, join);
        if (!pfnPreview((unsigned short)percent, e.panorama, (unsigned short)join,
                        e.quads.data(), e.crop, e.leftCut, e.rightCut, e.fullWidth, e.fullHeight))
            return QLPROC_ERR_CANCELLED;
    }
    return QLPROC_OK;
}

extern "C" int QLPROC_ChangeMapping(unsigned short wMapping, QLPROC_PROGRESS_CALLBACK pfnProgress,
                                    unsigned long* phDib, tagPOINT*** pppPtImgPlace, tagRECT* pRectCrop,
                                    unsigned short* pwLeftCutPos, unsigned short* pwRightCutPos,
                                    signed char* pchWarning, unsigned long* pdwOrgWidth, unsigned long* pdwOrgHeight)
{
    ScriptedEngine& e = Engine();
    e.calls.push_back("ChangeMapping");
    if (wMapping > QLDEF_MAP_NONE)
        return QLPROC_ERR_ARGUMENT;
    e.mapping = wMapping;
    if (!pfnProgress(1))
        return QLPROC_ERR_CANCELLED;
    // Returns before the outputs are written, leaving the caller's variables untouched.
    if (e.changeMappingCode)
        return e.changeMappingCode;
    // The answer at 100 is ignored, unlike in ModifyJoint. The handle and the quad table given out
    // below still belong to the engine, and the next successful Initialize replaces them.
    pfnProgress(100);
    *phDib = e.panorama;
    *pppPtImgPlace = e.quads.data();
    *pRectCrop = e.crop;
    *pwLeftCutPos = e.leftCut;
    *pwRightCutPos = e.rightCut;
    *pchWarning = e.overRange;
    *pdwOrgWidth = e.fullWidth;
    *pdwOrgHeight = e.fullHeight;
    return QLPROC_OK;
}

extern "C" int QLPROC_ModifyJoint(unsigned short wFstImg, unsigned short wSndImg, unsigned short wJointKind,
                                  tagTWO_POINTS_PACK points, QLPROC_PROGRESS_CALLBACK pfnProgress,
                                  unsigned long* phDib, tagPOINT*** pppPtImgPlace, tagRECT* pRectCrop,
                                  unsigned short* pwLeftCutPos, unsigned short* pwRightCutPos,
                                  unsigned long* pdwOrgWidth, unsigned long* pdwOrgHeight)
{
    ScriptedEngine& e = Engine();
    e.calls.push_back("ModifyJoint");
    e.modifyFirst = wFstImg;
    e.modifySecond = wSndImg;
    e.modifyKind = wJointKind;
    e.modifyPoints.clear();
    if (points.hPoints) {
        const auto* values = static_cast<const int32_t*>(GlobalLock(points.hPoints));
        // Each pair of points is four 32-bit integers, so a dwCount of 1 records 4 values.
        e.modifyPoints.assign(values, values + points.dwCount * 4);
    }
    if (!pfnProgress(1))
        return QLPROC_ERR_CANCELLED;
    if (e.modifyCode)
        return e.modifyCode;
    *phDib = e.panorama;
    *pppPtImgPlace = e.quads.data();
    *pRectCrop = e.crop;
    *pwLeftCutPos = e.leftCut;
    *pwRightCutPos = e.rightCut;
    *pdwOrgWidth = e.fullWidth;
    *pdwOrgHeight = e.fullHeight;
    // A cancel at this last call is reported although the outputs are already filled in.
    return pfnProgress(100) ? QLPROC_OK : QLPROC_ERR_CANCELLED;
}

extern "C" int QLPROC_MergeOriginalFile(QLPROC_PROGRESS_CALLBACK pfnProgress, tagRECT rectCrop,
                                        unsigned short wMapping, tagSIZE sizeOut, char* pszPathName,
                                        float* pfHorAngle)
{
    ScriptedEngine& e = Engine();
    e.calls.push_back("MergeOriginalFile");
    e.renderRect = rectCrop;
    e.renderSize = sizeOut;
    e.renderMapping = wMapping;
    e.renderPath = pszPathName ? pszPathName : "";
    if (!pszPathName || !pfHorAngle || sizeOut.cx <= 0 || sizeOut.cy <= 0)
        return QLPROC_ERR_ARGUMENT;
    // Stopping here leaves no file, as it is opened only afterwards.
    if (!pfnProgress(1))
        return QLPROC_ERR_CANCELLED;
    FILE* file = std::fopen(pszPathName, "wb");
    if (!file)
        return QLPROC_ERR_WRITE;
    std::fputs("BM", file);
    // A scripted renderCode returns with the first two bytes already on disk, so the caller has a
    // leftover file to deal with.
    if (e.renderCode || e.renderWritesPartial) {
        std::fclose(file);
        if (e.renderCode)
            return e.renderCode;
    } else {
        std::fputs(" the whole render", file);
        std::fclose(file);
    }
    // A render has no joins, so the hook gets -1 in their place.
    if (e.duringCallback)
        e.duringCallback(50, -1);
    const bool goOn = pfnProgress(50);
    if (!goOn)
        return QLPROC_ERR_CANCELLED;
    // Like the engine, the render pass counts to 100 before the panorama is written out.
    pfnProgress(100);
    // Runs after the caller has handled the first 100, so a test can look at the progress shown
    // while the render is still unfinished.
    if (e.duringCallback)
        e.duringCallback(100, -1);
    *pfHorAngle = 123.5f;
    pfnProgress(100);
    return QLPROC_OK;
}

extern "C" int QLPROC_DrawMergePreviews(signed char chDraw)
{
    ScriptedEngine& e = Engine();
    e.calls.push_back("DrawMergePreviews");
    return e.initialized && (chDraw == 0 || chDraw == 1) ? QLPROC_OK : QLPROC_ERR_ARGUMENT;
}

extern "C" int QLPROC_GetJoint(unsigned long dwIndex, tagQLPROC_JOINT* pJoint)
{
    ScriptedEngine& e = Engine();
    e.calls.push_back("GetJoint");
    if (!e.initialized || !pJoint || dwIndex >= e.joints.size())
        return QLPROC_ERR_ARGUMENT;
    *pJoint = e.joints[dwIndex];
    return QLPROC_OK;
}

extern "C" int QLPROC_GetRefusedJoint(tagQLPROC_JOINT* pJoint)
{
    ScriptedEngine& e = Engine();
    e.calls.push_back("GetRefusedJoint");
    if (!e.initialized || !pJoint)
        return QLPROC_ERR_ARGUMENT;
    // The first refused entry in list order wins; a list without one gives the argument error.
    for (const tagQLPROC_JOINT& joint : e.joints)
        if (!joint.chJoined) {
            *pJoint = joint;
            return QLPROC_OK;
        }
    return QLPROC_ERR_ARGUMENT;
}

extern "C" int QLPROC_KeepRefusedJoints(signed char chKeep)
{
    ScriptedEngine& e = Engine();
    e.calls.push_back("KeepRefusedJoints");
    if (!e.initialized || (chKeep != 0 && chKeep != 1))
        return QLPROC_ERR_ARGUMENT;
    // Initialize clears this, so it has to be set after each start and before the merge it is
    // meant for.
    e.keepRefused = chKeep == 1;
    return QLPROC_OK;
}

extern "C" int QLPROC_Terminate(void)
{
    ScriptedEngine& e = Engine();
    e.calls.push_back("Terminate");
    // Counts every call, even one with nothing initialized, so tests can detect a surplus
    // terminate. The quads and the panorama stay until the next successful Initialize or reset.
    ++e.terminations;
    e.initialized = false;
    return QLPROC_OK;
}
