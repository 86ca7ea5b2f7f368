// Texts made from camera values that need no translation: exposure times, f-numbers, exposure
// steps, fractions, decimal numbers, the name of an embedded ICC profile. Every formatter
// returns its text by value; no source value, however odd, makes one fail or divide by zero.
#pragma once

#include <stdint.h>

#include <span>
#include <string>

#include "ptPropertyBuffers.h"
#include "ptValueTables.h"
#include "qlPropertyRecords.h"

namespace pt {

// Writes the shooting time of a file time into destination; false (nothing written) when both
// are 0. -1 stands for the last hour of 2035, local time.
bool fileTimeToShootingTime(int32_t first, int32_t second, uint32_t* destination);

std::string formatExposureSteps(float value);
std::string formatTenths(int32_t value);
// -1 without a buffer or room; else the length of the text written into buffer.
int32_t formatFraction(char* buffer, int32_t capacity, int32_t numerator, int32_t denominator);
std::string formatFraction(int32_t numerator, int32_t denominator);

std::string formatShutterFromApex(float apex, std::span<const ShutterRow> table = shutterTable());
std::string formatShutterFromApexPadded(float apex, std::span<const ShutterRow> table = shutterTable());
std::string formatApertureFromApex(float apex, const char* model, uint16_t limitText, uint16_t limitValue);

std::string formatMakerAperture(const qlBaseShootingProperties* shooting, const qlBaseViewProperties* view,
                                const qlBaseFullViewProperties* fullView, const PropertyBuffers& properties);
std::string formatMakerShutter(const qlBaseShootingProperties* shooting, const PropertyBuffers& properties);
std::string formatMakerShutterPadded(const qlBaseShootingProperties* shooting, const PropertyBuffers& properties);
std::string formatExifAperture(const PropertyBuffers& properties);
std::string formatExifShutter(const PropertyBuffers& properties);
std::string formatExifShutterPadded(const PropertyBuffers& properties);
// "%g" of a signed rational such as an exposure bias; empty for a zero denominator.
std::string formatSignedQuotient(const Rational& value);

// Exposure times in tenths of a second: "2.5", padded "2\"5".
std::string formatTenthsShutter(uint16_t tenths, bool padded);

// The twins of the older interface, over values taken from its input slots rather than streams.
std::string formatExifApertureOf(const Rational& fNumber, const Rational& apex);
std::string formatExifShutterOf(const Rational& time, const Rational& apex);
// secondsMark false: exposures of a second or longer without the seconds mark.
std::string formatExifShutterPaddedOf(const Rational& time, const Rational& apex, bool secondsMark);
// code 0: the APEX value through the table (empty for 100.0); 0xFFFF: tenths from the exposure
// time rational; any other code: the code itself in tenths.
std::string formatOlderMakerShutter(uint16_t code, float apex, const Rational& time,
                                    std::span<const ShutterRow> table, bool padded);
// Empty for an unknown aperture (-1.0).
std::string formatOlderMakerAperture(float apex, const char* model, uint16_t limitText, uint16_t limitValue);
bool isAdobeRgbOf(const PropertyView& whitePoint, const PropertyView& primaries, const PropertyView& coefficients,
                  const PropertyView& gamma);

// The exposure time of a rational in seconds: "1/n" below a second, "%g" above.
std::string formatExposureTime(uint32_t numerator, uint32_t denominator);

// Whether the whole part of a value is n; any float, however large or not a number, is safe.
bool wholePartIs(float value, int n);

bool isOldModel(const char* model, bool ignoreCase = false);
bool isAdobeRgbDescription(const PropertyBuffers& properties);
// 1 sRGB, 2 Adobe RGB, 0xFFFF unknown.
uint16_t colourSpaceCode(const qlBaseFullViewProperties* fullView, const PropertyBuffers& properties);
bool isNewerExifVersion(const PropertyView& version);
// Neither "0200", "0210" nor "0220".
bool isVersionAfter0220(const PropertyView& version);
// 0 and the description copied (terminated), or -1 and nothing copied.
int32_t readIccDescription(const uint8_t* profile, uint32_t length, char* destination, uint32_t capacity);

// Copies text into a fixed field of capacity bytes: cut to capacity - 1 and terminated.
void copyField(char* field, uint32_t capacity, const char* text);
inline void copyField(char* field, uint32_t capacity, const std::string& text)
{
    copyField(field, capacity, text.c_str());
}
// printf into a fixed field, cut and terminated like copyField.
void formatField(char* field, uint32_t capacity, const char* format, ...) __attribute__((format(printf, 3, 4)));

}  // namespace pt
