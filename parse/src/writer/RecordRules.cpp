// The five parse records into stored values, after the runtime properties, and the date
// conversion that both families share.
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <ctime>
#include <tuple>

#include "writer/RuleState.h"

using namespace qlwrite;

// Both broken-down times go back through mktime, and their difference is the zone's offset in
// seconds. gmtime_r sets tm_isdst to 0, so the UTC fields are read as standard time: a zone five
// hours behind UTC gives -18000 even while its summer time is in force. The heap's picture record
// therefore adds daylightCorrection on top.
int32_t qlLocalOffsetNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{}, utc{};
    localtime_r(&now, &local);
    gmtime_r(&now, &utc);
    return static_cast<int32_t>(std::mktime(&local) - std::mktime(&utc));
}

// The caller adds any local offset first, because gmtime_r applies none. The pattern yields 19
// characters plus the terminator, which is why the buffer and the Exif date entries use 20 bytes.
// If the time cannot be converted, the text stays all zero.
void qlFormatExifDate(int64_t t, char (&text)[20])
{
    const auto seconds = static_cast<std::time_t>(t);
    std::tm tm{};
    std::memset(text, 0, sizeof text);
    if (gmtime_r(&seconds, &tm))
        std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &tm);
}

// The runtime list must run first: it fills the state that tells the Exif shooting record which
// values are already set and what to add to the exposure bias. The heap records take no state, so
// they overwrite whatever the list left in the same places.
void qlApplyWriteRules(qlWriteTargets& targets, const qlWriteInputs& in)
{
    qlRuleState state;
    qlApplyRuntimeRules(targets, in.properties, state);
    if (targets.isHeap())
        qlApplyHeapRecords(targets, in);
    else
        qlApplyExifRecords(targets, in, state);
}

