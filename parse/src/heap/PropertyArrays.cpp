/*
 * Fills the two 16-bit arrays of qlShotSettings, first with defaults and then from runtime
 * properties, one per call. The defaults must come first, because qlApplyArrayProperty tests
 * current values to see whether an element is still free. It reads through helpers that check the
 * property's length, so elements whose data is missing keep their values. Two flags record which
 * array a property has touched, and the numeric helpers clamp to the range of their result.
 */
#include "heap/PropertyArrays.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "stream/RuntimeProperties.h"

namespace {

// Element 0 is the array's own length in bytes, 2 x 33 = 66.
constexpr int16_t kShotDefaults[qlarrays::kShotCount] = {
    66, 0, 0, 0, 0, 0, 0, -1, 3, 0, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, 0, 0, 0};
// Element 0 is again the byte length, 2 x 46 = 92. The 0x7FFF in element 16 also serves as the
// "not yet set" mark that property 10 tests.
constexpr int16_t kSettingsDefaults[qlarrays::kSettingsCount] = {
    92, 0, 0, -1, -1, -1, 0, 4, -1, -1, -1, -1, 0, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, -1, 2, 0, -1, -1, -1, 0, 0, 32, 0, 0, -1, 0, 0, 0, -1, -1, -1, 0, 0, 0, 0, -1, -1, 0, 0x7FFF, 0x7FFF, -1, -1};

struct IsoCode {
    uint32_t speed;
    int16_t code;
};
// Codes rise by 32 per doubling. Nominal speeds need the table because the formula misses them: 12
// would give 62, not 64.
constexpr IsoCode kIsoCodes[] = {{3, 0},     {6, 32},    {12, 64},   {25, 96},    {50, 128},
                                 {100, 160}, {200, 192}, {400, 224}, {800, 256},  {1600, 288},
                                 {3200, 320}, {6400, 352}, {12500, 384}};
// Exact-speed codes of the settings array's ISO word (bit 0x4000 set); 64 sits between 50 and 100.
constexpr IsoCode kSettingsIsoCodes[] = {{50, 128},  {64, 139},   {100, 160},  {200, 192},  {400, 224}, {800, 256},
                                         {1600, 288}, {3200, 320}, {6400, 352}, {12500, 384}};

// Settings elements that runtime ids set from their first element.
struct SettingsSlot {
    uint16_t id;
    int index;
};
constexpr SettingsSlot kSettingsSlots[] = {{15, 4}, {18, 7}, {19, 20}, {21, 29}, {25, 18}, {43, 40}, {44, 42}};

// With bit 0x4000 set, the low 14 bits are the speed itself: 0x4064 is 100 and gives 160.
// Otherwise 16 to 24 are steps of 32 from 128, so 17 also gives 160. Other words give 0.
int16_t settingsIsoCode(int16_t word)
{
    const auto w = static_cast<uint16_t>(word);
    if (w & 0x4000) {
        for (const IsoCode& c : kSettingsIsoCodes)
            if (c.speed == (w & 0x3FFFu))
                return c.code;
        return 0;
    }
    return w >= 16 && w <= 24 ? static_cast<int16_t>(128 + 32 * (w - 16)) : 0;
}

// An array property that states its own byte length in element 0.
void copySelfSized(const qlRuntimeTypeProperty* p, uint32_t from, uint32_t to, int16_t* dest)
{
    int16_t length = 0;
    if (!qlPropertyElement(p, 0, &length))
        return;
    for (uint32_t i = from; i <= to; ++i) {
        int16_t v;
        // The stated length counts element 0, so 8 bytes reach element 3. Copying stops at the
        // first element that the stated length or the real data does not cover, and later
        // destinations keep their values.
        if (length < static_cast<int32_t>(2 * (i + 1)) || !qlPropertyElement(p, i, &v))
            return;
        dest[i - from] = v;
    }
}

}  // namespace

void qlDefaultShotSettings(qlShotSettings* arrays)
{
    std::memcpy(arrays->shot, kShotDefaults, sizeof kShotDefaults);
    std::memcpy(arrays->settings, kSettingsDefaults, sizeof kSettingsDefaults);
    arrays->shotSet = arrays->settingsSet = false;
}

int32_t qlRoundHalfAway(double v)
{
    const double r = std::round(v);
    if (std::isnan(r))
        return 0;
    // Casting a double outside the int32_t range is undefined, so such values stop at the ends
    // first.
    if (!(r > -2147483648.0 && r < 2147483647.0))
        return r > 0 ? INT32_MAX : INT32_MIN;
    return static_cast<int32_t>(r);
}

int16_t qlTruncateElement(double v)
{
    const double t = std::trunc(v);
    if (std::isnan(t))
        return 0;
    // The tests are made on the truncated value, before the cast, so 32767.9 and 40000 both give
    // 32767.
    if (!(t > -32768.0))
        return INT16_MIN;
    if (!(t < 32767.0))
        return INT16_MAX;
    return static_cast<int16_t>(t);
}

int16_t qlIsoSpeedCode(uint32_t e)
{
    for (const IsoCode& c : kIsoCodes)
        if (c.speed == e)
            return c.code;
    if (e == 0)
        return 0;
    // Speeds outside the table: 125 gives log2(40) x 32 = 170.3, so 170. Zero has returned
    // already, as its logarithm is not finite.
    return static_cast<int16_t>(std::trunc(std::log2(e / 3.125) * 32));
}

