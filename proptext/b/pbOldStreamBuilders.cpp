/*
 * Builds the two older records from parse records and property streams. Each builder first lets
 * the current builder fill a temporary record, copies the fields whose rules are unchanged, and
 * reads the streams again for ISO and the other values that differ. Input checks and the current
 * build come before the first write, so a return of -1 leaves the caller's record untouched.
 * Missing values are written as 0xFFFF or as empty texts, which the setters then recognise.
 */
#include "pbOldStreamBuilders.h"

#include <cstring>
#include <memory>

#include "pbImageProp.h"
#include "pbImagePropBuilder.h"
#include "ptFormatters.h"
#include "ptPropertyBuffers.h"

namespace ptb {

namespace {

using pt::PropertyBuffers;
using pt::PropertyView;
using pt::Rational;

// The current record of the same input: the older builders share most of its fields.
std::unique_ptr<HqvImageProp> currentRecord(const pt::BuilderInput& in)
{
    // The record lives on the heap and is zeroed first, so a field that the current builder does
    // not write reads as zero. A failed build gives null, which both callers turn into -1.
    auto current = std::make_unique<HqvImageProp>();
    std::memset(current.get(), 0, sizeof(HqvImageProp));
    if (makeImageProp(in, current.get(), kImagePropSize) != 0)
        return nullptr;
    return current;
}

// ISO of property 0x0C, else the camera code of property 0x0A; the wide ISO property is newer.
void olderIso(const PropertyBuffers& p, uint32_t* fromProp0A, uint16_t* value)
{
    // Property 0x0C wins whenever it is present. Word 7 of 0x0A is used only if that property has
    // at least 18 bytes, and the flag of 1 tells the setter that the value is a camera code and
    // not a speed. With neither, the value stays 0xFFFF.
    const PropertyView settings = p.find(0x0A);
    const PropertyView speed = p.find(0x0C);
    *fromProp0A = 0;
    *value = 0xFFFF;
    if (speed.present()) {
        *value = speed.word(0);
    } else if (settings.length() >= 18) {
        *value = settings.word(7);
        *fromProp0A = 1;
    }
}

PropertyBuffers buffersOf(const pt::BuilderInput& in)
{
    // Streams 2 and 3 are handed over ahead of 0 and 1. Both builders take their buffers from
    // here, so they search in the same order.
    qllStream* const order[] = {in.stream[2], in.stream[3], in.stream[0], in.stream[1]};
    return PropertyBuffers(order, 4);
}

uint16_t mappedSettings(const PropertyBuffers& p)
{
    if (!p.has(0x02))
        return 0xFFFF;
    // The value is an index into this map, so 2 becomes 3 and 5 becomes 6, while code 2 is never
    // produced. From 6 up, including the 0xFFFF default, the result is 0xFFFF.
    static constexpr uint16_t kMap[] = {0, 1, 3, 4, 5, 6};
    const uint16_t v = p.word(0x02, 0xFFFF);
    return v < std::size(kMap) ? kMap[v] : 0xFFFF;
}

}  // namespace

int32_t makeOldImageProp(const pt::BuilderInput& in, HqvOldImageProp* record)
{
    if (in.picture == nullptr || in.view == nullptr || record == nullptr)
        return -1;
    const std::unique_ptr<HqvImageProp> c = currentRecord(in);
    if (c == nullptr)
        return -1;
    const PropertyBuffers p = buffersOf(in);
    HqvOldImageProp& r = *record;

    std::memset(r.head.spareText, 0, sizeof r.head.spareText);
    if (in.file.text[0] != nullptr)
        pt::copyField(r.head.fileInfoText0, sizeof r.head.fileInfoText0, in.file.text[0]);
    // The third text stands in when the second is missing; the simple record has no such fallback.
    const char* second = in.file.text[1] != nullptr ? in.file.text[1] : in.file.text[2];
    if (second != nullptr)
        pt::copyField(r.head.fileInfoText1, sizeof r.head.fileInfoText1, second);
    // The view's name may fill all 32 bytes without a terminator; the extra zero byte ends it.
    char model[33] = {};
    std::memcpy(model, in.view->modelName, 32);
    pt::copyField(r.head.modelName, sizeof r.head.modelName, model);
    r.head.shootingTime = c->head.shootingTime;
    // A movie with a non-zero image kind and no property 0x03 gets mode 0x30; otherwise the
    // current builder's mode is kept.
    r.head.modeCode = in.movie != nullptr && in.movie->view.imageKind != 0 && !p.has(0x03) ? 0x30 : c->head.modeCode;

    // The texts are emptied here because the code below writes them only for values that exist.
    std::memset(r.head.shutterText, 0, sizeof r.head.shutterText);
    std::memset(r.head.apertureText, 0, sizeof r.head.apertureText);
    std::memset(r.head.exposureBiasText, 0, sizeof r.head.exposureBiasText);
    std::memset(r.shot.flashBiasText, 0, sizeof r.shot.flashBiasText);
    r.shot.flashFired = r.shot.prop0FCode = r.shot.prop15Code = r.prop15Copy = 0xFFFF;
    r.prop02Code = mappedSettings(p);
    if (const qlBaseShootingProperties* s = in.shooting) {
        // The shooting record marks missing values by number: -1 for the aperture, 100 for the
        // shutter speed and a whole part of 100 for the exposure bias. Their texts then stay
        // empty.
        if (s->apertureValue != -1.0f)
            pt::copyField(r.head.apertureText, sizeof r.head.apertureText,
                          pt::formatMakerAperture(s, in.view, in.fullView, p));
        if (s->shutterSpeedValue != 100.0f)
            pt::copyField(r.head.shutterText, sizeof r.head.shutterText, pt::formatMakerShutter(s, p));
        if (!pt::wholePartIs(s->exposureBias, 100))
            pt::copyField(r.head.exposureBiasText, sizeof r.head.exposureBiasText,
                          pt::formatExposureSteps(s->exposureBias));
        // An output of -1 is unknown, 0 is not fired and anything else is fired. Flash mode, flash
        // details and flash bias are read only for a fired flash, so they keep their missing
        // values otherwise.
        r.shot.flashFired = s->flashOutput == -1.0f ? 0xFFFF : s->flashOutput == 0.0f ? 0 : 1;
        if (r.shot.flashFired == 1) {
            r.shot.prop0FCode = p.word(0x0F, 0xFFFF);
            r.shot.prop15Code = r.prop15Copy = p.word(0x15, 0xFFFF);
            const PropertyView bias = p.find(0x17);
            if (bias.present())
                pt::copyField(r.shot.flashBiasText, sizeof r.shot.flashBiasText,
                              pt::formatExposureSteps(bias.f32At(0)));
        }
        // This overrides the code mapped from property 0x02, so it must come after mappedSettings.
        if (s->settingsWord != 0 && s->settingsWord != -1)
            r.prop02Code = 16;
    }
    r.head.prop0AWord8 = c->head.prop0AWord8;
    std::memcpy(r.head.prop16Text, c->head.prop16Text, sizeof r.head.prop16Text);
    olderIso(p, &r.head.isoFromProp0A, &r.isoValue);

    r.shot.focalLongWhole = r.shot.focalLongTenths = r.shot.focalShortWhole = r.shot.focalShortTenths = 0xFFFF;
    r.shot.focalLengthWhole = r.shot.focalLengthTenths = 0xFFFF;
    const PropertyView range = p.find(0x14);
    // Word 2 divides both ends of the range. When it is zero or the property is missing, the focal
    // length is not looked up either and all six fields stay 0xFFFF.
    if (range.present() && range.word(2) != 0) {
        pt::splitFocal(range.word(0), range.word(2), &r.shot.focalLongWhole, &r.shot.focalLongTenths);
        pt::splitFocal(range.word(1), range.word(2), &r.shot.focalShortWhole, &r.shot.focalShortTenths);
        focalLengthOf(p, &r.shot.focalLengthWhole, &r.shot.focalLengthTenths);
    }
    r.shot.digitalZoomMode = c->shot.digitalZoomMode;
    r.shot.digitalZoomBase = c->shot.digitalZoomBase;
    r.shot.digitalZoomValue = c->shot.digitalZoomValue;
    r.shot.imageWidth = c->shot.imageWidth;
    r.shot.imageHeight = c->shot.imageHeight;
    r.shot.prop09Code = c->shot.prop09Code;
    r.shot.prop06Code = c->shot.prop06Code;
    r.prop10Code = c->prop10Code;
    r.prop0AWord4 = c->prop0AWord4;
    r.prop0AWord6 = c->prop0AWord6;
    r.prop0AWord5 = c->prop0AWord5;

    const PropertyView zoom = p.find(0x18);
    r.prop12FromProp18 = 1;
    r.prop12Code = zoom.present() ? zoom.word(1) : 0xFFFF;
    // Property 0x12 is the fallback when 0x18 is absent or holds 0xFFFF. The flag drops to 0 with
    // it, so if both are missing the setter gets a plain 65535 and not 65535 + 100.
    if (r.prop12Code == 0xFFFF) {
        r.prop12FromProp18 = 0;
        r.prop12Code = p.word(0x12, 0xFFFF);
    }
    r.fileSize = c->fileSize;
    r.fileNumber = c->fileNumber;
    r.fileInfoWord7 = c->fileInfoWord7;
    r.fileInfoWord8 = c->fileInfoWord8;
    // The older record knows no image kind 9 among the numbered kinds.
    if (in.fullView != nullptr && in.fullView->view.imageKind == 9 && !pt::isMovieKind(in.movie)) {
        // Without the two-part number the setter prints the picture's own file number for this
        // kind.
        r.fileInfoWord7 = r.fileInfoWord8 = 0xFFFF;
        r.fileNumber = in.picture->fileNumber;
    }

    for (uint16_t& e : r.prop0DList)
        e = 0xFFFF;
    const PropertyView list = p.find(0x0D);
    // 28 bytes cover words 0 to 13. Word 0 is not used, and only the low byte of the others is
    // kept, so 0x0102 is stored as 2. The first filled element also sets the marker in element 0.
    if (list.length() >= 28) {
        for (uint32_t i = 1; i <= 13; ++i) {
            if (list.word(i) != 0xFFFF) {
                r.prop0DList[i] = list.word(i) & 0xFF;
                r.prop0DList[0] = 0;
            }
        }
    }
    std::memcpy(r.ownerName, c->ownerName, sizeof r.ownerName);
    r.hasProp0E = c->hasProp0E;
    r.prop0EValue = c->prop0EValue;
    r.prop18Word3 = c->prop18Word3;

    r.hasMovieQuotient = 0;
    r.movieQuotientWhole = r.movieQuotientTenths = r.movieDivisor = 0;
    if (in.movie != nullptr && in.movie->view.imageKind != 0 && in.movie->movieInfo1 != 0) {
        const uint16_t divisor = static_cast<uint16_t>(in.movie->movieInfo1);
        const uint16_t count = static_cast<uint16_t>(in.movie->movieInfo2);
        r.hasMovieQuotient = 1;
        r.movieDivisor = divisor;
        r.movieQuotientWhole = static_cast<uint16_t>(count / divisor);
        // The tenths come from the remainder and are cut, not rounded: 125 over 30 gives 4 and 5 *
        // 10 / 30 = 1, shown as 4.1.
        r.movieQuotientTenths = static_cast<uint16_t>((count % divisor) * 10 / divisor);
    }
    r.settingsMode = c->settingsMode;
    // A missing property reads as 2, which the setter treats like 0xFFFF, as no value.
    r.prop19Code = p.word(0x19, 2);
    return 0;
}

int32_t makeSimpleImageProp(const pt::BuilderInput& in, HqvSimpleImageProp* record, uint32_t size)
{
    if (in.picture == nullptr || record == nullptr)
        return -1;
    const PropertyBuffers p = buffersOf(in);
    if (size < kSimpleImagePropSize)
        return -1;
    const std::unique_ptr<HqvImageProp> c = currentRecord(in);
    if (c == nullptr)
        return -1;
    HqvSimpleImageProp& r = *record;
    // Stores the size the caller passed, which may be larger than 412.
    r.recordSize = size;
    std::memset(r.fileInfoText1, 0, sizeof r.fileInfoText1);
    if (in.file.text[1] != nullptr)
        pt::copyField(r.fileInfoText1, sizeof r.fileInfoText1, in.file.text[1]);
    std::memcpy(r.modelName, c->head.modelName, sizeof r.modelName);
    r.shootingTime = c->head.shootingTime;
    r.modeCode = c->head.modeCode;
    olderIso(p, &r.isoFromProp0A, &r.isoValue);

    std::memset(r.shutterText, 0, sizeof r.shutterText);
    std::memset(r.apertureText, 0, sizeof r.apertureText);
    if (const qlBaseShootingProperties* s = in.shooting) {
        // Maker models take the aperture of the current record and a padded shutter text; other
        // models take both from the Exif properties. Either way the texts stay empty without a
        // shooting record.
        if (pt::isMakerModel(r.modelName)) {
            std::memcpy(r.apertureText, c->head.apertureText, sizeof r.apertureText);
            if (s->shutterSpeedValue != 100.0f)
                pt::copyField(r.shutterText, sizeof r.shutterText, pt::formatMakerShutterPadded(s, p));
        } else {
            pt::copyField(r.apertureText, sizeof r.apertureText, pt::formatExifAperture(p));
            pt::copyField(r.shutterText, sizeof r.shutterText, pt::formatExifShutterPadded(p));
        }
    }
    r.focalLengthWhole = r.focalLengthTenths = 0xFFFF;
    const PropertyView range = p.find(0x14);
    // The current builder's focal length is accepted only if the range property has a non-zero
    // divisor, the same condition as in the older record.
    if (range.present() && range.word(2) != 0) {
        r.focalLengthWhole = c->shot.focalLengthWhole;
        r.focalLengthTenths = c->shot.focalLengthTenths;
    }
    return 0;
}

}  // namespace ptb
