// The DCF conversions, all on one writer core; they differ in whether the caller's records are
// complete and where the properties of a finished file come from.
#include "LbDcfWriter.h"
#include "LbStatus.h"
#include "bundle/BundleExport.h"

using namespace devlibb;

namespace {

// Puts the arguments into the record qlDcfWrite takes, in the order of its fields, with a literal
// 0 between complete and app1 that is the same for all the exports here. The three app values are
// 1, 1, 1 except in QLDevelopConvertToDCFForYB, which is also the one caller that hands over a
// source stream.
int32_t Write(qllStream* pixels, qllStream* thumbnail, uint8_t kind, qlBaseFullViewProperties* d,
              qlBasePictureProperties* picture, qlBaseShootingProperties* shooting, qlRuntimeTypeProperty** list,
              qllStream* output, int16_t complete, int32_t app1, int32_t app2, int32_t app13, qllStream* source)
{
    // The braces match by position, so neighbours of one type, such as pixels and thumbnail or
    // app1 and app2, could change places without a compile error.
    return qlDcfWrite({pixels, thumbnail, kind, d, picture, shooting, list, output, complete, 0, app1, app2, app13,
                       source});
}

}  // namespace

// Passes 0 for complete, as the caller has no argument for it. The status goes back as qlDcfWrite
// gave it, without Prefixed.
PANOQUILT_EXPORT int32_t QLDevelopConvertToDCF(qllStream* pixels, qllStream* thumbnail, uint8_t kind, uint32_t,
                                               uint32_t, uint32_t, uint32_t, qlBaseFullViewProperties* d,
                                               qlBasePictureProperties* picture, qlBaseShootingProperties* shooting,
                                               qlRuntimeTypeProperty** list, qllStream* output)
{
    return Write(pixels, thumbnail, kind, d, picture, shooting, list, output, 0, 1, 1, 1, nullptr);
}

// Same call as QLDevelopConvertToDCF, but the caller's own complete value goes through; passing 0
// gives the same result as that export.
PANOQUILT_EXPORT int32_t QLDevelopConvertToDCFeX(qllStream* pixels, qllStream* thumbnail, uint8_t kind, uint32_t,
                                                 uint32_t, uint32_t, uint32_t, qlBaseFullViewProperties* d,
                                                 qlBasePictureProperties* picture, qlBaseShootingProperties* shooting,
                                                 qlRuntimeTypeProperty** list, qllStream* output, int16_t complete)
{
    return Write(pixels, thumbnail, kind, d, picture, shooting, list, output, complete, 1, 1, 1, nullptr);
}

// Ignores its leading word and otherwise writes just as QLDevelopConvertToDCFeX does. The
// difference the caller sees is the status, which goes through Prefixed first.
PANOQUILT_EXPORT int32_t QLDevelopConvertToDCFeX2(uint32_t, qllStream* pixels, qllStream* thumbnail, uint8_t kind,
                                                  uint32_t, uint32_t, uint32_t, uint32_t, qlBaseFullViewProperties* d,
                                                  qlBasePictureProperties* picture,
                                                  qlBaseShootingProperties* shooting, qlRuntimeTypeProperty** list,
                                                  qllStream* output, int16_t complete)
{
    return Prefixed(Write(pixels, thumbnail, kind, d, picture, shooting, list, output, complete, 1, 1, 1, nullptr));
}

// Passes the app values -1, 2, -1 and the caller's source stream, where the other conversions pass
// 1, 1, 1 and null.
PANOQUILT_EXPORT int32_t QLDevelopConvertToDCFForYB(uint32_t, qllStream* pixels, qllStream* thumbnail, uint8_t kind,
                                                    uint32_t, uint32_t, uint32_t, uint32_t,
                                                    qlBaseFullViewProperties* d, qlBasePictureProperties* picture,
                                                    qlBaseShootingProperties* shooting, qlRuntimeTypeProperty** list,
                                                    qllStream* output, int16_t complete, qllStream* source)
{
    return Prefixed(Write(pixels, thumbnail, kind, d, picture, shooting, list, output, complete, -1, 2, -1, source));
}