namespace {

uint32_t bitsOf(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

void writeRational(qlLocatedValue* v, uint32_t numerator, uint32_t denominator)
{
    const uint32_t words[2] = {numerator, denominator};
    qlWriteGeneric(v, words, 8);
}

void writeU16(qlLocatedValue* v, uint16_t value)
{
    qlWriteGeneric(v, &value, 2);
}

void writeU32(qlLocatedValue* v, uint32_t value)
{
    qlWriteGeneric(v, &value, 4);
}

// A fixed text field of a record: cleared, then at most 32 bytes of it. A text cut to a shorter
// stored value keeps a terminator, so that readers do not run into the bytes after it.
void writeTextField(qlLocatedValue* v, const char (&field)[32], bool clear)
{
    if (!v || !v->stored())
        return;
    if (clear)
        std::memset(v->data, 0, v->length);
    qlWriteGenericAs(v, field, 32, 0);
    // With a 20-byte stored value and a 25-character name, the first 20 bytes hold no terminator,
    // so byte 19 becomes zero and 19 characters remain.
    const uint32_t copied = v->length < 32 ? v->length : 32;
    if (!std::memchr(v->data, 0, copied))
        v->data[copied - 1] = 0;
}

// Mode 1 stays 1, mode 0 becomes 2, and other modes become 0.
uint16_t settingsModeCode(uint8_t mode)
{
    return mode == 1 ? 1 : mode == 0 ? 2 : 0;
}

// --- Exif files -----------------------------------------------------------------------------

void exifImageRecord(qlWriteTargets& t, const qlBaseViewProperties& view, const qlWriteInputs& in)
{
    if (qlLocatedValue* model = t.exif(kModel); model && model->stored()) {
        // The terminator is counted in only while the name is under 31 characters: 10 characters
        // give a length of 11, but 31 give 31.
        const size_t n = strnlen(view.modelName, sizeof view.modelName);
        qlWriteTerminatedText(model, 0, view.modelName, static_cast<uint32_t>(n < 31 ? n + 1 : n), true);
    }
    writeU16(t.exif(kRelatedWidth), view.width);
    writeU16(t.exif(kRelatedHeight), view.height);
    // The pixel dimensions may be stored as a 16-bit or a 32-bit entry. Both forms are looked up,
    // and the stored length decides which one is written, so an entry keeps its type.
    if (in.frame.found) {
        for (auto [s, l, value] : {std::tuple{kPixelXShort, kPixelXLong, in.frame.width},
                                   std::tuple{kPixelYShort, kPixelYLong, in.frame.height}}) {
            if (qlLocatedValue* v = t.exif(s); v && v->length == 2)
                writeU16(v, value);
            if (qlLocatedValue* v = t.exif(l); v && v->length == 4)
                writeU32(v, value);
        }
    }
    writeRational(t.exif(kXResolution0), view.xResolution, 1);
    writeRational(t.exif(kYResolution0), view.yResolution, 1);
    // The maker's camera that keeps its thumbnail's own resolution.
    const bool keepsIfd1 = t.hasModelId && t.modelId == 0x01370000 && t.hasTag180 && t.tag180 == 2;
    if (!keepsIfd1) {
        writeRational(t.exif(kXResolution1), view.xResolution, 1);
        writeRational(t.exif(kYResolution1), view.yResolution, 1);
    }
}

// Elements 1 to 3 are replaced; element 0 is left as it was stored.
void exifMovieRecord(qlWriteTargets& t, const qlBaseMovieProperties& movie)
{
    qlLocatedValue* tag17 = t.maker(17);
    if (!tag17 || !tag17->stored())
        return;
    qlWriteElement(tag17, 1, static_cast<uint16_t>(movie.movieInfo1));
    qlWriteElement(tag17, 2, static_cast<uint16_t>(movie.movieInfo2));
    qlWriteElement(tag17, 3, static_cast<uint16_t>(movie.movieInfo3));
}

void exifPictureRecord(qlWriteTargets& t, const qlBasePictureProperties& picture)
{
    char date[20];
    // The shooting time is shifted to local time before formatting, since Exif dates carry no
    // zone. One text serves all three date entries, and an entry shorter than 20 bytes is skipped.
    qlFormatExifDate(int64_t(picture.shootingTime) + qlLocalOffsetNow(), date);
    for (ExifEntry e : {kDateTime, kDateTimeOriginal, kDateTimeDigitized})
        if (qlLocatedValue* v = t.exif(e); v && v->atLeast(20))
            qlWriteGeneric(v, date, 20);
    if (qlLocatedValue* v = t.maker(8); v && v->length == 4)
        writeU32(v, picture.fileNumber);
    writeTextField(t.maker(9), picture.ownerName, true);
    writeTextField(t.maker(6), picture.imageTypeText, true);
}

// The sentinels, -1 for the aperture and 100 for shutter speed and bias, are tested first and
// store 0/0 even when the runtime list wrote the entry. Otherwise a value set by ids 47 to 49 is
// kept, because the record's float would replace an exact rational with an approximation.
void exifShootingRecord(qlWriteTargets& t, const qlBaseShootingProperties& s, const qlRuleState& st)
{
    if (s.apertureValue == -1.0f) {
        writeRational(t.exif(kAperture), 0, 0);
    } else if (!st.apertureWritten) {
        // An aperture value of 5.0 becomes 327680/65536. The clamp comes before the cast because
        // converting an out-of-range double to uint32_t is undefined.
        const double v = std::trunc(double(s.apertureValue) * 65536 + 0.5);
        writeRational(t.exif(kAperture), static_cast<uint32_t>(v < 0 ? 0 : v > 4294967295.0 ? 4294967295.0 : v),
                      65536);
    }
    if (s.shutterSpeedValue == 100.0f)
        writeRational(t.exif(kShutterSpeed), 0, 0);
    else if (!st.shutterWritten)
        writeRational(t.exif(kShutterSpeed), static_cast<uint32_t>(qlNearest(double(s.shutterSpeedValue) * 65536)),
                      65536);
    if (s.exposureBias == 100.0f)
        writeRational(t.exif(kExposureBias), 0, 0);
    else if (!st.biasWritten)
        writeRational(t.exif(kExposureBias), static_cast<uint32_t>(qlNearest((double(s.exposureBias) + st.f22) * 6)),
                      6);
    // Maker tag 4 counts in 1/32 steps, so a bias of +1 is stored as 32. The elements are two
    // bytes wide, so element 6 needs 14 bytes and element 13 needs 28.
    qlLocatedValue* tag4 = t.maker(4);
    if (tag4 && tag4->atLeast(14))
        qlWriteElement(tag4, 6, static_cast<uint16_t>(qlNearest(double(s.exposureBias) * 32)));
    if (tag4 && tag4->atLeast(28))
        qlWriteElement(tag4, 13, static_cast<uint16_t>(static_cast<int32_t>(std::trunc(double(s.flashOutput) * 32))));
    qlLocatedValue* tag1 = t.maker(1);
    if (tag1 && tag1->atLeast(4))
        qlWriteElement(tag1, 1, settingsModeCode(s.settingsMode));
    if (tag1 && tag1->atLeast(6))
        qlWriteElement(tag1, 2, static_cast<uint16_t>(s.settingsWord));
}

// --- heap files -----------------------------------------------------------------------------

void heapFullViewRecord(qlWriteTargets& t, const qlBaseFullViewProperties& full)
{
    const qlBaseViewProperties& view = full.view;
    // The record holds two texts in a row, and the model name is the second. Without a terminator
    // after the first text there is no known start for the name, and the record is left alone.
    if (qlLocatedValue* names = t.heap(kH080a); names && names->stored()) {
        const uint8_t* end = static_cast<const uint8_t*>(std::memchr(names->data, 0, names->length));
        if (end) {
            // In a 32-byte record whose first text has 5 characters, the terminator is at 5, the
            // name starts at 6 and 26 bytes of room remain.
            const auto at = static_cast<uint32_t>(end - names->data) + 1;
            const uint32_t room = names->length - at;
            std::memset(names->data + at, 0, room);
            const size_t n = strnlen(view.modelName, sizeof view.modelName);
            const uint32_t copied = static_cast<uint32_t>(n + 1 < room ? n + 1 : room);
            // A name that fits is copied without its terminator, which the clearing above has
            // already supplied; a longer one fills the room.
            std::memcpy(names->data + at, view.modelName, copied > n ? n : copied);
            // An overlong name has used up the cleared bytes, so the last two are zeroed to end
            // it: 10 bytes of room keep 8 characters of a 12-character name.
            if (n + 1 > room && names->length >= 2)
                std::memset(names->data + names->length - 2, 0, 2);
            names->modified = true;
        }
    }
    // Offset 12 is skipped on purpose of the layout: it holds the rotation, which runtime property
    // 7 sets. The aspect ratio is stored as its float bits, not converted to an integer.
    qlLocatedValue* info = t.heap(kH1810);
    qlWriteWordAt(info, 0, view.width);
    qlWriteWordAt(info, 4, view.height);
    qlWriteWordAt(info, 8, bitsOf(view.aspectRatio));
    qlWriteWordAt(info, 16, view.bitsPerSample);
    qlWriteWordAt(info, 20, view.bitsPerPixel);
    if (info && info->atLeast(28)) {
        uint8_t* word6 = info->data + 24;
        // The two bytes that come first in the file stay; the colour flag joins the first of them.
        word6[0] |= view.isColour;
        word6[2] = word6[3] = 0;
        info->modified = true;
    }
}

// The same clock fields are converted once as standard time and once as they are; the difference
// is the summer-time shift, 3600 where clocks move by an hour. Times outside summer time give 0.
int32_t daylightCorrection(int32_t shootingTime)
{
    const std::time_t t = shootingTime;
    std::tm asIs{};
    if (!localtime_r(&t, &asIs) || asIs.tm_isdst <= 0)
        return 0;
    // Each conversion gets its own copy because mktime normalises the structure it is given.
    std::tm standard = asIs;
    standard.tm_isdst = 0;
    std::tm again = asIs;
    return static_cast<int32_t>(std::mktime(&standard) - std::mktime(&again));
}

void heapPictureRecord(qlWriteTargets& t, const qlBasePictureProperties& picture)
{
    if (qlLocatedValue* stamp = t.heap(kH180e); stamp && stamp->length > 3) {
        const uint32_t zone = qlReadWordAt(stamp, 4);
        // The stored time is local time plus the record's own zone word, which is read but not
        // changed. The sum is made in 64 bits and then cut to the 32-bit word.
        const int64_t word0 = int64_t(picture.shootingTime) + qlLocalOffsetNow() +
                              daylightCorrection(picture.shootingTime) + static_cast<int32_t>(zone);
        qlWriteWordAt(stamp, 0, static_cast<uint32_t>(word0));
    }
    if (qlLocatedValue* number = t.heap(kH1817); number && number->length > 3)
        qlWriteWordAt(number, 0, picture.fileNumber);
    writeTextField(t.heap(kH0810), picture.ownerName, false);
    writeTextField(t.heap(kHImageType), picture.imageTypeText, false);
}

// Unlike the Exif form, this one has no sentinel test: the floats go in bit for bit, and the array
// record gets them in 1/32 steps where it is long enough.
void heapShootingRecord(qlWriteTargets& t, const qlBaseShootingProperties& s)
{
    qlLocatedValue* values = t.heap(kH1818);
    qlWriteWordAt(values, 8, bitsOf(s.apertureValue));
    qlWriteWordAt(values, 4, bitsOf(s.shutterSpeedValue));
    qlWriteWordAt(values, 0, bitsOf(s.exposureBias));
    qlLocatedValue* shot = t.heap(kH102a);
    if (shot && shot->length > 13) {
        qlWriteElement(shot, 4, static_cast<uint16_t>(qlNearest(double(s.apertureValue) * 32)));
        qlWriteElement(shot, 5, static_cast<uint16_t>(qlNearest(double(s.shutterSpeedValue) * 32)));
        qlWriteElement(shot, 6, static_cast<uint16_t>(qlNearest(double(s.exposureBias) * 32)));
    }
    qlWriteWordAt(t.heap(kH1813), 0, bitsOf(s.flashOutput));
    if (shot && shot->length > 27)
        qlWriteElement(shot, 13, static_cast<uint16_t>(static_cast<int32_t>(std::trunc(double(s.flashOutput) * 32 + 0.5))));
    // The word is cut to 14 bits and multiplied by 100, so 5 is stored as 500 and the largest
    // result is 1638300.
    const uint32_t settings = (static_cast<uint16_t>(s.settingsWord) & 0x3FFFu) * 100u;
    qlWriteGeneric(t.heap(kH1805), &settings, 4);
    // The first record knows two codes, so every mode but 1 becomes 2. Only when that record is
    // absent is the settings array used, where other modes become 0.
    if (qlLocatedValue* mode = t.heap(kH1026); mode && mode->stored())
        qlWriteElement(mode, 1, s.settingsMode == 1 ? 1 : 2);
    else if (qlLocatedValue* array = t.heap(kH102d); array && array->length > 3)
        qlWriteElement(array, 1, settingsModeCode(s.settingsMode));
}

}  // namespace

void qlApplyExifRecords(qlWriteTargets& t, const qlWriteInputs& in, const qlRuleState& st)
{
    // The full view wins over the movie as the source of the image values, and a record whose
    // imageKind is 0 counts as absent. The movie's own elements are written below even when the
    // full view supplied the image.
    const qlBaseViewProperties* image = nullptr;
    if (in.fullView && in.fullView->view.imageKind)
        image = &in.fullView->view;
    else if (in.movie && in.movie->view.imageKind)
        image = &in.movie->view;
    if (image)
        exifImageRecord(t, *image, in);
    if (in.movie && in.movie->view.imageKind)
        exifMovieRecord(t, *in.movie);
    if (in.picture)
        exifPictureRecord(t, *in.picture);
    if (in.shooting)
        exifShootingRecord(t, *in.shooting, st);
}

// The movie record has no counterpart here, and the full view is taken whatever its imageKind
// says.
void qlApplyHeapRecords(qlWriteTargets& t, const qlWriteInputs& in)
{
    if (in.fullView)
        heapFullViewRecord(t, *in.fullView);
    if (in.picture)
        heapPictureRecord(t, *in.picture);
    if (in.shooting)
        heapShootingRecord(t, *in.shooting);
}
