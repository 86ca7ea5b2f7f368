/*
 * Builds the second line's image-property record from the parse records and up to four property
 * streams. makeImageProp checks its arguments, wraps the streams in one lookup object and hands
 * that, with the record, to a chain of helpers that each fill a group of fields. Absent data
 * mostly becomes a marker, such as 0xFFFF, 0x7FFF, 0xFF or an empty text, and is not reported as
 * an error. Some helpers read or overwrite fields set by earlier ones, among them the model name,
 * the mode code and the words of properties 0x0A and 0x22, so the call order is part of the logic.
 */
#include "pbImagePropBuilder.h"

#include <cstring>

#include "pbImageProp.h"
#include "ptFormatters.h"
#include "ptPropertyBuffers.h"

namespace ptb {

namespace {

using pt::PropertyBuffers;
using pt::PropertyView;
using pt::Rational;

// The models whose movie code stays out of the movie row.
constexpr uint32_t kMovieModelsWithoutCode[] = {0x80000218, 0x80000252, 0x80000250, 0x80000281, 0x80000270};

void fileTexts(const pt::BuilderInput& in, HqvImageProp& r)
{
    std::memset(r.head.fileInfoText0, 0, sizeof r.head.fileInfoText0);
    std::memset(r.head.fileInfoText1, 0, sizeof r.head.fileInfoText1);
    if (in.file.text[0] != nullptr)
        pt::copyField(r.head.fileInfoText0, sizeof r.head.fileInfoText0, in.file.text[0]);
    // The third text stands in only when the second pointer is null; a second text that is present
    // but empty is still used.
    const char* second = in.file.text[1] != nullptr ? in.file.text[1] : in.file.text[2];
    if (second != nullptr)
        pt::copyField(r.head.fileInfoText1, sizeof r.head.fileInfoText1, second);
}

// Property 0x0A words; returns the camera mode (w2), -1 without the property.
int32_t cameraSettings(const PropertyBuffers& p, HqvImageProp& r)
{
    const PropertyView a = p.find(0x0A);
    // 18 bytes hold words 0 to 8, and 8 is the highest index read here. A shorter property is
    // treated like an absent one.
    if (a.length() >= 18) {
        r.shot.digitalZoomMode = a.word(3);
        r.prop0AWord4 = a.word(4);
        r.prop0AWord6 = a.word(6);
        r.prop0AWord5 = a.word(5);
        r.head.isoFromProp0A = 1;
        // Goes through a signed type, so a negative word is extended to 32 bits: 0xFFFF becomes
        // 0xFFFFFFFF and does not match the 0xFFFF that iso() tests for.
        r.isoValue = static_cast<uint32_t>(static_cast<int32_t>(a.sword(7)));
        r.head.prop0AWord8 = a.word(8);
        r.prop0AWord7Is15 = a.word(7) == 15;
        return a.word(2);
    }
    r.shot.digitalZoomMode = 0xFFFF;
    r.prop0AWord4 = r.prop0AWord5 = r.prop0AWord6 = 0x7FFF;
    r.head.prop0AWord8 = 0xFFFF;
    r.isoValue = 0xFFFF;
    r.head.isoFromProp0A = 0;
    r.prop0AWord7Is15 = 0xFF;
    return -1;
}

// Picks the first rule that applies: property 0x03 gives 0x20, a movie gives 0x30 or 0x31, and
// otherwise the code c from property 0x13 competes with the camera mode. A cameraMode of -1 means
// that property 0x0A was unusable, so c is returned even if it is itself the missing marker.
uint16_t modeCode(const pt::BuilderInput& in, const PropertyBuffers& p, int32_t cameraMode, uint16_t c)
{
    if (p.has(0x03))
        return 0x20;
    if (in.movie != nullptr && in.movie->view.imageKind != 0)
        return static_cast<uint16_t>(0x30 + (p.word(0x15B, 0) == 8 ? 1 : 0));
    if (cameraMode == -1)
        return c;
    // The offset of 100 keeps camera modes apart from the codes of property 0x13: camera mode 1
    // becomes 101, the value that laterProperties tests for.
    if (c == 0xFFFF || c == 0)
        return static_cast<uint16_t>(cameraMode + 100);
    return c;
}

// Must run after cameraSettings, whose value from property 0x0A is the starting point. Property
// 0x0C replaces it when present, and isoFromProp0A is cleared so that the flag keeps matching the
// source of the number.
void iso(const PropertyBuffers& p, HqvImageProp& r)
{
    const PropertyView speed = p.find(0x0C);
    if (speed.present()) {
        r.isoValue = speed.word(0);
        r.head.isoFromProp0A = 0;
    } else if (r.head.isoFromProp0A == 0) {
        r.isoValue = 0xFFFF;
    }
    // 0xFFFF in a 16-bit source means that it has no number to give, so the 32-bit property 0x159
    // is tried. Without that property the marker stays.
    if (r.isoValue == 0xFFFF) {
        const PropertyView wide = p.find(0x159);
        if (wide.present()) {
            r.isoValue = wide.u32(0);
            r.head.isoFromProp0A = 0;
        }
    }
}

// Fills the exposure and flash fields; in.shooting must not be null. It relies on the caller
// having emptied the texts and set the codes to 0xFFFF, because several branches write nothing.
// The parameter c is the raw code of property 0x13, not the final mode code in the record.
void shootingTexts(const pt::BuilderInput& in, const PropertyBuffers& p, uint16_t c, HqvImageProp& r)
{
    const qlBaseShootingProperties* s = in.shooting;
    const bool maker = pt::isMakerModel(r.head.modelName);
    const bool newerExif = p.word(0x8C, 0) != 0 && pt::isNewerExifVersion(p.find(0x33));
    if (maker) {
        // The Exif f-number is written first as a provisional text, so 28/10 gives "2.8". The next
        // block decides whether it stays.
        const PropertyView fNumber = p.find(0x2E);
        const Rational f = fNumber.rational(0);
        if (fNumber.present() && f.denominator != 0)
            pt::formatField(r.head.apertureText, sizeof r.head.apertureText, "%.1f",
                            static_cast<double>(static_cast<float>(f.numerator) / static_cast<float>(f.denominator)));
        // With a newer Exif version and property 0x2E present the Exif text is final. Otherwise
        // the parse record replaces it, and if that has no aperture, marked by -1.0, old models
        // keep the Exif text while others are left with an empty one.
        if (!(newerExif && fNumber.present())) {
            if (s->apertureValue == -1.0f) {
                if (!pt::isOldModel(r.head.modelName))
                    r.head.apertureText[0] = '\0';
            } else {
                pt::copyField(r.head.apertureText, sizeof r.head.apertureText,
                              pt::formatMakerAperture(s, in.view, in.fullView, p));
            }
        }
        if (s->shutterSpeedValue == 100.0f)
            r.head.shutterText[0] = '\0';
        else
            pt::copyField(r.head.shutterText, sizeof r.head.shutterText, pt::formatMakerShutter(s, p));
        // For code 4 or a missing code the bias text stays empty, as the caller left it.
        if (c != 4 && c != 0xFFFF) {
            if (pt::wholePartIs(s->exposureBias, 100))
                r.head.exposureBiasText[0] = '\0';
            else
                pt::copyField(r.head.exposureBiasText, sizeof r.head.exposureBiasText,
                              pt::formatExposureSteps(s->exposureBias));
        }
    } else {
        pt::copyField(r.head.apertureText, sizeof r.head.apertureText, pt::formatExifAperture(p));
        pt::copyField(r.head.shutterText, sizeof r.head.shutterText, pt::formatExifShutter(p));
        pt::copyField(r.head.exposureBiasText, sizeof r.head.exposureBiasText,
                      pt::formatSignedQuotient(p.find(0x31).rational(0)));
    }
    // The source marks a missing mode with 0xFF, which is widened to the 16-bit marker used in the
    // record.
    r.settingsMode = s->settingsMode == 0xFF ? 0xFFFF : s->settingsMode;

    const uint16_t f = p.word(0x0F, 0xFFFF);
    const uint16_t g = p.word(0x15, 0xFFFF);
    const uint16_t flash = p.word(0x32, 0xFFFF);
    if (maker && s->flashOutput != -1.0f) {
        // Bit 0 of the Exif flash word says whether the flash fired, and it is preferred when the
        // Exif version is newer. Otherwise a non-zero output counts as fired.
        r.shot.flashFired = newerExif && flash != 0xFFFF ? flash & 1 : (s->flashOutput != 0.0f ? 1 : 0);
        // Flash details are stored only for a flash that fired, so in other cases these codes keep
        // 0xFFFF and the bias text stays empty.
        if (r.shot.flashFired == 1) {
            r.shot.prop0FCode = f;
            r.shot.prop15Code = r.prop15Copy = g;
            const PropertyView bias = p.find(0x17);
            if (bias.present())
                pt::copyField(r.shot.flashBiasText, sizeof r.shot.flashBiasText,
                              pt::formatExposureSteps(bias.f32At(0)));
        }
    } else if (flash != 0xFFFF) {
        r.shot.flashFired = flash & 1;
    }
    // A settings word other than 0 and -1 forces code 16 and takes precedence over property 0x02.
    if (s->settingsWord != 0 && s->settingsWord != -1)
        r.prop02Code = 16;
    else if (p.has(0x02))
        r.prop02Code = p.word(0x02, 0xFFFF);
}

void ratioText(const PropertyBuffers& p, HqvImageProp& r)
{
    std::memset(r.prop141Text, 0, sizeof r.prop141Text);
    const PropertyView ratio = p.find(0x141);
    // The second number acts as a switch: at zero the text stays empty even if a ratio follows.
    // The ratio itself is number 2 over number 3, both read as signed, so 200 over 100 gives "2".
    if (!ratio.present() || ratio.u32(1) == 0)
        return;
    const int32_t d = static_cast<int32_t>(ratio.u32(3));
    if (d != 0)
        pt::formatField(r.prop141Text, sizeof r.prop141Text, "%.0f",
                        static_cast<double>(static_cast<int32_t>(ratio.u32(2))) / d);
}

// Degrees, minutes and seconds of a GPS position; "-" when a denominator makes it unknown.
void gpsPosition(const PropertyBuffers& p, uint16_t refId, uint16_t valueId, char north, char south, int maxDegrees,
                 char* field, uint32_t capacity)
{
    const PropertyView ref = p.find(refId);
    // Leaves the field as gps() prepared it: a blank when property 0x120 exists, empty otherwise.
    if (!ref.present())
        return;
    const char reference = static_cast<char>(ref.byte(0));
    if (reference != north && reference != south) {
        pt::copyField(field, capacity, "-");
        return;
    }
    const PropertyView v = p.find(valueId);
    const Rational d = v.rational(0), m = v.rational(1), s = v.rational(2);
    int64_t degrees, minutes, seconds;
    if (m.denominator == 1) {
        degrees = d.numerator;
        minutes = m.numerator;
        seconds = s.numerator;
    } else if (m.denominator == 0 || d.denominator == 0) {
        pt::copyField(field, capacity, "-");
        return;
    } else {
        degrees = d.numerator / d.denominator;
        minutes = m.numerator / m.denominator;
        // The fraction of the minutes supplies the seconds, rounded to the nearest: 4530/100
        // minutes is 45 with 30 left over, and 30 * 60 / 100 + 0.5 = 18.5 is cut to 18. The third
        // rational is not used in this branch.
        seconds = static_cast<int64_t>(
            (static_cast<double>(m.numerator - static_cast<uint64_t>(m.denominator) * minutes) * 60.0) / m.denominator +
            0.5);
    }
    // Rounding can yield 60 seconds. Minutes of 59999/1000 give 59 and 60, which carries to 60
    // minutes and from there into the next degree, so seconds have to be handled before minutes.
    if (seconds > 59) {
        minutes += seconds / 60;
        seconds %= 60;
    }
    if (minutes > 59) {
        degrees += minutes / 60;
        minutes %= 60;
    }
    // Positions past the limit are pinned to the full angle: with a maximum of 89, a latitude of
    // 95 degrees prints as 90, 00 and 00, while 89 59 59 passes unchanged.
    if (degrees > maxDegrees) {
        degrees = maxDegrees + 1;
        minutes = seconds = 0;
    }
    pt::formatField(field, capacity, "%02d  %02d  %02d  %c", static_cast<int>(degrees), static_cast<int>(minutes),
                    static_cast<int>(seconds), reference);
}

// Starts the seven texts as a single blank when property 0x120 exists and as empty strings
// otherwise, so a reader can tell missing details from a picture without GPS data. The sizes array
// must match the record's field sizes, since sizeof cannot be taken through the pointers.
void gps(const PropertyBuffers& p, HqvImageProp& r)
{
    char* texts[] = {r.gpsLatitudeText, r.gpsLongitudeText, r.gpsAltitudeText, r.gpsTimeText,
                     r.gpsMapDatumText, r.gpsDateText,      r.gpsStatusText};
    const uint32_t sizes[] = {32, 32, 32, 32, 512, 32, 32};
    const bool present = p.has(0x120);
    for (int i = 0; i < 7; ++i) {
        std::memset(texts[i], 0, sizes[i]);
        if (present)
            texts[i][0] = ' ';
    }
    gpsPosition(p, 0x121, 0x122, 'N', 'S', 89, r.gpsLatitudeText, sizeof r.gpsLatitudeText);
    gpsPosition(p, 0x123, 0x124, 'E', 'W', 179, r.gpsLongitudeText, sizeof r.gpsLongitudeText);
    const PropertyView altitudeRef = p.find(0x125);
    if (altitudeRef.present()) {
        const Rational a = p.find(0x126).rational(0);
        if (a.denominator == 0)
            pt::copyField(r.gpsAltitudeText, sizeof r.gpsAltitudeText, "-");
        else
            pt::formatField(r.gpsAltitudeText, sizeof r.gpsAltitudeText, altitudeRef.byte(0) == 1 ? "-%.2fm" : "%.2fm",
                            static_cast<double>(a.numerator / a.denominator));
    }
    const PropertyView stamp = p.find(0x127);
    if (stamp.present()) {
        const Rational h = stamp.rational(0), m = stamp.rational(1), s = stamp.rational(2);
        // One zero denominator makes the whole time unknown, and testing all three first keeps the
        // divisions below from dividing by zero.
        if (h.denominator == 0 || m.denominator == 0 || s.denominator == 0)
            pt::copyField(r.gpsTimeText, sizeof r.gpsTimeText, " ");
        else
            pt::formatField(r.gpsTimeText, sizeof r.gpsTimeText, "%02d:%02d:%02d",
                            static_cast<int>(h.numerator / h.denominator), static_cast<int>(m.numerator / m.denominator),
                            static_cast<int>(s.numerator / s.denominator));
    } else {
        pt::copyField(r.gpsTimeText, sizeof r.gpsTimeText, " ");
    }
    // Returns whether the property exists, not whether it has text; an existing but empty one is
    // shown as a single blank.
    auto text = [&](uint16_t id, char* field, uint32_t capacity) {
        const PropertyView t = p.find(id);
        if (!t.present())
            return false;
        std::memset(field, 0, capacity);
        t.copyText(field, capacity);
        if (field[0] == '\0')
            pt::copyField(field, capacity, " ");
        return true;
    };
    text(0x132, r.gpsMapDatumText, sizeof r.gpsMapDatumText);
    text(0x129, r.gpsStatusText, sizeof r.gpsStatusText);
    if (text(0x13D, r.gpsDateText, sizeof r.gpsDateText)) {
        // Only the first two colons are changed, which turns "2020:01:02" into "2020/01/02" and
        // leaves later ones alone.
        int turned = 0;
        for (char* c = r.gpsDateText; *c != '\0' && turned < 2; ++c) {
            if (*c == ':') {
                *c = '/';
                ++turned;
            }
        }
    }
}

void lensAndFocal(const PropertyBuffers& p, HqvImageProp& r)
{
    const PropertyView lens = p.find(0x10B);
    std::memset(r.lensName, 0, sizeof r.lensName);
    // A lens name takes precedence, and the focal range of property 0x14 is read only when there
    // is none.
    if (lens.present() && lens.byte(0) != 0) {
        lens.copyText(r.lensName, sizeof r.lensName);
    } else {
        const PropertyView range = p.find(0x14);
        r.shot.focalLongWhole = r.shot.focalLongTenths = r.shot.focalShortWhole = r.shot.focalShortTenths = 0xFFFF;
        // Word 2 is the divisor for both ends of the range, so at zero the range keeps its 0xFFFF
        // markers.
        if (range.present() && range.word(2) != 0) {
            pt::splitFocal(range.word(0), range.word(2), &r.shot.focalLongWhole, &r.shot.focalLongTenths);
            pt::splitFocal(range.word(1), range.word(2), &r.shot.focalShortWhole, &r.shot.focalShortTenths);
        }
    }
    // The focal length is read whether or not a lens range is known: most cameras of other makers
    // report only the focal length itself, and it must still show.
    focalLengthOf(p, &r.shot.focalLengthWhole, &r.shot.focalLengthTenths);
}

void fileFields(const pt::BuilderInput& in, HqvImageProp& r)
{
    r.fileSize = pt::fileSizeOf(in);
    r.fileNumber = 0xFFFFFFFF;
    r.fileInfoWord7 = r.fileInfoWord8 = 0xFFFF;
    // The two words and the single number are alternatives. The number in the picture record is
    // used only when a full view exists; otherwise all three fields keep their markers.
    if (pt::fileNumberFromWords(in)) {
        r.fileInfoWord7 = static_cast<uint16_t>(in.file.word7);
        r.fileInfoWord8 = static_cast<uint16_t>(in.file.word8);
    } else if (in.fullView != nullptr) {
        r.fileNumber = in.picture->fileNumber;
    }
}

void listedWords(const PropertyBuffers& p, HqvImageProp& r)
{
    const PropertyView list = p.find(0x0D);
    for (uint16_t& e : r.prop0DList)
        e = 0xFFFF;
    if (list.length() >= 28) {
        // Word 0 gives the count. It is capped at 15 because entry 0 of the 16-entry array is
        // reserved as a marker, and the length test in the loop stops a count that is larger than
        // the data.
        const uint32_t count = std::min<uint32_t>(list.word(0), 15);
        for (uint32_t i = 1; i <= count && i * 2 + 2 <= list.length(); ++i) {
            const uint16_t w = list.word(i);
            // Words below 0x100 and 0xFFFF itself are skipped, and their positions keep 0xFFFF, so
            // accepted words are not moved together.
            if (w != 0xFFFF && w >= 0x100) {
                r.prop0DList[i] = w;
                r.prop0DList[0] = 0;
            }
        }
    }
    const PropertyView words = p.find(0x1D);
    // 44 bytes are 22 words: word 0 is passed over and words 1 to 21 fill the array. A shorter
    // property gives 21 markers, not a partial list.
    for (uint32_t i = 0; i < 21; ++i)
        r.prop1DWords[i] = words.length() >= 44 ? words.word(i + 1) : 0xFFFF;
}

// Looks up entries by tag inside property 0x148. Tags 0x201 to 0x204 each give one byte, with 0xFF
// for a missing entry, and tags 0x110 and 0x111 each give a fraction text. It has to run before
// laterProperties, which may replace the byte of tag 0x204 with one from property 0x15A.
void taggedEntries(const PropertyBuffers& p, HqvImageProp& r)
{
    r.prop148Entry201 = r.prop148Entry202 = r.prop148Entry203 = r.prop148Entry204 = 0xFF;
    std::memset(r.prop148Entry110Text, 0, sizeof r.prop148Entry110Text);
    std::memset(r.prop148Entry111Text, 0, sizeof r.prop148Entry111Text);
    const PropertyView block = p.find(0x148);
    uint8_t* bytes[] = {&r.prop148Entry201, &r.prop148Entry202, &r.prop148Entry203, &r.prop148Entry204};
    for (int i = 0; i < 4; ++i) {
        const pt::TaggedEntry e = pt::findTaggedEntry(block, 0x201 + i);
        if (e.found())
            *bytes[i] = static_cast<uint8_t>(e.data(0));
    }
    char* texts[] = {r.prop148Entry110Text, r.prop148Entry111Text};
    for (int i = 0; i < 2; ++i) {
        const pt::TaggedEntry e = pt::findTaggedEntry(block, 0x110 + i);
        if (e.found() && e.data(0) != 0 && e.data(3) != 0)
            pt::formatFraction(texts[i], 16, static_cast<int32_t>(e.data(1)), static_cast<int32_t>(e.data(2)));
    }
}

void zoomAndMode(const PropertyBuffers& p, HqvImageProp& r)
{
    const PropertyView p0E = p.find(0x0E);
    r.hasProp0E = p0E.present() ? 1 : 0;
    r.prop0EValue = p0E.present() ? p0E.u32(0) : 0;
    const PropertyView p12 = p.find(0x12);
    r.prop12Absent = p12.present() ? 0 : 1;
    r.prop12Code = p12.present() ? p12.word(0) : 0xFFFF;
    const PropertyView z = p.find(0x18);
    if (z.present()) {
        r.prop18Word3 = z.word(3);
        r.shot.digitalZoomBase = z.word(5);
        r.shot.digitalZoomValue = z.word(6);
        r.prop18Flag = z.word(2) == 2;
        // Word 1 of property 0x18 is a substitute that applies only without property 0x12, so the
        // absent flag has to be settled first.
        if (r.prop12Absent == 1)
            r.prop12Code = z.word(1);
    } else {
        r.prop18Word3 = 0xFFFF;
        r.shot.digitalZoomBase = r.shot.digitalZoomValue = 0;
        r.prop18Flag = 0xFF;
    }
}

// Divides a count by a rate and stores the result as whole part and tenths. The count comes from
// property 0x8F, or from the low 16 bits of movieInfo2 without it. A missing movie record, an
// image kind of 0 or a rate of 0 leaves hasMovieQuotient at 0.
void movieQuotient(const pt::BuilderInput& in, const PropertyBuffers& p, HqvImageProp& r)
{
    r.hasMovieQuotient = 0;
    r.movieQuotientWhole = r.movieQuotientTenths = 0;
    r.movieRateFlag = 0xFFFF;
    r.movieDivisor = 0.0;
    if (in.movie == nullptr)
        return;
    const PropertyView frames = p.find(0x8F);
    const uint32_t n = frames.present() ? frames.u32(0) : static_cast<uint16_t>(in.movie->movieInfo2);
    const uint16_t info1 = static_cast<uint16_t>(in.movie->movieInfo1);
    if (in.movie->view.imageKind == 0 || info1 == 0)
        return;
    r.hasMovieQuotient = 1;
    // 0xFFFF says that the rate is not a whole number and has to be taken from the rational in
    // property 0x98. If that is unusable, the quotient stays 0.0 although hasMovieQuotient is
    // already 1.
    if (info1 == 0xFFFF) {
        const PropertyView rate = p.find(0x98);
        const Rational d = rate.rational(0);
        if (rate.present() && d.denominator != 0)
            r.movieDivisor = static_cast<double>(d.numerator) / d.denominator;
        if (r.movieDivisor > 0) {
            const double x = n / r.movieDivisor;
            // Capped so that the whole part fits its 16-bit field. A count of 900 at 30000/1001
            // gives about 30.03, stored as 30 and 0.
            const double whole = x < 65535.0 ? static_cast<uint32_t>(x) : 65535.0;
            r.movieQuotientWhole = static_cast<uint16_t>(whole);
            r.movieQuotientTenths = static_cast<uint16_t>((x - whole) * 10);
        }
    } else {
        r.movieDivisor = info1;
        r.movieQuotientWhole = static_cast<uint16_t>(n / info1);
        // Integer form of the same split: 100 at a rate of 30 gives 3 whole and 10 * 10 / 30 = 3
        // tenths.
        r.movieQuotientTenths = static_cast<uint16_t>((n % info1) * 10 / info1);
    }
}

// Combines properties 0x20 and 0x22. Word 3 of property 0x20 selects which text receives its step
// value, and word 9 selects an adjustment that is added to word 12 or 13 of property 0x22.
// moreCodes depends on prop22Word10 and prop84Code as they are set here.
void stepTexts(const PropertyBuffers& p, HqvImageProp& r)
{
    std::memset(r.prop20TextA, 0, sizeof r.prop20TextA);
    std::memset(r.prop20TextB, 0, sizeof r.prop20TextB);
    const PropertyView s = p.find(0x20);
    r.prop20Word8 = s.word(8);
    // The signed word counts steps of 1/32, so 48 stands for 1.5 and -16 for -0.5.
    const float v = static_cast<float>(s.sword(4)) / 32.0f;
    if (s.word(3) == 3)
        pt::copyField(r.prop20TextB, sizeof r.prop20TextB, pt::formatExposureSteps(v));
    if (s.word(3) == 4)
        pt::copyField(r.prop20TextA, sizeof r.prop20TextA, pt::formatExposureSteps(v));
    const int adjustment = s.word(9) == 1 ? 1 : s.word(9) == 2 ? 2 : 0;
    const int16_t e = adjustment == 1 ? s.sword(12) : adjustment == 2 ? s.sword(13) : 0;
    r.prop20Word14 = s.word(14);
    r.prop20Word15 = s.word(15);

    const PropertyView w = p.find(0x22);
    r.prop22Word1 = r.prop22Word2 = r.prop22Word3 = r.prop84Code = 0x7FFF;
    r.prop22Word10 = r.prop22Word11 = r.prop22Word12 = r.prop22Word13 = 0x7FFF;
    // 24 bytes hold words 0 to 11 and 28 bytes words 0 to 13. The two tests let a shorter property
    // fill what it has while the rest keeps 0x7FFF.
    if (w.length() >= 24) {
        r.prop22Word1 = w.word(1);
        r.prop22Word2 = w.word(2);
        r.prop22Word3 = w.word(3);
        r.prop84Code = w.word(9);
        r.prop22Word10 = w.word(10);
        r.prop22Word11 = w.word(11);
    }
    if (w.length() >= 28) {
        r.prop22Word12 = w.word(12);
        r.prop22Word13 = w.word(13);
        // Replaces a text that word 3 may have produced above, so this must come after it.
        if (adjustment != 0)
            pt::copyField(r.prop20TextA, sizeof r.prop20TextA, pt::formatExposureSteps(e));
        // The sum wraps to 16 bits, which keeps negative adjustments correct: -2 added to a stored
        // 5 gives 3.
        if (adjustment == 1)
            r.prop22Word12 = static_cast<uint16_t>(e + w.word(12));
        if (adjustment == 2)
            r.prop22Word13 = static_cast<uint16_t>(e + w.word(13));
    }
}

void moreCodes(const pt::BuilderInput& in, const PropertyBuffers& p, HqvImageProp& r)
{
    const PropertyView d = p.find(0x10D), e = p.find(0x10E);
    if (d.present()) {
        r.prop10DWord = d.u32(0);
        r.prop10DHalf = d.word(2);
    }
    if (e.present()) {
        r.prop10EWord = e.u32(0);
        r.prop10EHalf = e.word(2);
    }
    const PropertyView f = p.find(0x10F);
    if (!f.present()) {
        pt::copyField(r.prop10FText, sizeof r.prop10FText, " ");
    } else if (f.length() < 33) {
        std::memset(r.prop10FText, 0, sizeof r.prop10FText);
        f.copyText(r.prop10FText, sizeof r.prop10FText);
    }
    // Overrides the value that stepTexts took from word 9 of property 0x22, which remains as the
    // fallback.
    if (p.has(0x84))
        r.prop84Code = p.word(0x84, 0x7FFF);
    r.prop2BCode = p.word(0x2B, 0xFFFF);
    r.prop2CCode = p.word(0x2C, 0x7FFF);
    const PropertyView c = p.find(0x3C);
    r.prop3CValue = c.present() ? c.u32(0) : 0;

    for (uint16_t& w : r.customFunctions)
        w = 0xFFFF;
    PropertyView cf = p.find(0x81);
    // Property 0x82 is consulted only when 0x81 is absent.
    if (!cf.present())
        cf = p.find(0x82);
    if (cf.present()) {
        const int32_t l = cf.word(0);
        // Word 0 is a byte length that includes itself, so 10 means (10 - 2) / 2 = 4 entries in
        // words 1 to 4. The loop also stops at the array size and at the real end of the property,
        // whichever comes first.
        for (int32_t i = 0; i < 64 && i < (l - 2) / 2 && static_cast<uint32_t>(i + 2) * 2 <= cf.length(); ++i)
            r.customFunctions[i] = cf.word(static_cast<uint32_t>(i) + 1);
    }
    r.colourSpace = p.has(0x85) ? p.word(0x85, 0xFFFF) : pt::colourSpaceCode(in.fullView, p);

    r.prop45First = r.prop45Second = r.prop45Third = 0x7FFF;
    const PropertyView t = p.find(0x45);
    // Word 0 is a header and the rest are groups of three words, so 44 bytes give (22 - 1) / 3 = 7
    // groups.
    const uint32_t triples = t.length() >= 2 ? (t.length() / 2 - 1) / 3 : 0;
    // Without a usable table, or with 0xFFFF as the selected group, the values already in the
    // record are taken over. This needs colourSpace, prop0AWord5 and prop2CCode to be set before
    // this point.
    if (t.length() < 44 || (t.word(0) == 7 && r.prop22Word10 == 0xFFFF)) {
        r.prop45First = r.colourSpace;
        r.prop45Second = r.prop0AWord5;
        r.prop45Third = r.prop2CCode;
    } else if (t.word(0) == 7 && r.prop22Word10 >= 1 && r.prop22Word10 <= triples) {
        // Groups count from 1, so group k occupies words 3k - 2 to 3k; group 2 is words 4, 5 and
        // 6. The last word of the group goes to the first field. A table with another header word,
        // or a group outside the range, leaves 0x7FFF.
        const uint32_t k = r.prop22Word10;
        r.prop45First = t.word(3 * k);
        r.prop45Second = t.word(3 * k - 2);
        r.prop45Third = t.word(3 * k - 1);
    }
    r.prop8DCode = p.word(0x8D, 0xFFFF);
}

bool modelIdIn(uint32_t id, std::initializer_list<uint32_t> ids)
{
    for (uint32_t v : ids) {
        if (v == id)
            return true;
    }
    return false;
}

// Handles the remaining properties and corrects a few earlier results. It must come last, because
// it reads the mode code and model id and may replace the flash bias text and the byte of tag
// 0x204.
void laterProperties(const pt::BuilderInput& in, const PropertyBuffers& p, HqvImageProp& r)
{
    const bool hasModelId = p.has(0x3A);
    // The cast tests the top bit, so this applies to ids below 0x80000000 except the three listed.
    if ((r.head.modeCode == 101 || r.head.modeCode == 4) && hasModelId && static_cast<int32_t>(r.modelId) >= 0 &&
        !modelIdIn(r.modelId, {0x01100000, 0x01140000, 0x01668000}))
        r.shot.flashBiasText[0] = '\0';

    std::memset(r.prop150Text, 0, sizeof r.prop150Text);
    std::memset(r.prop151Text, 0, sizeof r.prop151Text);
    p.find(0x150).copyText(r.prop150Text, sizeof r.prop150Text);
    p.find(0x151).copyText(r.prop151Text, sizeof r.prop151Text);
    r.prop152Flag = p.has(0x152) ? (p.word(0x152, 0) != 0) : 0xFF;
    const PropertyView t153 = p.find(0x153);
    if (t153.present()) {
        std::memset(r.prop153Text, 0, sizeof r.prop153Text);
        t153.copyText(r.prop153Text, sizeof r.prop153Text);
    }

    r.prop154Word8 = r.prop154Word9 = r.prop154Flag = 0xFF;
    const PropertyView w154 = p.find(0x154);
    if (w154.present()) {
        const bool two = w154.length() >= 6 && w154.word(2) == 1;
        const bool three = w154.length() >= 8 && w154.word(3) == 1;
        r.prop154Flag = two || three;
        if (w154.length() > 15) {
            r.prop154Word8 = static_cast<uint8_t>(w154.word(8));
            r.prop154Word9 = static_cast<uint8_t>(w154.word(9));
        }
    }
    r.prop155Flag = 0xFF;
    const PropertyView w155 = p.find(0x155);
    if (w155.length() > 115)
        r.prop155Flag = w155.word(2) != 0;

    std::memset(r.iccProfileName, 0, sizeof r.iccProfileName);
    const PropertyView icc = p.find(0x106);
    // An ICC profile begins with a 128-byte header, so a block no longer than that has no tags
    // from which to read a description.
    if (icc.length() > 128)
        pt::readIccDescription(icc.data(), icc.length(), r.iccProfileName, sizeof r.iccProfileName);

    // An absent property becomes 0xFFFF and falls to the default, which keeps it apart from
    // property value 9, whose result is a genuine 0.
    switch (p.has(0x158) ? p.word(0x158, 0) : 0xFFFF) {
    case 2: r.prop158Code = 1; break;
    case 4: r.prop158Code = 4; break;
    case 7: r.prop158Code = 3; break;
    case 8: r.prop158Code = 2; break;
    case 9: r.prop158Code = 0; break;
    default: r.prop158Code = 0xFF; break;
    }

    // Takes precedence over the flag from property 0x155 set above, so the two blocks cannot be
    // swapped. The test is reversed here: a zero gives 1. The byte of tag 0x204 is replaced only
    // if a third number exists.
    const PropertyView w15A = p.find(0x15A);
    const uint32_t n15A = w15A.length() / 4;
    if (n15A >= 3) {
        r.prop148Entry204 = static_cast<uint8_t>(w15A.u32(2));
        r.prop155Flag = w15A.u32(1) == 0;
    } else if (n15A == 2) {
        r.prop155Flag = w15A.u32(1) == 0;
    }

    for (uint8_t& b : r.prop15FBytes)
        b = 0xFF;
    const PropertyView w15F = p.find(0x15F);
    const uint16_t mode = r.head.modeCode;
    const bool modeExcluded = (mode >= 1 && mode <= 7) || mode == 0x20 || mode == 0x30 || mode == 0x31 || mode == 0x80;
    // More than four 32-bit numbers are needed because index 4 is read below. In the excluded
    // modes all four bytes keep 0xFF.
    if (w15F.length() / 4 > 4 && !modeExcluded) {
        const uint8_t a = static_cast<uint8_t>(w15F.u32(1));
        const uint8_t second = static_cast<uint8_t>(w15F.u32(2));
        r.prop15FBytes[0] = a;
        // The first byte decides which bit is added to the second: 6 or 7 adds 0x10 and 8 adds
        // 0x20, so 6 with a second value of 3 is stored as 0x13. A first byte of 0 matches no case
        // and leaves 0xFF.
        if ((a >= 1 && a <= 5) || a > 8)
            r.prop15FBytes[1] = second;
        else if (a == 6 || a == 7)
            r.prop15FBytes[1] = second | 0x10;
        else if (a == 8)
            r.prop15FBytes[1] = second | 0x20;
        r.prop15FBytes[2] = static_cast<uint8_t>(w15F.u32(3));
        r.prop15FBytes[3] = static_cast<uint8_t>(w15F.u32(4));
    }

    r.prop161Byte1 = r.prop161Byte2 = r.prop161Byte3 = 0xFF;
    r.prop161Word4 = 0;
    const PropertyView w161 = p.find(0x161);
    if (w161.length() / 4 >= 4 && w161.u32(1) != 0) {
        r.prop161Byte1 = static_cast<uint8_t>(w161.u32(1));
        r.prop161Byte2 = static_cast<uint8_t>(w161.u32(2));
        r.prop161Byte3 = static_cast<uint8_t>(w161.u32(3));
        r.prop161Word4 = w161.u32(4);
    }
    r.prop162Byte = 0xFF;
    const PropertyView w162 = p.find(0x162);
    if (w162.length() / 4 >= 4 && w162.u32(1) != 0)
        r.prop162Byte = static_cast<uint8_t>(w162.u32(1));

    r.prop163Group = r.prop163Value = 0xFFFF;
    const PropertyView block163 = p.find(0x163);
    // Tries the tags 0x101, 0x201, 0x301 and 0x401 in turn and stops at the first one with a
    // value, so lower groups win. Group 2 with value 3 is stored as 0x203.
    for (uint32_t group = 1; group <= 4; ++group) {
        const pt::TaggedEntry e = pt::findTaggedEntry(block163, static_cast<int32_t>(group << 8 | 1));
        if (e.found() && e.data(0) != 0xFFFFFFFF) {
            r.prop163Group = group;
            r.prop163Value = group * 0x100 | e.data(0);
            break;
        }
    }

    r.prop164Byte = 0xFF;
    const PropertyView w164 = p.find(0x164);
    // A prop154Flag of 0xFF, meaning that property 0x154 is absent, is not zero and so passes this
    // test. The flag must therefore be final by now. Movies keep the marker.
    if (w164.length() / 4 >= 4 && r.prop154Flag != 0 && (in.movie == nullptr || in.movie->view.imageKind == 0))
        r.prop164Byte = static_cast<uint8_t>(w164.u32(0));
}

}  // namespace

// Writes 0xFFFF to both outputs when neither source is usable. The rational in property 0x08 is
// preferred, and property 0x04 serves as fallback if that is missing or has a zero denominator.
void focalLengthOf(const pt::PropertyBuffers& p, uint16_t* whole, uint16_t* tenths)
{
    *whole = *tenths = 0xFFFF;
    const Rational focal = p.find(0x08).rational(0);
    const PropertyView words = p.find(0x04);
    if (p.has(0x08) && focal.denominator != 0) {
        pt::splitTenths(focal.numerator, focal.denominator, whole, tenths);
    } else if (words.present()) {
        // Word 1 is in units of 1/32. It is scaled to hundredths and rounded to tenths: 560 * 100
        // / 32 = 1750, plus 5 and divided by 10 gives 175, which is split into 17 and 5.
        const int32_t t = ((static_cast<int32_t>(words.word(1)) * 100 >> 5) + 5) / 10;
        *whole = static_cast<uint16_t>(t / 10);
        *tenths = static_cast<uint16_t>(t % 10);
    }
}

// Returns 0 on success and -1 for a null picture, a null record or a size below kImagePropSize.
// These checks come before the first write, so a rejected record is left unchanged.
int32_t makeImageProp(const pt::BuilderInput& in, void* record, uint32_t size)
{
    if (in.picture == nullptr || record == nullptr)
        return -1;
    qllStream* const order[] = {in.stream[2], in.stream[3], in.stream[0], in.stream[1]};
    const PropertyBuffers p(order, 4);
    if (size < kImagePropSize)
        return -1;
    HqvImageProp& r = *static_cast<HqvImageProp*>(record);
    // Stores the caller's size, which may be larger than the struct.
    r.recordSize = size;
    fileTexts(in, r);
    // The name has to be chosen before shootingTexts and copyOwnerName, which both take it from
    // the record.
    pt::chooseModelName(in, r.head.modelName, sizeof r.head.modelName);

    if (in.fullView != nullptr && in.fullView->view.imageKind == 2) {
        uint32_t time = 0;
        if (pt::fileTimeToShootingTime(in.file.time[0], in.file.time[1], &time))
            r.head.shootingTime = time;
    } else {
        r.head.shootingTime = static_cast<uint32_t>(in.picture->shootingTime);
    }
    const PropertyView id = p.find(0x3A);
    r.modelId = id.present() ? id.u32(0) : 0;
    const int32_t cameraMode = cameraSettings(p, r);
    const uint16_t c = p.word(0x13, 0xFFFF);
    r.head.modeCode = modeCode(in, p, cameraMode, c);
    iso(p, r);

    // These defaults must come before shootingTexts, which fills them selectively and is not
    // called at all without a shooting record.
    r.head.apertureText[0] = r.head.shutterText[0] = r.head.exposureBiasText[0] = r.shot.flashBiasText[0] = '\0';
    r.shot.flashFired = r.shot.prop0FCode = r.shot.prop15Code = r.prop15Copy = r.prop02Code = 0xFFFF;
    if (in.shooting != nullptr)
        shootingTexts(in, p, c, r);
    ratioText(p, r);
    gps(p, r);
    lensAndFocal(p, r);
    pt::imageSizeOf(in, &r.shot.imageWidth, &r.shot.imageHeight);

    r.shot.prop09Code = p.word(0x09, 0xFFFF);
    const PropertyView quality = p.find(0x147);
    // Property 0x147 refines code 4 alone. A value of 1 gives 10 and 2 gives 6, but the two listed
    // models get 8 and 9 instead; other values leave 4.
    if (r.shot.prop09Code == 4 && quality.present()) {
        const bool special = r.modelId == 0x80000218 || r.modelId == 0x80000261;
        const uint16_t q = quality.word(0);
        if (q == 1)
            r.shot.prop09Code = special ? 8 : 10;
        else if (q == 2)
            r.shot.prop09Code = special ? 9 : 6;
    }
    r.shot.prop06Code = p.word(0x06, 0xFFFF);
    r.prop10Code = p.word(0x10, 0xFFFF);
    std::memset(r.head.prop16Text, 0, sizeof r.head.prop16Text);
    const PropertyView steps = p.find(0x16);
    if (steps.present())
        pt::copyField(r.head.prop16Text, sizeof r.head.prop16Text, pt::formatExposureSteps(steps.f32At(2)));

    fileFields(in, r);
    listedWords(p, r);
    taggedEntries(p, r);
    pt::copyOwnerName(in, r.head.modelName, r.ownerName, sizeof r.ownerName);
    zoomAndMode(p, r);
    movieQuotient(in, p, r);

    r.prop13Movie = 0xFF;
    // Needs the result of movieQuotient. The code is kept only for movies from models whose id has
    // the top bit set and is not in the exclusion list, and only if it is 1 or 4.
    if (r.hasMovieQuotient == 1 && id.present() && static_cast<int32_t>(r.modelId) < 0 &&
        !modelIdIn(r.modelId, {kMovieModelsWithoutCode[0], kMovieModelsWithoutCode[1], kMovieModelsWithoutCode[2],
                               kMovieModelsWithoutCode[3], kMovieModelsWithoutCode[4]}) &&
        (c == 1 || c == 4))
        r.prop13Movie = static_cast<uint8_t>(c);
    r.prop19Code = p.word(0x19, 0xFFFF);
    // The last three calls depend on each other: moreCodes reads words that stepTexts stored, and
    // laterProperties makes the final corrections.
    stepTexts(p, r);
    moreCodes(in, p, r);
    laterProperties(in, p, r);
    return 0;
}

}  // namespace ptb
