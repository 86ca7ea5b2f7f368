// The extended conversion, the copy with an XMP rating, and saving an image.
#include "bundle/BundleExport.h"
#include "ihlConvertEx.h"
#include "ihlDevelopApi.h"
#include "ihlImageHandling.h"
#include "ihlSaveImage.h"
#include "ihlLibrary.h"
#include "ihlXmpRating.h"

// Exported entry points that turn image handles into objects and pass the work to the ihl
// functions, whose status goes back unchanged. The conversion accepts handle 0 and goes on with a
// null object, while a nonzero handle that resolves to nothing ends with IHL_ERR_NULL_OBJECT. The
// rating call needs a real object, and saving takes no handle at all, only paths and pixel
// records.
PANOQUILT_EXPORT int32_t IHL_ConvertEx(uintptr_t handle, qllStream* mainPixels, const int32_t* mainSize,
                                       qllStream* thumbnailPixels, const int32_t* thumbnailSize, uint8_t outputKind,
                                       qlRuntimeTypeProperty* const* properties, const uint16_t* leaveOut,
                                       qllStream* output)
{
    ihl::ImageObject* object = nullptr;
    if (handle != 0) {
        object = ihl::ObjectOfHandle(handle);
        if (object == nullptr)
            return IHL_ERR_NULL_OBJECT;
    }
    return ihl::ConvertEx(object, mainPixels, mainSize, thumbnailPixels, thumbnailSize, outputKind, properties,
                          leaveOut, output);
}

PANOQUILT_EXPORT int32_t IHL_AppendXMPRating(uintptr_t handle, double rating, qllStream* destination,
                                             uint16_t* written, uint32_t, uint16_t* second)
{
    // The factory is tested before the handle, so an unbound library answers IHL_ERR_NOT_BOUND
    // even when the handle is bad too. Handle 0 gets no exception here, because the object is
    // dereferenced below.
    if (ihl::ComponentFactory() == nullptr)
        return IHL_ERR_NOT_BOUND;
    ihl::ImageObject* object = ihl::ObjectOfHandle(handle);
    if (object == nullptr)
        return IHL_ERR_NULL_OBJECT;
    return ihl::AppendXmpRating(*object, rating, destination, written, second);
}

PANOQUILT_EXPORT int32_t IHL_SaveImage(const char* source, const ihl_PixelRecord* main,
                                       const ihl_PixelRecord* thumbnail, const ihl_SaveSettings* settings,
                                       const char* text, qlRuntimeTypeProperty* const* extra, uint32_t,
                                       const char* destination)
{
    return ihl::SaveImage(source, main, thumbnail, settings, text, extra, destination);
}
