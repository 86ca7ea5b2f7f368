/*
 * Turns raw shooting-parameter records into codes and texts in one shared item table, which both
 * setters clear before anything else, so no value of an earlier record survives even a null one.
 * The newer setter takes everything from its record. The older one also draws on the
 * camera-setting slots, which must be filled beforehand and whose set flags it resets on both ways
 * out. Missing input, marked by all-ones values or unset slots, mostly leaves an item as the
 * clearing left it. The image-size text is a plain lookup that needs no record.
 */
#include "pbShootingParameters.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include "pbInputSlots.h"
#include "pbLocalizedText.h"
#include "pbModelClass.h"
#include "pbOldItems.h"
#include "ptFormatters.h"
#include "ptSetterTexts.h"
#include "bytes/qlByteOrder.h"

namespace ptb {

namespace {

// The models whose image-size code 1 keeps its own meaning instead of standing for code 5.
constexpr const char* kOwnSizeOneModels[] = {"VK Studio 1", "VK Studio 2", "VK Pro 10",  "VK Pro 20",
                                             "VK Compact 3", "VK Zoom 4",  "VK Zoom 4S", "VK Zoom 5"};

// Little-endian fields of a record in memory.
class Bytes {
public:
    // No length comes with the pointer, so the caller's record must reach every offset read: 332
    // bytes for setShootingParameters and 160 for setOlderShootingParameters.
    explicit Bytes(const uint8_t* data) : d(data) {}
    uint8_t byte(uint32_t at) const { return d[at]; }
    uint16_t word(uint32_t at) const { return qlLoadLE16(d + at); }
    int16_t sword(uint32_t at) const { return static_cast<int16_t>(word(at)); }
    uint32_t u32(uint32_t at) const { return word(at) | static_cast<uint32_t>(word(at + 2)) << 16; }
    std::string text(uint32_t at, uint32_t capacity) const
    {
        // strnlen stops at the capacity, so a field filled to its last byte without a terminator
        // still gives a proper string.
        return std::string(reinterpret_cast<const char*>(d + at), strnlen(reinterpret_cast<const char*>(d + at), capacity));
    }

private:
    const uint8_t* d;
};

// Items whose value is the code of one field of the record.
struct CodeField {
    int32_t item;
    uint32_t offset;
    bool word;  // a 16-bit field, else a byte
};

constexpr CodeField kCodeFields[] = {
    {1, 94, true}, {2, 92, true}, {3, 82, false}, {4, 97, false}, {5, 96, false}, {7, 76, false}, {6, 98, false},
};

// Items 11 and 15 both take the word at 74.
constexpr CodeField kOlderCodeFields[] = {
    {0, 68, true},  {1, 70, true},  {2, 72, true},  {4, 76, true},   {5, 78, true},  {8, 80, true},
    {11, 74, true}, {12, 82, false}, {13, 84, false}, {15, 74, true}, {34, 86, true},
};

void setCodes(pt::ItemTable& items, const Bytes& r, std::span<const CodeField> fields)
{
    for (const CodeField& f : fields)
        items.setCode(f.item, f.word ? r.word(f.offset) : r.byte(f.offset));
}

// Tenths of millimetres of a focal length over its divisor, as "w.t".
std::string focalText(uint32_t value, uint32_t divisor)
{
    // Computes hundredths, adds 5 and divides by 10 to round to the tenth: 1846 over 100 gives
    // 1846, then 1851, then 185, printed as "18.5". The divisor must not be zero, which focalItems
    // checks first.
    const uint32_t t = (value * 100 / divisor + 5) / 10;
    return std::to_string(t / 10) + "." + std::to_string(t % 10);
}

void focalItems(pt::ItemTable& items, uint16_t longEnd, uint16_t shortEnd, uint16_t focal, uint16_t divisor)
{
    // A zero divisor leaves items 9 and 10 unset and keeps the divisions below defined. The older
    // setter passes 0 when it has no divisor slot.
    if (divisor == 0)
        return;
    if (longEnd != 0xFFFF && shortEnd != 0xFFFF) {
        // The ends are compared after rounding, so a range that would read the same on both sides
        // is shown once: 5001 and 5004 over 100 both become 500 tenths and give just "50.0".
        const uint32_t a = (longEnd * 100u / divisor + 5) / 10, b = (shortEnd * 100u / divisor + 5) / 10;
        const std::string low = focalText(std::min(longEnd, shortEnd), divisor);
        const std::string high = focalText(std::max(longEnd, shortEnd), divisor);
        pt::setOptionalText(items, 9, a == b ? low : low + " - " + high);
    }
    if (focal != 0xFFFF)
        pt::setOptionalText(items, 10, focalText(focal, divisor));
}

}  // namespace

int32_t setShootingParameters(const uint8_t* record)
{
    pt::ItemTable& items = shootingItems();
    items.clearValues();
    if (record == nullptr)
        return -1;
    const Bytes r(record);
    const std::string model = r.text(0, 64);
    const int cls = modelClass(0, model.c_str());

    const uint8_t mode = r.byte(72);
    // A zero mode falls back to byte 73 moved up by 100, so 3 becomes 103, while 255 stays 255.
    // The sum is cut to a byte, so it wraps from 156 upwards.
    items.setCode(0, mode != 0 ? mode : r.byte(73) == 255 ? 255 : static_cast<uint8_t>(r.byte(73) + 100));
    setCodes(items, r, kCodeFields);
    items.setCode(8, r.byte(80) == 7 ? 14 : r.byte(80));
    focalItems(items, r.word(106), r.word(108), r.word(104), r.word(110));
    items.setCode(11, r.byte(70));

    int32_t size = r.byte(67) & 0xF;
    // Just 0, 1, 2 and 6 pass from the low four bits; any other value becomes 255. The step from 1
    // to 5 has to follow this filter, which would otherwise turn the 5 into 255.
    if (size != 0 && size != 1 && size != 2 && size != 6)
        size = 255;
    bool ownSizeOne = false;
    for (const char* name : kOwnSizeOneModels)
        ownSizeOne = ownSizeOne || model == name;
    if (size == 1 && !ownSizeOne)
        size = 5;
    items.setCode(12, size);
    items.setCode(13, (r.byte(66) & 0xF) == 2 ? 4 : r.byte(65) & 0xF);
    const uint16_t f = r.word(78);
    // The top four bits decide: 0x1234 is reduced to 4096, 0x3005 is kept whole, and 0x2001
    // becomes 0.
    items.setCode(14, (f & 0xF000) == 0x1000 ? 4096 : (f & 0xF000) == 0x3000 ? f : 0);
    items.setCode(15, r.byte(70));

    const uint16_t w = r.word(88);
    if (w != 0xFFFF) {
        if ((w & 0xF) == 0) {
            // 65536 lies outside the 16-bit range, so it cannot be confused with a code taken from
            // the three fields in the other branch.
            items.setCode(17, 65536);
            items.setValue(16, 0);
        } else {
            bool unset = false;
            for (int i = 0; i < 3; ++i) {
                const uint32_t v = r.u32(252 + 4 * static_cast<uint32_t>(i));
                items.setCode(17 + i, static_cast<uint16_t>(v));
                // The three codes are set in any case, but a single 0x7FFF among them keeps item
                // 16 from getting its value.
                unset = unset || v == 0x7FFF;
            }
            if (!unset)
                items.setValue(16, 0);
        }
    }
    // Fourteen entries of ten bytes start at offset 114, each with a signed number and its code
    // two bytes later. Number 3 sets item 23. Any number but -1 gives item 20 its value, even one
    // outside 1 to 13 that sets no code.
    for (uint32_t k = 0; k < 14; ++k) {
        const int16_t n = r.sword(114 + 10 * k);
        if (n == -1)
            continue;
        items.setValue(20, 0);
        if (n >= 1 && n <= 13)
            items.setCode(20 + n, r.word(116 + 10 * k));
    }
    const uint8_t c = r.byte(74);
    items.setCode(34, c == 0 || c == 1 || c == 4 || c == 5 ? c : 255);

    const int32_t serial = static_cast<int32_t>(r.u32(328));
    items.clearText(36);
    if (serial != -1) {
        const uint32_t s = static_cast<uint32_t>(serial);
        // The model class picks the format. Class 2 prints the high half as hex and the low half
        // as decimal, so 0x00123039 becomes "001212345".
        if (cls == 3)
            items.printText(36, "%010d", serial);
        else if (cls == 2)
            items.printText(36, "%04X%05u", s >> 16, s & 0xFFFF);
        else if (cls == 4 || cls == 5)
            items.printText(36, "%06d", serial);
        items.setValue(36, 0);
    }
    items.copy(35, r.text(264, 64).c_str());
    items.setCode(37, r.byte(71));
    return 0;
}

int32_t setOlderShootingParameters(const uint8_t* record)
{
    pt::ItemTable& items = shootingItems();
    items.clearValues();
    pt::InputSlots& settings = cameraSettingSlots();
    if (record == nullptr) {
        settings.resetFlags();
        return -1;
    }
    const Bytes r(record);
    const std::string model = r.text(4, 64);
    const int cls = modelClass(0, model.c_str());
    setCodes(items, r, kOlderCodeFields);

    auto slot = [&](uint32_t id) { return settings.get(id); };
    auto code = [&](int item, uint32_t id, bool word) {
        // An unset slot leaves the item as clearValues left it.
        if (settings.isSet(id))
            items.setCode(item, word ? slot(id).word(0) : slot(id).byte(0));
    };
    code(3, 0x7, false);
    code(7, 0x8000004, false);
    code(6, 0xE, false);
    if (settings.isSet(0x8000005)) {
        const uint16_t v = slot(0x8000005).word(0);
        // Unlike in setShootingParameters, words outside the 0x1000 group pass unchanged here
        // instead of becoming 0.
        items.setCode(14, (v & 0xF000) == 0x1000 ? 0x1000 : v);
    }
    code(37, 0x8000002, false);
    const uint16_t divisor = settings.isSet(0x25) ? slot(0x25).word(0) : 0;
    focalItems(items, settings.isSet(0x23) ? slot(0x23).word(0) : 0xFFFF,
               settings.isSet(0x24) ? slot(0x24).word(0) : 0xFFFF, settings.isSet(0x22) ? slot(0x22).word(0) : 0xFFFF,
               divisor);

    if (cls == 2 && settings.isSet(0xB) && slot(0xB).word(0) != 0xFFFF) {
        const uint16_t v = slot(0xB).word(0);
        if ((v & 0xF) != 0) {
            // The order pairs the slots with items 17, 18 and 19 and is not ascending; sorting the
            // ids would swap the last two items.
            const uint32_t ids[] = {0x8000008, 0x800000A, 0x8000009};
            bool unset = false;
            for (int i = 0; i < 3; ++i) {
                const uint8_t b = slot(ids[i]).byte(0);
                items.setCode(17 + i, b);
                unset = unset || b == 127;
            }
            if (!unset)
                items.setValue(16, 0);
        } else {
            items.setCode(17, 65536);
            items.setValue(16, 0);
        }
    }

    const int32_t serial = static_cast<int32_t>(r.u32(152));
    const uint32_t kind = r.u32(156);
    items.clearText(36);
    if (serial != -1) {
        const uint32_t s = static_cast<uint32_t>(serial);
        items.setValue(36, 0);
        // Either the class or the record's kind word selects a format, and the first match wins: a
        // class 4 model with kind 0xC0000000 gets the hex form. With no match the value set above
        // is withdrawn again.
        if (cls == 2 || kind == 0xC0000000)
            items.printText(36, "%04X%05u", s >> 16, s & 0xFFFF);
        else if (cls == 4 || kind == 0xA0000000)
            items.printText(36, "%06d", serial);
        else if (cls == 3 || kind == 0x90000000)
            items.printText(36, "%010d", serial);
        else
            items.setValue(36, pt::kNoValue);
    }
    items.copy(35, r.text(88, 64).c_str());
    settings.resetFlags();
    return 0;
}

int32_t imageSizeText(uint32_t code, char* buffer, int32_t size)
{
    return pt::codeText(imageSizeCodes(), static_cast<uint16_t>(code), buffer, size, lookupLocalizedText);
}

}  // namespace ptb
