#include "Stitcher.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "CropPlan.h"
#include "EngineMessages.h"
#include "ExitStatus.h"
#include "FocalReport.h"
#include "OutputLimits.h"
#include "OutputWriter.h"
#include "Progress.h"
#include "Projection.h"
#include "RefusedPair.h"
#include "UnfittedJoint.h"
#include "qlproc.h"
#include "image/JpegBands.h"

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

std::string OneDecimal(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// The focal length a stitch was made at, and where it came from: the first thing to doubt when
// a ring's joins do not agree.
std::string FocalUsed(const stitchkit::StitchPhotos& photos, const std::string& source)
{
    return "at a focal length of " + OneDecimal(photos.focal35mm) + " mm (" + source + ")";
}

// A ring whose joins the engine could not fit together was most likely stitched at the wrong
// focal length: the refusal says which one was used.
void ThrowIfRingDoesNotFit(int engineCode, const stitchkit::StitchPhotos& photos, const Options& options,
                           const std::string& source)
{
    if (options.mergeDir != QLDEF_360 || AlertCode(engineCode) != kJoinsDoNotFitAlert)
        return;
    throw Failure(kExitNoOverlap, "the joins between the photos do not fit together into a ring " +
                                      FocalUsed(photos, source) + ": the focal length may be wrong");
}

// A merge the engine refused at a pair of neighbours names that pair and what the joints show
// is wrong with it, so that the user knows which photo is out of place and what to change.
// Finding out may stitch the pair alone, which ends the engine's stitch.
void ThrowIfPairRefused(int engineCode, const stitchkit::StitchPhotos& photos, const Options& options,
                        const std::string& source)
{
    if (engineCode != QLPROC_ERR_ARGUMENT)
        return;
    std::optional<stitchkit::RefusedPair> pair = stitchkit::FindRefusedPair();
    if (!pair)
        return;
    const std::string both = "photos " + std::to_string(pair->first) + " and " + std::to_string(pair->second);
    if (pair->cause == stitchkit::Refusal::NoOverlap) {
        // A photo given twice far apart is the cause wherever its second place leaves it.
        const stitchkit::RepeatedPhoto repeated = stitchkit::FindRepeatedPhoto(*pair, photos);
        if (repeated.photo)
            throw Failure(kExitNoOverlap, "photo " + std::to_string(repeated.photo) + " is the same picture as photo " +
                                              std::to_string(repeated.sameAs) + ": is a photo given twice?");
        // A path over rows and columns given as a row: its turn down joins one above the other,
        // and may join swapped as well, which is no reverse order.
        if (options.mergeDir == QLDEF_HDIR && stitchkit::JoinOneAboveTheOther(*pair, photos))
            throw Failure(kExitNoOverlap, both + " lie one above the other, not side by side: are the photos a grid "
                                                 "or a column (--arrange grid --columns N, --arrange column)?");
        pair->cause = stitchkit::ExplainNoOverlap(*pair, photos);
    }
    switch (pair->cause) {
    case stitchkit::Refusal::ReverseOrder:
        throw Failure(kExitNoOverlap, both + " overlap the other way round: are the photos in reverse order?");
    case stitchkit::Refusal::SamePicture:
        throw Failure(kExitNoOverlap, both + " are the same picture: is a photo given twice?");
    case stitchkit::Refusal::RingOpen:
        throw Failure(kExitNoOverlap,
                      "the ring does not close: its photos turn " + std::to_string(int(std::lround(pair->ringTurn))) +
                          " degrees in all, not 360, " + FocalUsed(photos, source) +
                          "; a photo may be missing (the widest step is between " + both +
                          "), or the focal length may be wrong");
    case stitchkit::Refusal::NoOverlap:
        break;
    }
    if (options.mergeDir == QLDEF_360) {
        // Every photo of a ring overlaps the next: where two do not, one belongs between them.
        const int needed = stitchkit::PhotosForFullTurn(*pair);
        const int given = int(photos.files.size());
        std::string why = both + " do not overlap: a photo may be missing between them";
        if (needed > given)
            why += " (the ring's other photos are about " + std::to_string(int(std::lround(pair->meanStep))) +
                   " degrees apart, so a full turn takes " + std::to_string(needed) + " photos; " +
                   std::to_string(given) + " are given)";
        else
            why += ", or one is out of place";
        throw Failure(kExitNoOverlap, why);
    }
    throw Failure(kExitNoOverlap, both + " do not overlap");
}

// A joint whose matches show that the focal length used cannot be right may show a double in
// its seam; the user is told which, how far apart its photos stay, and the focal length at which
// they would fit, to give the right one.
void WarnOfUnfittedJoints(const stitchkit::StitchPhotos& photos, const std::string& source)
{
    for (const stitchkit::UnfittedJoint& joint : stitchkit::FindUnfittedJoints())
        std::fprintf(stderr,
                     "qlstitch: warning: the joint of photos %d and %d could not be fitted %s: they stay %s px "
                     "apart, but would come within %s px at about %s mm; the focal length may be wrong\n",
                     joint.first, joint.second, FocalUsed(photos, source).c_str(), OneDecimal(joint.apart).c_str(),
                     OneDecimal(joint.apartFits).c_str(), OneDecimal(joint.focalFactor * photos.focal35mm).c_str());
}

// The writer's encode of the panorama in the engine's memory; what it throws is kept
// for the caller, since it must not pass through the engine.
struct Handover {
    OutputWriter* writer;
    TempFolder* temp;
    std::vector<std::string> madeFiles;
    std::exception_ptr failure;
};

signed char TakePanorama(const unsigned char* bits, unsigned long stride, unsigned long width,
                         unsigned long height, void* user)
{
    auto* handover = static_cast<Handover*>(user);
    try {
        // The render has read every photo's copy: they go while the panorama is encoded.
        // Only the copies made for the engine: the other originals are the user's photos.
        handover->temp->RemoveSoon(handover->madeFiles);
        handover->writer->WriteBands(platform::BottomUpBands(bits, size_t(stride), int(width), int(height)));
        return 1;
    } catch (...) {
        handover->failure = std::current_exception();
        return 0;
    }
}

// The engine reads the user's upright JPEGs where they are when it draws them: a render
// that could not load one names the photo that was removed or changed meanwhile, rather
// than blaming the memory.
void ThrowIfOriginalChanged(int engineCode, const PreparedPhotos& prepared)
{
    if (engineCode != QLPROC_ERR_MEMORY)
        return;
    const std::string changed = prepared.ChangedOriginal();
    if (!changed.empty())
        throw Failure(kExitUnreadablePhoto, changed + ": removed or changed while the panorama was made");
}

void CheckCancel()
{
    if (CancelRequested())
        throw Failure(kExitCancelled, "cancelled");
}

}  // namespace