const uint8_t* qlPropertyData(const qlRuntimeTypeProperty* property)
{
    return reinterpret_cast<const uint8_t*>(property) + QL_PROPERTY_HEADER_SIZE;
}

bool qlPropertyElement(const qlRuntimeTypeProperty* property, uint32_t i, int16_t* value)
{
    // Element i needs 2 x (i + 1) bytes, so element 2 needs 6. The 64-bit sum keeps a huge i from
    // wrapping to a small need.
    if (qlRuntimePropertyLength(property) < 2 * (uint64_t(i) + 1))
        return false;
    std::memcpy(value, qlPropertyData(property) + 2 * i, 2);
    return true;
}

bool qlPropertyWord(const qlRuntimeTypeProperty* property, uint32_t byteOffset, uint32_t* value)
{
    if (qlRuntimePropertyLength(property) < uint64_t(byteOffset) + 4)
        return false;
    // Copied bytewise because the offset may be unaligned, as with the float at byte 2 of property
    // 22.
    std::memcpy(value, qlPropertyData(property) + byteOffset, 4);
    return true;
}

bool qlPropertyFloat(const qlRuntimeTypeProperty* property, uint32_t byteOffset, float* value)
{
    uint32_t w;
    if (!qlPropertyWord(property, byteOffset, &w))
        return false;
    std::memcpy(value, &w, 4);
    return true;
}

// True means the id belongs here, even if its data was too short to set anything; false leaves the
// property to the caller.
bool qlApplyArrayProperty(const qlRuntimeTypeProperty* p, qlShotSettings* a)
{
    int16_t* shot = a->shot;
    int16_t* settings = a->settings;
    const uint16_t id = qlRuntimePropertyId(p);
    int16_t d0 = 0, d1 = 0, d2 = 0;
    const bool has0 = qlPropertyElement(p, 0, &d0);
    const bool has1 = qlPropertyElement(p, 1, &d1);
    const bool has2 = qlPropertyElement(p, 2, &d2);
    float f;
    uint32_t w;
    switch (id) {
    case 2:
        if (!has0)
            return true;
        // The value is stored one higher, so a second element of 4 becomes 5, and 0 is left for
        // the other cases.
        shot[9] = d0 == 1 && has1 ? static_cast<int16_t>(d1 + 1) : 0;
        settings[5] = d0;
        a->shotSet = a->settingsSet = true;
        return true;
    case 6:
        if (qlPropertyWord(p, 0, &w)) {
            shot[7] = static_cast<int16_t>(w & 0xFFFF);
            shot[8] = static_cast<int16_t>(w >> 16);
            a->shotSet = true;
        }
        return true;
    case 16:
    case 17:
        if (has0) {
            shot[id == 16 ? 14 : 24] = d0;
            a->shotSet = true;
        }
        return true;
    case 22:
        if (has0 && qlPropertyFloat(p, 2, &f)) {
            shot[16] = d0;
            // Stored in steps of 1/32: 1.5 becomes 48, and 0.33 gives 10.56, rounded to 11.
            shot[17] = static_cast<int16_t>(qlRoundHalfAway(double(f) * 32));
            a->shotSet = true;
        }
        return true;
    case 23:
        if (qlPropertyFloat(p, 0, &f)) {
            shot[15] = static_cast<int16_t>(qlRoundHalfAway(double(f) * 32));
            a->shotSet = true;
        }
        return true;
    case 9:
        if (has0 && d0 != -1) {
            settings[3] = d0;
            a->settingsSet = true;
        }
        return true;
    case 20:
        // All three elements must be there, so the group is never set in part.
        if (has2) {
            settings[23] = d0;
            settings[24] = d1;
            settings[25] = d2;
            a->settingsSet = true;
        }
        return true;
    case 26:
        if (has1) {
            settings[26] = d0;
            settings[27] = d1;
            a->settingsSet = true;
        }
        return true;
    case 24:
        copySelfSized(p, 1, 6, settings + 32);
        a->settingsSet = true;
        return true;
    case 10: {
        // Elements 1 to 7 land in settings 10 to 16.
        copySelfSized(p, 1, 7, settings + 10);
        int16_t length = 0, d9 = 0, d8 = 0;
        if (has0)
            length = d0;
        // 20 bytes is the shortest stated length that includes element 9.
        if (length >= 20 && qlPropertyElement(p, 9, &d9))
            settings[17] = d9;
        // Element 8 is a fallback: it fills settings 16 only if the copy above left 0x7FFF there,
        // and gives an ISO code only if shot 2 is still 0. A speed set earlier therefore stays.
        if (qlPropertyElement(p, 8, &d8)) {
            if (settings[16] == 0x7FFF)
                settings[16] = d8;
            if (shot[2] == 0) {
                shot[2] = settingsIsoCode(d8);
                a->shotSet = true;
            }
        }
        a->settingsSet = true;
        return true;
    }
    default:
        break;
    }
    for (const SettingsSlot& slot : kSettingsSlots) {
        if (slot.id == id) {
            if (has0) {
                settings[slot.index] = d0;
                a->settingsSet = true;
            }
            return true;
        }
    }
    return false;
}
