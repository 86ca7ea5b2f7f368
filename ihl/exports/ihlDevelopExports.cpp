// Develops, conversions, rotation, view encoding, histograms and tone curves.
#include <algorithm>

#include "bundle/BundleExport.h"
#include "ihlCameraLine.h"
#include "ihlConvert.h"
#include "ihlDevelop.h"
#include "ihlDevelopApi.h"
#include "ihlHistogram.h"
#include "ihlImageHandling.h"
#include "ihlParse.h"

// Develops, converts and codes images, counts histograms and maps tone curves for callers that
// hold plain handles and streams. The image calls resolve the handle to an object first, because
// the functions behind them take objects, and the status from below goes back unchanged. The
// histogram call does more work itself: it picks one or two counting passes from its flags and
// hands out the bins. The position and table conversions involve no image and call straight into
// the second line's function table.
PANOQUILT_EXPORT int32_t IHL_Develop(uintptr_t handle, uint32_t type, uint8_t outputKind, qlDevT_Dimension* dimension,
                                     qllStream* output)
{
    ihl::ImageObject* object = ihl::ObjectOfHandle(handle);
    if (object == nullptr)
        return IHL_ERR_NULL_OBJECT;
    if (output == nullptr)
        return IHL_ERR_NULL_POINTER;
    return ihl::Develop(*object, type, outputKind, dimension, output);
}

PANOQUILT_EXPORT int32_t IHL_Convert(uintptr_t handle, qllStream* mainPixels, qllStream* thumbnailPixels,
                                     int32_t thumbnailWidth, int32_t thumbnailHeight, uint8_t outputKind,
                                     const uint8_t* properties, const uint16_t* leaveOut, qllStream* output)
{
    ihl::ImageObject* object = nullptr;
    // Handle 0 is a legal way to convert without an image object, and Convert then receives null.
    // Only a non-zero handle that does not resolve is an error, so the zero test has to come
    // before the lookup.
    if (handle != 0) {
        object = ihl::ObjectOfHandle(handle);
        if (object == nullptr)
            return IHL_ERR_NULL_OBJECT;
    }
    return ihl::Convert(object, mainPixels, thumbnailPixels, thumbnailWidth, thumbnailHeight, outputKind, properties,
                        leaveOut, output);
}

PANOQUILT_EXPORT int32_t IHL_RotateImage(qllStream* source, uint8_t kind, int16_t code, qllStream* destination)
{
    return ihl::RotateImage(source, kind, code, destination);
}

PANOQUILT_EXPORT int32_t IHL_EncodeView(qllStream* pixels, uint8_t outputKind, const int32_t* size, uint32_t,
                                        qllStream* output)
{
    return ihl::EncodeView(pixels, outputKind, size, output);
}

PANOQUILT_EXPORT int32_t IHL_DecodeView(uint32_t, qllStream* jpeg, uint32_t, uint8_t kind, qlDevT_Dimension* dimension,
                                        qllStream* pixels)
{
    return ihl::DecodeView(jpeg, kind, dimension, pixels);
}

PANOQUILT_EXPORT int32_t IHL_EncodePlainJpegWithQ(qllStream* pixels, int32_t width, int32_t height, int32_t quality,
                                                  qllStream* jpeg)
{
    return ihl::EncodePlainJpeg(pixels, width, height, quality, jpeg);
}

