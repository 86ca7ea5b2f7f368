// Turning images by quarter turns, by image kind: JPEG files losslessly with their thumbnail
// and properties, BMP files and pixel rows in strips.
#include "DevConversions.h"
#include "DevReduction.h"
#include "DevRotation.h"
#include "DevStatus.h"
#include "bundle/BundleExport.h"
#include "devlibA.h"

namespace {

// Dispatches a rotation to the JPEG, BMP or pixel row routine according to the image kind. The
// general export checks its streams, and for pixel rows the size too, then passes the routine's
// result through one status translation. The exports for a single format skip both and return the
// inner result directly.
constexpr uint8_t kKindJpegFile = 5;

int32_t Exported(int32_t result)
{
    // Only the low 16 bits decide whether a result is an error; with those at zero the value
    // passes through whole.
    if ((result & 0xFFFF) == 0)
        return result;
    // Bits 24 to 30 are cleared and replaced by this library's prefix, while the sign bit and the
    // low 24 bits stay. A result of 0x02000060 thus becomes 0x60 combined with kPrefix.
    return static_cast<int32_t>((static_cast<uint32_t>(result) & 0x80FFFFFFu) | uint32_t(devlib::kPrefix));
}

}  // namespace

PANOQUILT_EXPORT int32_t QLDevelopRotateBMP(qllStream* source, qllStream* destination, int16_t angle)
{
    return devlib::qlDevRotateBMP(source, destination, angle);
}

PANOQUILT_EXPORT int32_t QLDevelopRotateJPEG(qllStream* source, int16_t angle, qllStream* destination)
{
    return devlib::qlDevRotateJpeg(source, angle, destination);
}

PANOQUILT_EXPORT int32_t QLDevelopRotatePropertiesWithRttArray(qlBaseFullViewProperties* fullView, uint32_t* count,
                                                               qlRuntimeTypeProperty** list, int32_t angle,
                                                               qllStream* scratch)
{
    return devlib::qlDevRotateProperties(fullView, count, list, angle, scratch);
}

PANOQUILT_EXPORT int32_t QLDevelopRotateImage(qllStream* source, uint8_t kind, int16_t angle, const int32_t* size,
                                              qllStream* destination)
{
    using namespace devlib;
    if (source == nullptr || destination == nullptr)
        return kErrNullPointer;
    switch (kind) {
    case kKindJpeg:
    case kKindJpegFile:
        return Exported(qlDevRotateJpeg(source, angle, destination));
    case kKindBmpBottomUp:
    case kKindBmpTopDown:
        return Exported(qlDevRotateBMP(source, destination, angle));
    case kKindRgbRows:
    case kKindRgb48Rows: {
        // Bare rows carry no header to read dimensions from, so this is the one group of kinds
        // that needs the size; for the others it may be null.
        if (size == nullptr)
            return kErrNullPointer;
        if (size[0] <= 0 || size[1] <= 0)
            return kErrBadValue;
        const auto width = static_cast<uint32_t>(size[0]);
        const bool wide = kind == kKindRgb48Rows;
        // Rows are taken as tightly packed, three samples a pixel: a width of 100 gives 300 bytes
        // a row at 8 bits and 600 at 16 bits.
        return Exported(qlDevRotatePixels(source, destination, angle, width, static_cast<uint32_t>(size[1]),
                                          wide ? 16 : 8, width * (wide ? 6 : 3), 0));
    }
    default:
        return kPrefix | kNotSupported;
    }
}
