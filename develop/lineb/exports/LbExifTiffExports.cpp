/*
 * Writes rows of pixels as an Exif-TIFF file through one writer, qlExifTiffWrite, whose record is
 * filled by position. The plain export fills the tail of that record with fixed values, and the eX
 * form takes them from the caller. The eX2 form calls the eX form and passes its status through
 * Prefixed, so a change to eX reaches both.
 */
#include "LbExifTiffWriter.h"
#include "LbStatus.h"
#include "bundle/BundleExport.h"
#include "devlibB.h"

using namespace devlibb;

// The tail false, 0, 4, 0, 0 stands where the eX form puts true, the writer option, the source
// kind and the source width and height. The zeros are therefore the option and the two sizes, and
// 4 is the source kind.
PANOQUILT_EXPORT int32_t QLDevelopConvertToExifTiff(qllStream* pixels, uint8_t bitsMode, qlBaseFullViewProperties* d,
                                                    qlBasePictureProperties* picture,
                                                    qlBaseShootingProperties* shooting, qlRuntimeTypeProperty** list,
                                                    qllStream* output, uint16_t option)
{
    return qlExifTiffWrite({pixels, bitsMode, d, picture, shooting, list, output, option, false, 0, 4, 0, 0});
}

PANOQUILT_EXPORT int32_t QLDevelopConvertToExifTiffeX(qllStream* pixels, uint8_t bitsMode, uint32_t writerOption,
                                                      uint8_t sourceKind, uint16_t sourceWidth, uint16_t sourceHeight,
                                                      qlBaseFullViewProperties* d, qlBasePictureProperties* picture,
                                                      qlBaseShootingProperties* shooting,
                                                      qlRuntimeTypeProperty** list, qllStream* output,
                                                      uint16_t option)
{
    return qlExifTiffWrite({pixels, bitsMode, d, picture, shooting, list, output, option, true, writerOption,
                            sourceKind, sourceWidth, sourceHeight});
}

// The writer word is pointer-wide here and is cut to its low 32 bits: on a 64-bit build
// 0x100000002 arrives as 2.
PANOQUILT_EXPORT int32_t QLDevelopConvertToExifTiffeX2(uintptr_t, qllStream* pixels, uint8_t bitsMode,
                                                       uintptr_t writerOption, uint8_t sourceKind,
                                                       uint16_t sourceWidth, uint16_t sourceHeight,
                                                       qlBaseFullViewProperties* d, qlBasePictureProperties* picture,
                                                       qlBaseShootingProperties* shooting,
                                                       qlRuntimeTypeProperty** list, qllStream* output,
                                                       uint16_t option)
{
    return Prefixed(QLDevelopConvertToExifTiffeX(pixels, bitsMode, static_cast<uint32_t>(writerOption), sourceKind, sourceWidth, sourceHeight,
                                                 d, picture, shooting, list, output, option));
}
