#include "Stitcher.h"

#include <algorithm>

#include "CropPlan.h"
#include "EngineMessages.h"
#include "ExitStatus.h"
#include "Progress.h"
#include "Projection.h"
#include "qlproc.h"

namespace qlstitch {

using stitchkit::Coefficient;
using stitchkit::PlanRender;
using stitchkit::PreviewResult;
using stitchkit::RenderRequest;

namespace {

// The engine's state, ended however the stitch ends.
struct EngineSession {
    bool initialized = false;
    ~EngineSession()
    {
        if (initialized)
            QLPROC_Terminate();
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

}  // namespace

std::string Stitch(PreparedPhotos& prepared, const Options& options, double focal35mm,
                   const TempFolder& temp)
{
    const int count = int(prepared.photos.size());
    int longest = 0;
    for (const Photo& photo : prepared.photos)
        longest = std::max({longest, photo.image.width, photo.image.height});
    const Coefficient k{options.previewSize, longest};

    CheckCancel();
    std::vector<char*> fileNames;
    for (std::string& file : prepared.files)
        fileNames.push_back(file.data());

    unsigned long perRow = count, rows = 1;
    if (options.mergeDir == QLDEF_VDIR) {
        perRow = 1;
        rows = count;
    } else if (options.mergeDir == QLDEF_2DIM) {
        perRow = options.columns;
        rows = count / options.columns;
    }
    int mapping = stitchkit::ProjectionFor(options.shootingMode, options.mergeDir);
    EngineSession session;
    ThrowIfEngineError(QLPROC_Initialize((unsigned short)options.mergeDir, perRow, rows,
                                         fileNames.data(), prepared.dibs.data(),
                                         (unsigned short)options.shootingMode,
                                         (unsigned short)mapping, float(focal35mm)),
                       "starting the stitch");
    session.initialized = true;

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
