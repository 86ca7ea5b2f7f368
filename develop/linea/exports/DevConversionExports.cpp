// The conversion exports of rows into Exif-TIFF files; the leading word of the X2 form is the
// image handling library's RAW object, which a conversion of rows does not need.
#include "DevConversions.h"
#include "bundle/BundleExport.h"
#include "devlibA.h"

// Two exported entry points feed one shared conversion and hand its status back unchanged, so
// argument checks and error codes are left to that call. They differ in how the two words between
// the description and the property list arrive: as plain integers in the first form, as typed
// picture and shooting pointers in the second. The shared call has a single parameter order, and
// both forms must keep to it.
PANOQUILT_EXPORT int32_t QLDevelopConvertToExifTiffeX(qllStream* pixels, uint8_t mode, uintptr_t writerWord,
                                                      uint8_t pixelKind, uint16_t width, uint16_t height,
                                                      qlBaseFullViewProperties* description, uintptr_t codecWord1,
                                                      uintptr_t codecWord2, qlRuntimeTypeProperty** list,
                                                      qllStream* output, uint16_t listCount)
{
    return devlib::qlDevConvertToExifTiff(pixels, mode, writerWord, pixelKind, width, height, description,
                                          codecWord1, codecWord2, list, output, listCount);
}

PANOQUILT_EXPORT int32_t QLDevelopConvertToExifTiffeX2(uintptr_t, qllStream* pixels, uint8_t mode,
                                                       uintptr_t writerWord, uint8_t pixelKind, uint16_t width,
                                                       uint16_t height, qlBaseFullViewProperties* description,
                                                       qlBasePictureProperties* picture,
                                                       qlBaseShootingProperties* shooting,
                                                       qlRuntimeTypeProperty** list, qllStream* output,
                                                       uint16_t listCount)
{
    // The shared conversion takes these two as integer words, hence the casts; uintptr_t holds a
    // pointer without loss. Once both are integers the compiler can no longer notice a swap, so
    // picture has to stay ahead of shooting.
    return devlib::qlDevConvertToExifTiff(pixels, mode, writerWord, pixelKind, width, height, description,
                                          reinterpret_cast<uintptr_t>(picture), reinterpret_cast<uintptr_t>(shooting),
                                          list, output, listCount);
}
