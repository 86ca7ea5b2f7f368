// The DCF conversion exports; the leading word of the X2 forms is the image handling
// library's RAW object, which a conversion of rows or of a JPEG does not need.
#include "DevDcf.h"
#include "DevStatus.h"
#include "bundle/BundleExport.h"
#include "devlibA.h"

namespace {

// Gathers the long argument lists of the DCF exports into one DcfRequest and sends it to a common
// dispatcher, together with a DcfCore value that picks the conversion. The exports share this
// helper for the common fields, and the two that need more set one extra field on the returned
// request before dispatching it. Pointers are stored as given, without checks or copies of what
// they point to, so the caller's objects must stay alive until the dispatcher returns. The
// dispatcher's status goes back to the caller unchanged.
devlib::DcfRequest Request(qllStream* image, qllStream* thumbnail, uint8_t thumbnailKind,
                           qlBaseFullViewProperties* description, qlBasePictureProperties* picture,
                           qlBaseShootingProperties* shooting, qlRuntimeTypeProperty** list, qllStream* output,
                           uint16_t exifMode)
{
    // The fields landscape and profileJpeg are not assigned in this helper; an export that needs
    // one sets it after the call. A new field in DcfRequest likewise stays as its own definition
    // leaves it until a line is added here.
    devlib::DcfRequest r;
    r.image = image;
    r.thumbnail = thumbnail;
    r.thumbnailKind = thumbnailKind;
    r.description = description;
    r.picture = picture;
    r.shooting = shooting;
    r.list = list;
    r.output = output;
    r.exifMode = exifMode;
    return r;
}

}  // namespace

// The four unnamed integers keep the argument positions callers rely on, but their values are
// dropped: whatever is passed there, the request comes out the same.
PANOQUILT_EXPORT int32_t QLDevelopConvertToDCFeX(qllStream* image, qllStream* thumbnail, uint8_t thumbnailKind,
                                                 uint32_t, uint32_t, uint32_t, uint32_t,
                                                 qlBaseFullViewProperties* description,
                                                 qlBasePictureProperties* picture, qlBaseShootingProperties* shooting,
                                                 qlRuntimeTypeProperty** list, qllStream* output, uint16_t exifMode)
{
    using namespace devlib;
    return qlDevConvertToDCFDispatch(
        Request(image, thumbnail, thumbnailKind, description, picture, shooting, list, output, exifMode),
        DcfCore::Plain);
}

// Builds exactly the same request as the form without the leading word and picks the same core, so
// for equal remaining arguments both lead to the same dispatch.
PANOQUILT_EXPORT int32_t QLDevelopConvertToDCFeX2(uintptr_t, qllStream* image, qllStream* thumbnail,
                                                  uint8_t thumbnailKind, uint32_t, uint32_t, uint32_t, uint32_t,
                                                  qlBaseFullViewProperties* description,
                                                  qlBasePictureProperties* picture,
                                                  qlBaseShootingProperties* shooting, qlRuntimeTypeProperty** list,
                                                  qllStream* output, uint16_t exifMode)
{
    using namespace devlib;
    return qlDevConvertToDCFDispatch(
        Request(image, thumbnail, thumbnailKind, description, picture, shooting, list, output, exifMode),
        DcfCore::Plain);
}

// As the X2 form with the thumbnail always 160 x 120.
PANOQUILT_EXPORT int32_t QLDevelopConvertToDCFeX3(uintptr_t, qllStream* image, qllStream* thumbnail,
                                                  uint8_t thumbnailKind, uint32_t, uint32_t, uint32_t, uint32_t,
                                                  qlBaseFullViewProperties* description,
                                                  qlBasePictureProperties* picture,
                                                  qlBaseShootingProperties* shooting, qlRuntimeTypeProperty** list,
                                                  qllStream* output, uint16_t exifMode)
{
    using namespace devlib;
    // A named request is needed here because one more field has to be set between building and
    // dispatching.
    DcfRequest r = Request(image, thumbnail, thumbnailKind, description, picture, shooting, list, output, exifMode);
    r.landscape = 1;
    return qlDevConvertToDCFDispatch(r, DcfCore::Plain);
}

// Also carries over the ICC profile segments of a further JPEG.
PANOQUILT_EXPORT int32_t QLDevelopConvertToDCFForYB(uintptr_t, qllStream* image, qllStream* thumbnail,
                                                    uint8_t thumbnailKind, uint32_t, uint32_t, uint32_t, uint32_t,
                                                    qlBaseFullViewProperties* description,
                                                    qlBasePictureProperties* picture,
                                                    qlBaseShootingProperties* shooting, qlRuntimeTypeProperty** list,
                                                    qllStream* output, uint16_t exifMode, qllStream* profileJpeg)
{
    using namespace devlib;
    DcfRequest r = Request(image, thumbnail, thumbnailKind, description, picture, shooting, list, output, exifMode);
    // The further JPEG travels inside the request, while the core value passed next selects the
    // variant that deals with profiles. The two belong together: the other exports pass
    // DcfCore::Plain and leave this field alone.
    r.profileJpeg = profileJpeg;
    return qlDevConvertToDCFDispatch(r, DcfCore::WithProfiles);
}