PANOQUILT_EXPORT int32_t IHL_GetHistgramData(qllStream* pixels, uint8_t kind, uint32_t flags, const qlSize* size,
                                             const qlRect* rect, uint16_t normalise, uint32_t* luminance,
                                             uint32_t* red, uint32_t* green, uint32_t* blue)
{
    if (pixels == nullptr || size == nullptr)
        return IHL_ERR_NULL_POINTER;
    // Only IHL_KIND_PIXELS is counted; another kind returns the bare status 1 before either pass
    // runs.
    if (kind != IHL_KIND_PIXELS)
        return 1;
    if ((flags & (IHL_HISTOGRAM_RED | IHL_HISTOGRAM_GREEN | IHL_HISTOGRAM_BLUE)) != 0) {
        // One colour pass counts all three channels, so the bins go to local arrays first and only
        // the flagged channels are copied out. With just IHL_HISTOGRAM_RED set, green and blue may
        // be null.
        uint32_t colours[3][256];
        uint32_t* bins[3] = {colours[0], colours[1], colours[2]};
        if (int32_t status = ihl::HistogramOf(pixels, *size, rect, normalise != 0, ihl::HistogramPass::Colour, bins);
            status != 0)
            return status;
        const uint32_t bits[3] = {IHL_HISTOGRAM_RED, IHL_HISTOGRAM_GREEN, IHL_HISTOGRAM_BLUE};
        uint32_t* destinations[3] = {red, green, blue};
        for (int c = 0; c < 3; ++c) {
            if ((flags & bits[c]) == 0)
                continue;
            // Destinations are tested one at a time in red, green, blue order, so a null green is
            // reported after a requested red has already been filled.
            if (destinations[c] == nullptr)
                return IHL_ERR_NULL_POINTER;
            std::copy_n(colours[c], 256, destinations[c]);
        }
    }
    // Without the luminance flag the call ends in success here; with none of the four flags set it
    // has written nothing.
    if ((flags & IHL_HISTOGRAM_LUMINANCE) == 0)
        return 0;
    if (luminance == nullptr)
        return IHL_ERR_NULL_POINTER;
    // The luminance pass fills the caller's array directly through the first slot, with no local
    // copy in between.
    uint32_t* bins[3] = {luminance, nullptr, nullptr};
    return ihl::HistogramOf(pixels, *size, rect, normalise != 0, ihl::HistogramPass::Luminance, bins);
}

// The second line's conversions serve both lines.
PANOQUILT_EXPORT int32_t IHL_NormalPosToLogPos(uint16_t position, uint16_t* result)
{
    if (result == nullptr)
        return IHL_ERR_NULL_POINTER;
    // The slot is looked up on each call and may be empty. A null result has already been reported
    // by then, so IHL_ERR_NOT_BOUND tells the caller that the pointer was given but the function
    // is absent.
    auto convert = ihl::SlotOf<ihl::DevelopPosFn>(ihl::Line::Second, ihl::kSlotDevelopNomalPosToLogPos);
    return convert != nullptr ? convert(position, result) : IHL_ERR_NOT_BOUND;
}

PANOQUILT_EXPORT int32_t IHL_LogPosToNormalPos(uint16_t position, uint16_t* result)
{
    if (result == nullptr)
        return IHL_ERR_NULL_POINTER;
    auto convert = ihl::SlotOf<ihl::DevelopPosFn>(ihl::Line::Second, ihl::kSlotDevelopLogPosToNormalPos);
    return convert != nullptr ? convert(position, result) : IHL_ERR_NOT_BOUND;
}

PANOQUILT_EXPORT int32_t IHL_NormalTblToLogTbl(const uint16_t* source, uint16_t* destination)
{
    if (source == nullptr || destination == nullptr)
        return IHL_ERR_NULL_POINTER;
    auto convert = ihl::SlotOf<ihl::DevelopTblFn>(ihl::Line::Second, ihl::kSlotDevelopNormalTblToLogTbl);
    return convert != nullptr ? convert(source, destination) : IHL_ERR_NOT_BOUND;
}

PANOQUILT_EXPORT int32_t IHL_GetSplineArray(uint32_t modelId, uint16_t count, const void* points, uint16_t length,
                                            uint16_t maximum, uint16_t* table)
{
    if (table == nullptr)
        return IHL_ERR_NULL_POINTER;
    return ihl::SplineArray(modelId, count, points, length, maximum, table);
}
