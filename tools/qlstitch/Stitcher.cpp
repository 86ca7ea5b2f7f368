#include "Stitcher.h"

#include <algorithm>

#include "CropPlan.h"
#include "DibImage.h"
#include "EngineMessages.h"
#include "ExitStatus.h"
#include "Progress.h"
#include "dib/CDib.h"
#include "port/GlobalMemory.h"
#include "qlproc.h"

namespace qlstitch {

namespace {

struct ProjectionRow {
    int shootingMode;
    int mergeDir;  // -1: any
    int mapping;
};

const ProjectionRow kProjections[] = {
    {QLDEF_SHOOT_SHIFT, -1, QLDEF_MAP_PLANE},
    {QLDEF_SHOOT_SCAN, -1, QLDEF_MAP_NONE},
    {QLDEF_SHOOT_PAN, QLDEF_HDIR, QLDEF_MAP_VCYLINDER},
    {QLDEF_SHOOT_PAN, QLDEF_VDIR, QLDEF_MAP_HCYLINDER},
    {QLDEF_SHOOT_PAN, QLDEF_2DIM, QLDEF_MAP_SPHERE},
    {QLDEF_SHOOT_PAN, QLDEF_360, QLDEF_MAP_VCYLINDER},
    {QLDEF_SHOOT_PAN, -1, QLDEF_MAP_SPHERE},
};

// The inputs the engine keeps using until it is terminated, and the engine state.
struct EngineInputs {
    std::vector<std::string> files;
    std::vector<char*> fileNames;
    std::vector<unsigned long> dibs;
    bool initialized = false;

    ~EngineInputs()
    {
        if (initialized)
            QLPROC_Terminate();
        for (unsigned long dib : dibs)
            GlobalFree(dib);
    }
};

PreviewResult g_preview;

signed char PreviewCallback(unsigned short percent, unsigned long, unsigned short,
                            tagPOINT**, tagRECT crop, unsigned short leftCut,
                            unsigned short rightCut, unsigned long width, unsigned long height)
{
    g_preview = PreviewResult{crop, leftCut, rightCut, width, height};
    return ProgressCallback(percent);
}

void CheckCancel()
{
    if (CancelRequested())
        throw Failure(kExitCancelled, "cancelled");
}

// The photo's full-size BMP file and its reduced copy at the preview size.
void Prepare(Photo& photo, int box, const std::string& file, EngineInputs& inputs)
{
    CDib full;
    if (!ImageToDib(photo.image, full))
        throw Failure(kExitOutOfMemory, "not enough memory for " + photo.path);
    full.ComputeDIBbitsSize();
    if (!full.StoreDIB(CString(file))) {
        full.FreeDIB();
        throw Failure(kExitStitchFailed, "cannot write the temporary file " + file);
    }
    tagSIZE size = PreviewSize(photo.image.width, photo.image.height, box);
    CDib reduced;
    bool made = reduced.Create(full, CSize(size.cx, size.cy));
    full.FreeDIB();
    if (!made)
        throw Failure(kExitOutOfMemory, "not enough memory for " + photo.path);
    inputs.dibs.push_back(reduced.m_hDib);
    reduced.EmptyDIB();  // the handle is the engine's input now; freed with the inputs
    inputs.files.push_back(file);
    photo.image = Image{};
}

}  // namespace

int ProjectionFor(int shootingMode, int mergeDir)
{
    for (const ProjectionRow& row : kProjections)
        if (row.shootingMode == shootingMode && (row.mergeDir == -1 || row.mergeDir == mergeDir))
            return row.mapping;
    return shootingMode;
}

std::string Stitch(std::vector<Photo>& photos, const Options& options, double focal35mm,
                   const TempFolder& temp)
{
    const int count = int(photos.size());
    int longest = 0;
    for (const Photo& photo : photos)
        longest = std::max({longest, photo.image.width, photo.image.height});
    const Coefficient k{options.previewSize, longest};

    EngineInputs inputs;
    BeginStage("preparing");
    for (int i = 0; i < count; ++i) {
        CheckCancel();
        Prepare(photos[i], options.previewSize, temp.File("QLT" + std::to_string(i) + ".DIB"),
                inputs);
        ReportPercent(unsigned(100 * (i + 1) / count));
    }
    for (std::string& file : inputs.files)
        inputs.fileNames.push_back(file.data());

    unsigned long perRow = count, rows = 1;
    if (options.mergeDir == QLDEF_VDIR) {
        perRow = 1;
        rows = count;
    } else if (options.mergeDir == QLDEF_2DIM) {
        perRow = options.columns;
        rows = count / options.columns;
    }
    int mapping = ProjectionFor(options.shootingMode, options.mergeDir);
    ThrowIfEngineError(QLPROC_Initialize((unsigned short)options.mergeDir, perRow, rows,
                                         inputs.fileNames.data(), inputs.dibs.data(),
                                         (unsigned short)options.shootingMode,
                                         (unsigned short)mapping, float(focal35mm)),
                       "starting the stitch");
    inputs.initialized = true;

    BeginStage("merging");
    g_preview = PreviewResult{};
    ThrowIfEngineError(QLPROC_MergePreview(PreviewCallback), "merging");
    PreviewResult preview = g_preview;

    if (options.projection >= 0 && options.projection != mapping) {
        BeginStage("projecting");
        mapping = options.projection;
        unsigned long dib = 0;
        tagPOINT** quads = nullptr;
        unsigned short leftCut = 0, rightCut = 0;
        signed char overRange = 0;
        ThrowIfEngineError(QLPROC_ChangeMapping((unsigned short)mapping, ProgressCallback, &dib,
                                                &quads, &preview.crop, &leftCut, &rightCut,
                                                &overRange, &preview.width, &preview.height),
                           "changing the projection");
        preview.leftCut = leftCut;
        preview.rightCut = rightCut;
    }
    CheckCancel();

    RenderRequest request = PlanRender(preview, k, options.scalePercent);
    std::string result = temp.File("panorama.bmp");
    float angle = 0;
    BeginStage("rendering");
    ThrowIfEngineError(QLPROC_MergeOriginalFile(ProgressCallback, request.middleRect,
                                                (unsigned short)mapping, request.size,
                                                result.data(), &angle),
                       "rendering the panorama");
    EndStage();
    CheckCancel();
    return result;
}

}  // namespace qlstitch
