/*
 * Turns raw camera values into short untranslated texts and answers a few questions about models,
 * versions and colour spaces. APEX floats go through tables: the value becomes a whole number of
 * 1/32 steps, and the first row whose threshold reaches it supplies the text. Exif values are
 * computed from rationals instead, the direct value first and its APEX twin as the fallback, with
 * an empty text when neither is usable. The Exif aperture and shutter functions that take
 * PropertyBuffers only fetch properties and pass them to their Of twins, which hold the rules.
 */
#include "ptFormatters.h"
#include "bytes/qlByteOrder.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace pt {

namespace {

// Converts to 1/32 steps, the unit of the table thresholds, and drops the remainder toward zero:
// 5.3 gives 169.6 and so 169.
int16_t apexTimes32(float apex)
{
    const double scaled = static_cast<double>(apex) * 32.0;
    // The tests are negated so that NaN, which fails every ordered comparison, returns here.
    // Casting NaN or an out-of-range double to int16_t would be undefined.
    if (!(scaled > -32768.0))
        return -32768;
    if (!(scaled < 32767.0))
        return 32767;
    return static_cast<int16_t>(scaled);
}

// The separate declaration carries the format attribute, which lets the compiler check the
// arguments. Texts are cut at 63 characters, ample for the numbers printed here.
std::string printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string printed(const char* format, ...)
{
    char buffer[64];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

bool sameText(const char* a, const char* b, bool ignoreCase)
{
    return ignoreCase ? strcasecmp(a, b) == 0 : std::strcmp(a, b) == 0;
}

// A zero denominator has to count as unset because callers divide by it right after this test.
bool isUnsetApex(const Rational& r)
{
    return r.denominator == 0 || (r.numerator == 0x80000000u && r.denominator == 1);
}

}  // namespace

void copyField(char* field, uint32_t capacity, const char* text)
{
    if (field == nullptr || capacity == 0)
        return;
    // Stopping at capacity - 1 leaves room for the terminator and also bounds the read. With a
    // capacity of 4, "abcdef" becomes "abc".
    const size_t n = strnlen(text, capacity - 1);
    std::memcpy(field, text, n);
    field[n] = '\0';
}

void formatField(char* field, uint32_t capacity, const char* format, ...)
{
    if (field == nullptr || capacity == 0)
        return;
    va_list args;
    va_start(args, format);
    vsnprintf(field, capacity, format, args);
    va_end(args);
}

bool fileTimeToShootingTime(int32_t first, int32_t second, uint32_t* destination)
{
    // The second time counts only when the first is 0, so a first time of -1 leads to the 2035
    // date even if the second holds a real time.
    const int32_t value = first != 0 ? first : second;
    if (value == 0)
        return false;
    if (value != -1) {
        *destination = static_cast<uint32_t>(value);
        return true;
    }
    std::tm last{};
    last.tm_year = 2035 - 1900;
    last.tm_mon = 11;
    last.tm_mday = 31;
    last.tm_hour = 23;
    // A negative tm_isdst lets mktime work out daylight saving time for the local zone. Minutes
    // and seconds stay 0 from the initialization, so the time is 23:00:00.
    last.tm_isdst = -1;
    *destination = static_cast<uint32_t>(std::mktime(&last));
    return true;
}

std::string formatExposureSteps(float value)
{
    const char* sign = value > 0 ? "+" : value == 0 ? "" : "-";
    double v = std::fabs(static_cast<double>(value));
    if (!(v < 1e6))
        v = 0;  // a value no camera reports; shown as 0 rather than overflowing the integer part
    const int n = static_cast<int>(v);
    // The first decimal digit picks the fraction: 1 to 4 give 1/3, 5 gives 1/2, 6 to 9 give 2/3.
    // So 0.33 prints "+1/3", and 1.67, with n = 1 and t = 6, prints "+1 2/3".
    const int t = static_cast<int>((v - n) * 10.0);
    const char* fraction = t == 0 ? "" : t <= 4 ? "1/3" : t == 5 ? "1/2" : "2/3";
    if (n == 0 && t > 0)
        return printed("%s%s", sign, fraction);
    if (t == 0)
        return printed("%s%d", sign, n);
    return printed("%s%d %s", sign, n, fraction);
}

// Does no scaling: 25 prints "25". formatTenthsShutter divides by 10 before it calls this.
std::string formatTenths(int32_t value)
{
    return printed("%d", value);
}

int32_t formatFraction(char* buffer, int32_t capacity, int32_t a, int32_t b)
{
    if (buffer == nullptr || capacity <= 0)
        return -1;
    // Clearing the whole buffer leaves zeros after the text too. The returned length is that of
    // the text as stored, after any cut.
    std::memset(buffer, 0, static_cast<size_t>(capacity));
    copyField(buffer, static_cast<uint32_t>(capacity), formatFraction(a, b));
    return static_cast<int32_t>(std::strlen(buffer));
}

// Writes a mixed number without reducing it: 7 and 3 give "2 1/3", 2 and 4 give "2/4", 6 and 3
// give "2". The sign comes from a alone, since b is used by its absolute value.
std::string formatFraction(int32_t a, int32_t b)
{
    if (a == 0 || b == 0)
        return "0";
    // Widening to 64 bits comes first because the absolute value of INT32_MIN does not fit in an
    // int32_t.
    const int64_t absA = std::llabs(static_cast<int64_t>(a));
    const int64_t absB = std::llabs(static_cast<int64_t>(b));
    const int64_t whole = static_cast<int64_t>(a) / absB;
    if (absA < absB)
        return printed("%d/%lld", a, static_cast<long long>(absB));
    if (absA % absB != 0)
        return printed("%lld %lld/%lld", static_cast<long long>(whole), static_cast<long long>(absA % absB),
                       static_cast<long long>(absB));
    return printed("%lld", static_cast<long long>(whole));
}

// Taking the first match relies on thresholds in ascending order. A value above them all gets the
// last row, so the table must not be empty.
static const ShutterRow& shutterRow(float apex, std::span<const ShutterRow> table)
{
    const int16_t v = apexTimes32(apex);
    for (const ShutterRow& row : table) {
        if (row.threshold >= v)
            return row;
    }
    return table.back();
}

std::string formatShutterFromApex(float apex, std::span<const ShutterRow> table)
{
    return shutterRow(apex, table).plain;
}

std::string formatShutterFromApexPadded(float apex, std::span<const ShutterRow> table)
{
    return shutterRow(apex, table).padded;
}

// Looks up the table text first, then lets a lens or model limit replace it for apertures at or
// below that limit. A null model skips both kinds of limit.
std::string formatApertureFromApex(float apex, const char* model, uint16_t limitText, uint16_t limitValue)
{
    const int16_t v = apexTimes32(apex);
    const char* fromTable = apertureTable().back().text;
    for (const ApertureRow& row : apertureTable()) {
        if (row.threshold >= v) {
            fromTable = row.text;
            break;
        }
    }
    if (model == nullptr)
        return fromTable;
    for (const ApertureLimit& limited : apertureLimits()) {
        // A listed model decides here either way, so limitText and limitValue are never consulted
        // for it.
        if (std::strcmp(model, limited.model) == 0)
            return v <= limited.limit ? limited.text : fromTable;
    }
    if (limitText != 0 && v <= static_cast<int16_t>(limitValue)) {
        // limitText holds tenths: 28 prints "2.8". From 100 up the tenth is dropped, so 110 prints
        // "11".
        if (limitText <= 99)
            return printed("%d.%d", limitText / 10, limitText % 10);
        return printed("%d", limitText / 10);
    }
    return fromTable;
}

std::string formatMakerAperture(const qlBaseShootingProperties* shooting, const qlBaseViewProperties* view,
                                const qlBaseFullViewProperties* fullView, const PropertyBuffers& properties)
{
    if (shooting == nullptr)
        return {};
    // The extra byte stays 0, so a model name that fills all 32 bytes is still terminated. With
    // neither view the name stays empty, not null, and the limit from the properties can still
    // apply.
    char model[33] = {};
    if (view != nullptr)
        std::memcpy(model, view->modelName, 32);
    else if (fullView != nullptr)
        std::memcpy(model, fullView->view.modelName, 32);
    const PropertyView zoom = properties.find(0x18);
    // Word 4 is taken only when word 0 is at least 10. Otherwise the text is 0, which turns the
    // limit off in formatApertureFromApex.
    const uint16_t limitText = zoom.present() && zoom.word(0) >= 10 ? zoom.word(4) : 0;
    const uint16_t limitValue = properties.word(0x1A, 0);
    return formatApertureFromApex(shooting->apertureValue, model, limitText, limitValue);
}

// Both arguments must be nonzero, which the callers here check first. Below a second the
// denominator is rounded to the nearest whole number: 10/1500 gives "1/150", 3/10 gives "1/3"; 5/2
// gives "2.5".
std::string formatExposureTime(uint32_t n, uint32_t d)
{
    if (n < d)
        return printed("1/%lld", static_cast<long long>(static_cast<double>(d) / n + 0.5));
    return printed("%g", static_cast<double>(n) / d);
}

std::string formatSignedQuotient(const Rational& value)
{
    if (value.denominator == 0)
        return {};
    // The casts reinterpret the unsigned parts as signed, so 0xFFFFFFFF over 2 is -1/2 and prints
    // "-0.5".
    return printed("%g", static_cast<double>(static_cast<int32_t>(value.numerator)) /
                             static_cast<int32_t>(value.denominator));
}

// The seconds mark takes the place of the decimal point and is written even for whole seconds,
// whereas the point appears only before a nonzero tenth: 20 gives "2" or, padded, 2 followed by
// the mark.
std::string formatTenthsShutter(uint16_t tenths, bool padded)
{
    std::string text = formatTenths(tenths / 10);
    if (padded)
        text += '"';
    else if (tenths % 10 != 0)
        text += '.';
    if (tenths % 10 != 0)
        text += static_cast<char>('0' + tenths % 10);
    return text;
}

// Property 0x11 holds the time in tenths of a second and wins over the APEX value, which is used
// only when that property is absent.
static std::string makerShutter(const qlBaseShootingProperties* shooting, const PropertyBuffers& properties,
                                bool padded)
{
    if (shooting == nullptr)
        return {};
    const PropertyView tenths = properties.find(0x11);
    if (!tenths.present())
        return padded ? formatShutterFromApexPadded(shooting->shutterSpeedValue)
                      : formatShutterFromApex(shooting->shutterSpeedValue);
    const uint16_t s = tenths.word(0);
    const Rational time = properties.find(0x2D).rational(0);
    // 0xFFFF passes the work to the exposure time in property 0x2D, provided both of its parts are
    // nonzero, as formatExposureTime requires.
    if (s == 0xFFFF && time.numerator != 0 && time.denominator != 0)
        return formatExposureTime(time.numerator, time.denominator);
    return formatTenthsShutter(s, padded);
}

std::string formatMakerShutter(const qlBaseShootingProperties* shooting, const PropertyBuffers& properties)
{
    return makerShutter(shooting, properties, false);
}

std::string formatMakerShutterPadded(const qlBaseShootingProperties* shooting, const PropertyBuffers& properties)
{
    return makerShutter(shooting, properties, true);
}

std::string formatExifApertureOf(const Rational& f, const Rational& apex)
{
    if (f.denominator != 0)
        return printed("%.1f", static_cast<double>(static_cast<float>(f.numerator) / static_cast<float>(f.denominator)));
    // An aperture APEX value is twice the base-2 logarithm of the f-number, hence the factor 0.5:
    // 6/1 gives 2 to the power 3, printed as "8.0".
    if (!isUnsetApex(apex))
        return printed("%.1f", std::pow(2.0, static_cast<double>(apex.numerator) / apex.denominator * 0.5));
    return {};
}

std::string formatExifAperture(const PropertyBuffers& properties)
{
    return formatExifApertureOf(properties.find(0x2E).rational(0), properties.find(0x30).rational(0));
}

// A shutter APEX value is the negative base-2 logarithm of the time, so 3/1 gives 0.125 s and
// -1/1, read as signed, gives 2 s. The denominator must be nonzero; callers test isUnsetApex
// first.
static double signedApexTime(const Rational& r)
{
    return 1.0 / std::pow(2.0, static_cast<double>(static_cast<int32_t>(r.numerator)) /
                                   static_cast<int32_t>(r.denominator));
}

std::string formatExifShutterOf(const Rational& time, const Rational& apex)
{
    if (time.numerator != 0 && time.denominator != 0)
        return formatExposureTime(time.numerator, time.denominator);
    if (!isUnsetApex(apex)) {
        const double t = signedApexTime(apex);
        // Unlike the rational path, times below a second are printed as decimals here, not as 1/n:
        // 0.125 gives "0.125000".
        return t < 1 ? printed("%.6f", t) : printed("%g", t);
    }
    return {};
}

std::string formatExifShutter(const PropertyBuffers& properties)
{
    return formatExifShutterOf(properties.find(0x2D).rational(0), properties.find(0x2F).rational(0));
}

// Times below a second are given as the bare denominator without "1/", and from the rational with
// a leading space: 1/125 gives " 125".
std::string formatExifShutterPaddedOf(const Rational& time, const Rational& apex, bool secondsMark)
{
    const char* seconds = secondsMark ? "%g\"" : "%g";
    if (time.numerator != 0 && time.denominator != 0) {
        if (time.numerator < time.denominator)
            return printed(" %lld", static_cast<long long>(static_cast<double>(time.denominator) / time.numerator + 0.5));
        return printed(seconds, static_cast<double>(time.numerator) / time.denominator);
    }
    if (!isUnsetApex(apex)) {
        const double t = signedApexTime(apex);
        // A very large APEX value underflows to a time of 0, which is printed as it is because the
        // code below divides by t.
        if (t >= 1 || !(t > 0))
            return printed(seconds, t);
        double scale = 1;
        int p = 0;
        // Scales by tens until the product exceeds 1, at most 12 times. For t = 1/128 the scale
        // stops at 1000, and 1000 / 7.8125 gives 128, the whole part of 1/t.
        while (t * scale <= 1 && p < 12) {
            scale *= 10;
            ++p;
        }
        return printed("%.0f", std::trunc(scale / (t * scale)));
    }
    return {};
}

std::string formatExifShutterPadded(const PropertyBuffers& properties)
{
    return formatExifShutterPaddedOf(properties.find(0x2D).rational(0), properties.find(0x2F).rational(0), true);
}

std::string formatOlderMakerShutter(uint16_t code, float apex, const Rational& time,
                                    std::span<const ShutterRow> table, bool padded)
{
    if (code == 0) {
        if (apex == 100.0f)
            return {};
        return padded ? formatShutterFromApexPadded(apex, table) : formatShutterFromApex(apex, table);
    }
    if (code == 0xFFFF) {
        // The exposure time comes from the file: a zero denominator means it is missing.
        if (time.denominator == 0)
            return {};
        // The product is formed in 64 bits because ten times a large numerator overflows 32. A
        // time of 5/2 gives 25 tenths; the cap below keeps long exposures from wrapping in the
        // cast to uint16_t.
        const uint64_t tenths = static_cast<uint64_t>(time.numerator) * 10 / time.denominator;
        return formatTenthsShutter(static_cast<uint16_t>(std::min<uint64_t>(tenths, 0xFFFE)), padded);
    }
    return formatTenthsShutter(code, padded);
}

std::string formatOlderMakerAperture(float apex, const char* model, uint16_t limitText, uint16_t limitValue)
{
    if (apex == -1.0f)
        return {};
    return formatApertureFromApex(apex, model, limitText, limitValue);
}

// Compares floats rather than casting the value to int, which would be undefined for huge values.
// Ranges extend away from zero: n = 2 accepts 2 up to but not including 3, n = -2 accepts -2 down
// to but not including -3. For n = 0 negative values fail, and NaN fails for every n.
bool wholePartIs(float value, int n)
{
    return n >= 0 ? value >= static_cast<float>(n) && value < static_cast<float>(n + 1)
                  : value <= static_cast<float>(n) && value > static_cast<float>(n - 1);
}

bool isOldModel(const char* model, bool ignoreCase)
{
    if (model == nullptr)
        return false;
    for (const char* name : oldModels()) {
        if (sameText(model, name, ignoreCase))
            return true;
    }
    return false;
}

bool isAdobeRgbOf(const PropertyView& whitePoint, const PropertyView& primaries, const PropertyView& coefficients,
                  const PropertyView& gamma)
{
    struct Expected {
        const PropertyView& view;
        std::initializer_list<Rational> values;
    };
    const Expected expected[] = {
        {whitePoint, {{313, 1000}, {329, 1000}}},
        {primaries, {{64, 100}, {33, 100}, {21, 100}, {71, 100}, {15, 100}, {6, 100}}},
        {coefficients, {{299, 1000}, {587, 1000}, {114, 1000}}},
        {gamma, {{22, 10}}},
    };
    for (const Expected& e : expected) {
        uint32_t i = 0;
        for (const Rational& r : e.values) {
            // Numerator and denominator must match exactly, not just the quotient: a gamma of
            // 220/100 is rejected although it equals 22/10.
            const Rational got = e.view.rational(i++);
            if (got.numerator != r.numerator || got.denominator != r.denominator)
                return false;
        }
    }
    return true;
}

bool isAdobeRgbDescription(const PropertyBuffers& properties)
{
    return isAdobeRgbOf(properties.find(0x88), properties.find(0x89), properties.find(0x8A), properties.find(0x8B));
}

bool isNewerExifVersion(const PropertyView& version)
{
    if (!version.present())
        return false;
    char text[5] = {};
    for (uint32_t i = 0; i < 4; ++i)
        text[i] = static_cast<char>(version.byte(i));
    // Tests by exclusion, not by order: any four characters other than these two texts count as
    // newer, "0220" included.
    return std::strcmp(text, "0200") != 0 && std::strcmp(text, "0210") != 0;
}

bool isVersionAfter0220(const PropertyView& version)
{
    if (!isNewerExifVersion(version))
        return false;
    return !(version.byte(0) == '0' && version.byte(1) == '2' && version.byte(2) == '2' && version.byte(3) == '0');
}

// Property 0x39 decides first: 1 is returned as it is, and a value other than 1 or 0xFFFF is
// unknown. Only 0xFFFF leads on to the Adobe RGB tests, which weigh the Exif version, the colour
// description and the image kind.
uint16_t colourSpaceCode(const qlBaseFullViewProperties* fullView, const PropertyBuffers& properties)
{
    if (fullView == nullptr || fullView->view.imageKind == 1)
        return 0xFFFF;
    const PropertyView space = properties.find(0x39);
    if (!space.present())
        return 0xFFFF;
    const uint16_t value = space.word(0);
    if (value == 1)
        return 1;
    if (value != 0xFFFF)
        return 0xFFFF;
    const PropertyView version = properties.find(0x33);
    if (version.present()) {
        char text[5] = {};
        for (uint32_t i = 0; i < 4; ++i)
            text[i] = static_cast<char>(version.byte(i));
        const bool listed = std::strcmp(text, "0200") == 0 || std::strcmp(text, "0210") == 0 ||
                            std::strcmp(text, "0220") == 0;
        if (!listed && isAdobeRgbDescription(properties))
            return 2;
        // Kind 15 needs only a version property to be present, whatever it says, while kind 5
        // below is accepted without one.
        if (fullView->view.imageKind == 15)
            return 2;
    }
    if (fullView->view.imageKind == 5)
        return 2;
    return 0xFFFF;
}

// Walks the tag table behind the 128-byte header: a big-endian count, then 12-byte entries of
// signature, offset and size. An unusable entry is skipped and the search goes on; the destination
// is not touched until a description has passed every check.
int32_t readIccDescription(const uint8_t* profile, uint32_t length, char* destination, uint32_t capacity)
{
    constexpr uint32_t kHeader = 128;
    if (profile == nullptr || destination == nullptr || length < kHeader + 4)
        return -1;
    const uint32_t tags = qlLoadBE32(profile + kHeader);
    for (uint32_t i = 0; i < tags; ++i) {
        const uint64_t entry = kHeader + 4 + static_cast<uint64_t>(i) * 12;
        // The entry position is 64-bit so that a huge tag count cannot wrap it, and the loop ends
        // at the first entry that does not fit in the profile.
        if (entry + 12 > length)
            break;
        const uint8_t* tag = profile + entry;
        const uint32_t offset = qlLoadBE32(tag + 4);
        const uint32_t size = qlLoadBE32(tag + 8);
        if (std::memcmp(tag, "desc", 4) != 0)
            continue;
        // The sum is 64-bit for the same reason. At least 12 bytes are needed to read the count at
        // offset 8, and they keep size - 12 from wrapping below.
        if (static_cast<uint64_t>(offset) + size > length || size < 12)
            continue;
        const uint8_t* data = profile + offset;
        // The data repeats a type signature of its own, so a description stored as another type,
        // such as "mluc", is passed over.
        if (std::memcmp(data, "desc", 4) != 0)
            continue;
        const uint32_t count = qlLoadBE32(data + 8);
        if (count > capacity || count > size - 12)
            continue;
        std::memset(destination, 0, capacity);
        std::memcpy(destination, data + 12, count);
        // When count equals capacity the last copied byte gives way to the terminator.
        if (capacity != 0)
            destination[capacity - 1] = '\0';
        return 0;
    }
    return -1;
}

}  // namespace pt
