/*
 * Turns a develop request into output by one of two roads: the RAW module, or the JPEG embedded in
 * the file. The entry point wraps the output in a progress stage, checks the object and sends the
 * embedded types straight to the embedded develop. The other types go to the core, which works out
 * the output size, builds the stage chain and picks the road by comparing the current parameters
 * with those at capture. If the embedded road answers kMissing, the module takes over on the same
 * chain. Stages are closed from the innermost outwards, and a failure at closing counts when
 * nothing failed earlier.
 */
#include <cstring>

#include "DevDevelop.h"
#include "DevModuleDevelop.h"
#include "DevParamSets.h"
#include "DevParamTables.h"
#include "DevScaleStages.h"
#include "DevStage.h"
#include "DevStageChain.h"

namespace devlib {

namespace {

// Scales are in 4096ths, so 2048 is half size. The same 2048 added before a division rounds to the
// nearest pixel.
constexpr int32_t kFullScale = 4096;
// The preview of family 1, and the smallest that family 0 accepts.
constexpr int32_t kStandardPreviewWidth = 640;
constexpr int32_t kStandardPreviewHeight = 480;
constexpr int32_t kNoChain = 2;

struct OutputSize {
    int32_t width;
    int32_t height;
    int32_t scale;
};

// An item that the family has no field for reads as 0, so the tests for 1 or 2 in NeedsModule
// simply do not match.
int32_t ItemOf(const qlDevT_RAWObject& object, const qlDevT_ParamSet& set, uint32_t id)
{
    uint32_t offset = 0;
    return FieldOf(object.info.family, id, offset) ? Get32(set, offset) : 0;
}

// Right and bottom are inclusive edges, and a zero in either means that no area is asked for; left
// and top play no part.
bool IsArea(const qlDevT_Dimension* region)
{
    return region != nullptr && region->right != 0 && region->bottom != 0;
}

// A region must lie inside the picture at its scale (its rectangle is in pixels of that picture);
// the module and the chain would otherwise be handed a negative or wrapped size.
bool AreaFits(const qlDevT_RAWObject& object, const qlDevT_Dimension& r)
{
    const qlBaseFullViewProperties& f = object.info.fullView;
    int32_t width = f.storedWidth, height = f.storedHeight;
    // For a stored width of 6000 at scale 2048 the picture is 3000 wide, so right may be at most
    // 2999. A scale outside 1 to 4095 measures against the stored size.
    if (r.scale >= 1 && r.scale < kFullScale) {
        width = (r.scale * width + 2048) / kFullScale;
        height = (r.scale * height + 2048) / kFullScale;
    }
    return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom && r.right < width && r.bottom < height;
}

// An area gives its own extent, a region without one scales the whole picture, and no region means
// the stored size at full scale.
OutputSize SizeOf(const qlDevT_RAWObject& object, uint32_t type, const qlDevT_Dimension* region)
{
    const qlBaseFullViewProperties& f = object.info.fullView;
    OutputSize size{f.storedWidth, f.storedHeight, kFullScale};
    if (IsArea(region)) {
        size = {static_cast<int16_t>(region->right - region->left + 1),
                static_cast<int16_t>(region->bottom - region->top + 1), region->scale};
    } else if (region != nullptr) {
        size.scale = region->scale;
        if (region->scale >= 1 && region->scale < kFullScale) {
            size.width = (region->scale * f.storedWidth + 2048) / kFullScale;
            size.height = (region->scale * f.storedHeight + 2048) / kFullScale;
        }
    }
    // Comes last because a thumbnail has its fixed size whatever the region says; the scale is
    // left as it was.
    if (type == kDevelopThumbnail)
        size.width = kThumbnailWidth, size.height = kThumbnailHeight;
    return size;
}

void WriteWholeOutput(qlDevT_Dimension* region, int32_t width, int32_t height)
{
    if (region == nullptr)
        return;
    region->width = width;
    region->height = height;
    region->left = 0;
    region->right = width - 1;
    region->top = 0;
    region->bottom = height - 1;
}

// The road of a develop with the capture's parameters, through the embedded preview or
// thumbnail when that holds what was asked; kMissing when the module must develop.
int32_t EmbeddedRoad(qlDevT_RAWObject& object, uint32_t type, uint8_t lineKind, qlDevT_Dimension* region,
                     const OutputSize& size, int32_t previewWidth, int32_t previewHeight, qllStream* chain)
{
    if (type == kDevelopThumbnail) {
        const int32_t status = qlDevDevelopEmbedded(object, kEmbeddedThumbnail, lineKind, chain);
        if (status == 0)
            WriteWholeOutput(region, kThumbnailWidth, kThumbnailHeight);
        return status;
    }
    // Sits in front of the chain and brings the preview to the output size, so the chain sees
    // lines of the size it was described with.
    qllStream* scale = qlDevCreateScaleStage(chain, static_cast<uint32_t>(previewWidth),
                                             static_cast<uint32_t>(previewHeight), static_cast<uint32_t>(size.width),
                                             static_cast<uint32_t>(size.height));
    if (scale == nullptr)
        return kNoChain;
    const int32_t status = qlDevDevelopEmbedded(object, kEmbeddedPreview, lineKind, scale);
    if (status == 0)
        WriteWholeOutput(region, size.width, size.height);
    // Closed here, while the chain it writes into is still open; the core closes the chain
    // afterwards.
    qlDevDisposeScaleStage(scale);
    return status;
}

// Whether a develop with the capture's parameters must still go to the module.
bool NeedsModule(const qlDevT_RAWObject& object, uint32_t type, uint8_t lineKind, const qlDevT_Dimension* region,
                 const OutputSize& size, int32_t previewWidth, int32_t previewHeight)
{
    const qlDevT_ParamSet& set = object.reflected;
    const bool linear = ItemOf(object, set, item::kLinear) == 1;
    // The embedded JPEG holds 8-bit samples; 16-bit lines come from the module.
    if (linear || lineKind != kLineKind8Bit)
        return true;
    // Placed after the test above, so a linear or 16-bit thumbnail still goes to the module.
    if (type == kDevelopThumbnail)
        return false;
    // The preview is only ever reduced. With a 640 x 480 preview and a stored 6000 x 4000, scale
    // 410 asks for 601 x 400 and can use it, while scale 512 asks for 750 x 500 and needs the
    // module.
    return IsArea(region) || size.width > previewWidth || size.height > previewHeight ||
           ItemOf(object, set, item::k100c) == 2 || size.scale == kFullScale;
}

}  // namespace

void DevelopPreviewSize(const qlDevT_RAWObject& object, int32_t& width, int32_t& height)
{
    if (object.info.family == 1) {
        width = kStandardPreviewWidth;
        height = kStandardPreviewHeight;
        return;
    }
    PreviewSize(object, width, height);
}

int32_t qlDevDevelopCore(qlDevT_RAWObject& object, uint32_t type, uint8_t format, qlDevT_Dimension* region,
                         qllStream* output)
{
    const qlBaseFullViewProperties& full = object.info.fullView;
    int32_t previewWidth = 0, previewHeight = 0;
    DevelopPreviewSize(object, previewWidth, previewHeight);
    // Looser than the test in qlDevDevelopEx: a preview under 640 x 480 passes here, but not an
    // empty one or one larger than the picture.
    if (object.info.family == 0 && (previewWidth == 0 || previewHeight == 0 || previewWidth > full.view.width ||
                                    previewHeight > full.view.height))
        return kNotRaw;
    if (IsArea(region) && !AreaFits(object, *region))
        return kBadValue;

    const OutputSize size = SizeOf(object, type, region);
    // Catches what SizeOf can still yield: 1000 pixels at scale 1 round to 0, and an area 40000
    // wide turns negative in 16 bits.
    if (size.width <= 0 || size.height <= 0)
        return kBadValue;
    // Starts as a copy of the picture's view; kind, size and resolution are then replaced to
    // describe the output.
    qlBaseFullViewProperties description{};
    description.view = full.view;
    description.view.imageKind = format;
    description.view.width = static_cast<uint16_t>(size.width);
    description.view.height = static_cast<uint16_t>(size.height);
    description.view.xResolution = full.storedXResolution;
    description.view.yResolution = full.storedYResolution;
    // Filled in before the develop, so the module is handed the region with its output size
    // already set.
    if (region != nullptr) {
        region->width = size.width;
        region->height = size.height;
    }

    uint8_t lineKind = 0;
    // Other formats leave here, before there is a chain to close.
    switch (format) {
    case 2: case 3: case 4: case 13: case 14: lineKind = kLineKind8Bit; break;
    case 7: lineKind = kLineKind16Bit; break;
    default: return kUnsupportedFormat;
    }
    qllStream* chain = qlDevCreateStageChain(output, 3, &description, lineKind);
    if (chain == nullptr)
        return kNoChain;

    // Any answer but 1 counts as changed, which sends the develop to the module.
    const bool unchanged = qlDevCompareSets(object, kReflectedSet, kAtCapture, false) == 1;
    int32_t status = kMissing;
    bool viaModule = !unchanged || type == kDevelopFull ||
                     NeedsModule(object, type, lineKind, region, size, previewWidth, previewHeight);
    if (!viaModule) {
        status = EmbeddedRoad(object, type, lineKind, region, size, previewWidth, previewHeight, chain);
        // Only kMissing falls back to the module; any other failure of the embedded road is final.
        viaModule = status == kMissing;
    }
    if (viaModule)
        status = qlDevCallModuleDevelop(object, type, lineKind, region, chain);
    // The chain is closed after failures too. Its own status is used only when the develop
    // succeeded, so the first error is the one reported.
    const int32_t disposed = qlDevDisposeStageChain(chain);
    return status == 0 ? disposed : status;
}

int32_t qlDevDevelopEx(qlDevT_RAWObject* object, uint32_t type, uint8_t format, qlDevT_Dimension* region,
                       qllStream* output)
{
    if (object == nullptr)
        return kErrNullObject;
    if (output == nullptr)
        return kErrNullPointer;
    int32_t status = 0;
    qllStream* progress = qlDevCreateProgressStage(nullptr, output, 1, &status);
    if (progress == nullptr)
        return Prefixed(status);

    const qlBaseFullViewProperties& full = object->info.fullView;
    int32_t previewWidth = 0, previewHeight = 0;
    DevelopPreviewSize(*object, previewWidth, previewHeight);
    // Only family 0 is tested, as its preview size comes from the file; family 1 has a fixed one.
    const bool previewFits = object->info.family != 0 ||
                             (previewWidth >= kStandardPreviewWidth && previewHeight >= kStandardPreviewHeight &&
                              previewWidth <= full.view.width && previewHeight <= full.view.height);
    // Applies to the embedded types as well: the viewed and stored sizes must agree before
    // anything is developed.
    if (full.view.width != full.storedWidth || full.view.height != full.storedHeight || !previewFits) {
        status = kNotRaw;
    } else {
        switch (type) {
        case kDevelopFull:
        case kDevelopThumbnail:
        case kDevelopScaled:
            if (object->info.family > 1)
                status = kNotSupported;
            else if (type == kDevelopFull && region != nullptr &&
                     ((region->scale != 0 && region->scale != 4096) || region->right != 0 || region->bottom != 0))
                status = kNotSupported;
            else
                status = qlDevDevelopCore(*object, type, format, region, progress);
            break;
        case kDevelopPreview:
        case kDevelopPreviewToo:
            status = qlDevDevelopEmbedded(*object, kEmbeddedPreview, format, progress);
            if (status == 0)
                WriteWholeOutput(region, previewWidth, previewHeight);
            break;
        case kDevelopCameraThumbnail:
            status = qlDevDevelopEmbedded(*object, kEmbeddedThumbnail, format, progress);
            // The size comes from the object's own view record, not from the fixed 160 x 120.
            if (status == 0)
                WriteWholeOutput(region, object->info.view.width, object->info.view.height);
            break;
        default:
            status = kBadValue;
        }
    }
    // Every type, the refused ones included, ends here, so the progress stage is closed once on
    // each path.
    qlDevDisposeProgressStage(progress);
    return Prefixed(status);
}

}  // namespace devlib
