// Parsing on a client's request, the JPEG check and the vanishing-property scan.
#include "bundle/BundleExport.h"
#include "ihlCameraLine.h"
#include "ihlImageHandling.h"
#include "ihlParse.h"
#include "ihlProperties.h"
#include "ihlRotationTest.h"
#include "ihlVanishScan.h"

// Parses an image into the caller's property blocks and streams, runs the JPEG check, and reports
// which properties a rewrite would lose. The first two are adapters that pack arguments or pick a
// library slot. The last is a chain of tests on kind, rotation and maker, and the segment scan
// runs only when the earlier tests have let the image through.
PANOQUILT_EXPORT int32_t IHL_Parse(uintptr_t handle, qlBaseViewProperties* view, qlBaseFullViewProperties* fullView,
                                   qlBaseMovieProperties* movie, qlBasePictureProperties* picture,
                                   qlBaseShootingProperties* shooting, qllStream* properties1,
                                   qllStream* properties2, qllStream* properties3, qllStream* thumbnail)
{
    ihl::ImageObject* object = ihl::ObjectOfHandle(handle);
    if (object == nullptr)
        return IHL_ERR_NULL_OBJECT;
    ihl::PropertyStreams streams;
    streams.stream[0] = properties1;
    streams.stream[1] = properties2;
    streams.stream[2] = properties3;
    streams.stream[3] = thumbnail;
    return ihl::ParseImage(*object, {view, fullView, movie, picture, shooting}, streams);
}

// The check reports the tag it failed on through the caller's result; the second output of the
// parse library, the rotated flag, is not one of this call's answers.
PANOQUILT_EXPORT int32_t IHL_JpegCheck(uintptr_t handle, uint16_t mode, int32_t, uint16_t* result)
{
    ihl::ImageObject* object = ihl::ObjectOfHandle(handle);
    if (object == nullptr)
        return IHL_ERR_NULL_OBJECT;
    // The check is taken from the first line's table for every image, and an empty slot is
    // reported before a null result.
    auto check = ihl::SlotOf<ihl::ParseJpegCheckFn>(ihl::Line::First, ihl::kSlotParseJpegCheck);
    if (check == nullptr)
        return IHL_ERR_NOT_BOUND;
    if (result == nullptr)
        return IHL_ERR_NULL_POINTER;
    int16_t rotated = 0;
    return check(object->main, mode, result, &rotated);
}

PANOQUILT_EXPORT int32_t IHL_GetVanishPropInfo(uintptr_t handle, uint32_t kind, uint32_t* flags)
{
    if (flags == nullptr)
        return IHL_ERR_BAD_ARGUMENT;
    *flags = 0;
    if (kind != 1 && kind != 2)
        return IHL_ERR_BAD_ARGUMENT;
    ihl::ImageObject* object = ihl::ObjectOfHandle(handle);
    if (object == nullptr)
        return IHL_ERR_NULL_OBJECT;
    ihl::PropertyAnswer imageKind;
    if (int32_t status = ihl::ReadProperty(*object, IHL_PROP_IMAGE_KIND, imageKind); status != 0)
        return status;
    // An empty answer counts as kind 0, which the next test turns into IHL_ERR_NOT_SUPPORTED.
    const uint8_t k = imageKind.DataSize() != 0 ? imageKind.Data()[0] : 0;
    if (k != IHL_KIND_JPEG && k != IHL_KIND_CAMERA_JPEG && k != 6)
        return IHL_ERR_NOT_SUPPORTED;
    // The caller's 1 or 2 is cast directly, so the values of RewriteKind are part of this call's
    // interface and must not be renumbered.
    const auto rewrite = static_cast<ihl::RewriteKind>(kind);
    ihl::Line line = ihl::Line::First;
    // Only a rotation rewrite has to pass this test; the line it reports is not used afterwards.
    if (rewrite == ihl::RewriteKind::Rotation && !ihl::PassesRotationTest(object->main, &line))
        return IHL_ERR_NOT_SUPPORTED;
    bool maker = false;
    // The flag is 0 only if the check succeeds and also confirms the maker. A failed check counts
    // the same as a negative one and gives 1.
    const int makerFlag = ihl::MakerNameCheck(*object, &maker) == 0 && maker ? 0 : 1;
    // The scan writes to a local, so a failure leaves the caller's flags at 0 and not at a partial
    // result.
    uint32_t found = 0;
    if (int32_t status = ihl::ScanVanishingSegments(object->main, rewrite, makerFlag, &found); status != 0)
        return status;
    *flags = found;
    return 0;
}