std::string Stitch(PreparedPhotos& prepared, const Options& options, double focal35mm,
                   TempFolder& temp, OutputWriter& writer)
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
    // No preview is shown: the render is planned from the reported crop and sizes alone,
    // so the merge steps need not draw their panoramas.
    ThrowIfEngineError(QLPROC_DrawMergePreviews(0), "starting the stitch");

    BeginStage("merging");
    g_preview = PreviewResult{};
    const int merged = QLPROC_MergePreview(PreviewCallback);
    const stitchkit::StitchPhotos stitched{fileNames, prepared.dibs, perRow, options.shootingMode, float(focal35mm)};
    const std::string source = FocalSourceText(prepared.photos, options);
    ThrowIfPairRefused(merged, stitched, options, source);
    ThrowIfRingDoesNotFit(merged, stitched, options, source);
    ThrowIfEngineError(merged, "merging");
    WarnOfUnfittedJoints(stitched, source);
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
    CheckOutputFits(options.output, options.scalePercent,
                    [&](double percent) { return PlanRender(preview, k, percent).size; });
    float angle = 0;
    BeginStage("rendering");
    std::string result;
    if (writer.TakesBands()) {
        Handover handover{&writer, &temp, prepared.MadeFiles(), nullptr};
        const int code = QLPROC_MergeOriginalRows(ProgressCallback, request.middleRect,
                                                  (unsigned short)mapping, request.size,
                                                  TakePanorama, &handover, &angle);
        if (handover.failure)
            std::rethrow_exception(handover.failure);
        // The JPEG is in place once the engine has handed its rows over; a stop that came
        // after that (the engine then answers it as cancelled) leaves a saved panorama.
        if (writer.Saved()) {
            EndStage();
            return result;
        }
        ThrowIfOriginalChanged(code, prepared);
        ThrowIfEngineError(code, "rendering the panorama");
    } else {
        result = temp.File("panorama.bmp");
        const int code = QLPROC_MergeOriginalFile(ProgressCallback, request.middleRect, (unsigned short)mapping,
                                                  request.size, result.data(), &angle);
        ThrowIfOriginalChanged(code, prepared);
        ThrowIfEngineError(code, "rendering the panorama");
        temp.RemoveSoon(prepared.MadeFiles());
    }
    EndStage();
    CheckCancel();
    return result;
}

}  // namespace qlstitch
