// The properties that are fields of the parse records, as one table: where each value lies, how
// wide it is there, and how wide it is in the answer (narrow fields are widened).
#include <algorithm>

#include "ihlProperties.h"

namespace ihl {

namespace {

enum class Source : uint8_t { View, FullView, Movie, Picture, Shooting };

// The offset counts bytes from the start of the record that source names, so a change to that
// record's layout must be repeated in the table.
struct Field {
    uint8_t offset;
    uint8_t width;  // 1, 2 or 4 bytes of a number, or 32 of text
};

// Each value gets length / count bytes of the answer: 0x8004 widens 1 byte to 2, and 0x800A turns
// two 2-byte values into two 4-byte ones.
struct FieldProperty {
    uint16_t id;
    Source source;
    uint8_t length;  // of the answer's data, shared evenly by its fields
    uint8_t count;
    Field fields[2];
};

// An id may stand here once, as the search takes the first match. The length must divide evenly by
// count and stay within 32, the size of the buffer in RecordFieldProperty. 0x8001 has no row
// because modelName picks among three records.
const FieldProperty kFieldProperties[] = {
    {0x8002, Source::FullView, 1, 1, {{32, 1}}},
    {0x8003, Source::View, 1, 1, {{32, 1}}},
    {0x8004, Source::FullView, 2, 1, {{33, 1}}},
    {0x8005, Source::View, 2, 1, {{33, 1}}},
    {0x8006, Source::FullView, 2, 1, {{34, 1}}},
    {0x8007, Source::View, 2, 1, {{34, 1}}},
    {0x8008, Source::FullView, 2, 1, {{35, 1}}},
    {0x8009, Source::View, 2, 1, {{35, 1}}},
    {0x800A, Source::FullView, 8, 2, {{54, 2}, {56, 2}}},
    {0x800B, Source::View, 8, 2, {{36, 2}, {38, 2}}},
    {0x800E, Source::FullView, 4, 1, {{40, 4}}},
    {0x800F, Source::View, 4, 1, {{40, 4}}},
    {0x8010, Source::FullView, 4, 2, {{62, 2}, {64, 2}}},
    {0x8011, Source::View, 4, 2, {{44, 2}, {46, 2}}},
    {0x8014, Source::FullView, 4, 1, {{48, 4}}},
    {0x8015, Source::FullView, 1, 1, {{52, 1}}},
    {0x8016, Source::FullView, 2, 1, {{78, 1}}},
    {0x8017, Source::Picture, 4, 1, {{0, 4}}},
    {0x8018, Source::Picture, 4, 1, {{4, 4}}},
    {0x8019, Source::Picture, 32, 1, {{8, 32}}},
    {0x801A, Source::Picture, 32, 1, {{40, 32}}},
    {0x801B, Source::Shooting, 4, 1, {{0, 4}}},
    {0x801C, Source::Shooting, 4, 1, {{4, 4}}},
    {0x801D, Source::Shooting, 4, 1, {{8, 4}}},
    {0x801E, Source::Shooting, 4, 1, {{12, 4}}},
    {0x801F, Source::Shooting, 2, 1, {{16, 2}}},
    {0x8020, Source::Shooting, 2, 1, {{18, 1}}},
    {0x8021, Source::Movie, 1, 1, {{32, 1}}},
    {0x8022, Source::Movie, 2, 1, {{33, 1}}},
    {0x8023, Source::Movie, 2, 1, {{34, 1}}},
    {0x8025, Source::Movie, 8, 2, {{36, 2}, {38, 2}}},
    {0x8027, Source::Movie, 4, 1, {{40, 4}}},
    {0x8028, Source::Movie, 4, 2, {{44, 2}, {46, 2}}},
    {0x8030, Source::Movie, 2, 1, {{48, 2}}},
    {0x8031, Source::Movie, 2, 1, {{50, 2}}},
    {0x8032, Source::Movie, 2, 1, {{52, 2}}},
};

struct RecordBytes {
    const uint8_t* bytes;
    uint32_t size;
};

RecordBytes bytesOf(ParseRecords& records, Source source)
{
    switch (source) {
    case Source::View:
        return {reinterpret_cast<const uint8_t*>(&records.view), sizeof records.view};
    case Source::FullView:
        return {reinterpret_cast<const uint8_t*>(&records.fullView), sizeof records.fullView};
    case Source::Movie:
        return {reinterpret_cast<const uint8_t*>(&records.movie), sizeof records.movie};
    case Source::Picture:
        return {reinterpret_cast<const uint8_t*>(&records.picture), sizeof records.picture};
    case Source::Shooting:
        // Leaves the switch so that the return below serves Shooting and the function ends in a
        // return for every value.
        break;
    }
    return {reinterpret_cast<const uint8_t*>(&records.shooting), sizeof records.shooting};
}

// Widens without sign, so a byte of 0xFF becomes 255. Any width but 1 and 2 reads 4 bytes, which
// is why text fields must not come here.
uint32_t numberAt(const uint8_t* bytes, uint8_t width)
{
    switch (width) {
    case 1:
        return bytes[0];
    case 2:
        return LoadValue<uint16_t>(bytes);
    default:
        return LoadValue<uint32_t>(bytes);
    }
}

// The width is the answer's, not the field's; one smaller than the field's would cut off the high
// bytes.
void storeNumber(uint8_t* bytes, uint32_t width, uint32_t value)
{
    if (width == 1)
        bytes[0] = static_cast<uint8_t>(value);
    else if (width == 2)
        StoreValue(bytes, static_cast<uint16_t>(value));
    else
        StoreValue(bytes, value);
}

// The model name of a parse that did not fill the cache: the first record whose name is there.
void modelName(ParseRecords& records, PropertyAnswer& answer)
{
    const char* names[] = {records.view.modelName, records.fullView.view.modelName, records.movie.view.modelName};
    // Stands when all three names are empty, so the property is still answered, with the full
    // view's 32 bytes.
    const char* chosen = names[1];
    for (const char* name : names) {
        if (name[0] != '\0') {
            chosen = name;
            break;
        }
    }
    answer.Set(0x8001, chosen, 32);
}

}  // namespace

// False means that the id has no field here, and the answer is then left untouched.
bool RecordFieldProperty(uint16_t id, ParseRecords& records, PropertyAnswer& answer)
{
    if (id == 0x8001) {
        modelName(records, answer);
        return true;
    }
    const auto* property = std::find_if(std::begin(kFieldProperties), std::end(kFieldProperties),
                                        [id](const FieldProperty& p) { return p.id == id; });
    if (property == std::end(kFieldProperties))
        return false;
    const RecordBytes record = bytesOf(records, property->source);
    uint8_t data[32] = {};
    // For 0x800A this is 8 / 2 = 4: a stored 6000 by 4000 goes from bytes 54 and 56 of the record
    // to bytes 0 and 4 of the answer.
    const uint32_t valueWidth = property->length / property->count;
    for (uint8_t i = 0; i < property->count; ++i) {
        const Field& field = property->fields[i];
        // Text is copied whole to the start of the buffer, zero bytes included; its rows have a
        // count of 1, so nothing else shares the answer.
        if (field.width == 32)
            std::memcpy(data, record.bytes + field.offset, 32);
        else
            storeNumber(data + i * valueWidth, valueWidth, numberAt(record.bytes + field.offset, field.width));
    }
    answer.Set(id, data, property->length);
    return true;
}

}  // namespace ihl
