/*
 * Builds a temporary image object on the stream, tests it through property reads and the camera
 * line's JPEG information call, and disposes it whatever the outcome. A value that cannot be read
 * counts as a refusal. The caller's line starts as First and takes the object's line once the
 * kind, size and maker checks have passed, so a refusal over sampling still reports it.
 */
#include "ihlRotationTest.h"

#include "ihlCameraLine.h"
#include "ihlImageHandling.h"
#include "ihlObjects.h"
#include "ihlProperties.h"

namespace ihl {

namespace {

struct Sampling {
    uint16_t code;
    uint32_t widthStep;
    uint32_t heightStep;
};

// The sampling codes of the JPEG information record, with the block size each one needs.
const Sampling kSamplings[] = {{2, 16, 8}, {5, 8, 16}};

bool passes(ImageObject& object, Line* line)
{
    PropertyAnswer kind;
    if (ReadProperty(object, IHL_PROP_IMAGE_KIND, kind) != 0 || kind.DataSize() == 0 || IsRawKind(kind.Data()[0]))
        return false;
    PropertyAnswer size;
    if (ReadProperty(object, IHL_PROP_IMAGE_SIZE, size) != 0)
        return false;
    bool maker = false;
    if (MakerNameCheck(object, &maker) != 0 || !maker)
        return false;
    *line = LineOf(object);
    const uint8_t k = kind.Data()[0];
    if (k != IHL_KIND_JPEG && k != IHL_KIND_CAMERA_JPEG)
        return true;
    auto info = SlotOf<ParseGetJPEGInfoExFn>(*line, kSlotParseGetJPEGInfoEx);
    qlJpegInfoEx record{};
    if (info == nullptr || info(object.main, &record) != 0)
        return false;
    const uint16_t code = record.subsampling;
    // With code 2, 6000 by 4000 passes (375 blocks of 16, 500 of 8) and 6000 by 4004 fails with 4
    // rows left over. A code outside the table is refused.
    for (const Sampling& sampling : kSamplings) {
        if (sampling.code == code)
            return size.U32(0) % sampling.widthStep == 0 && size.U32(4) % sampling.heightStep == 0;
    }
    return false;
}

}  // namespace

bool PassesRotationTest(qllStream* source, Line* line)
{
    *line = Line::First;
    ImageObject* object = nullptr;
    if (source == nullptr || CreateObject(source, nullptr, &object) != 0)
        return false;
    const bool result = passes(*object, line);
    DisposeObject(object);
    return result;
}

}  // namespace ihl
