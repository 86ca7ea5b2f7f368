/*
 * Changes stored values in place, converting from host order to the file's byte order. The writers
 * first check that the value is stored and long enough, and do nothing if it is not; after a
 * change they set modified, which the stream writer uses to choose what goes back to the file. The
 * readers return 0 for a value that is too short.
 */
#include "writer/LocatedValue.h"

#include <cmath>
#include <cstring>

#include "heap/ByteAccess.h"
#include "tiff/TiffAccess.h"

void qlCopyOrdered(uint8_t* destination, const void* source, uint32_t n, uint16_t type, bool swap)
{
    const auto* from = static_cast<const uint8_t*>(source);
    uint32_t unit = 1;
    if (type == qltiff::kLong || type == qltiff::kRational || type == qltiff::kSLong || type == qltiff::kSRational)
        unit = 4;
    else if (type == qltiff::kShort)
        unit = 2;
    if (unit == 1) {
        std::memcpy(destination, from, n);
        return;
    }
    // A tail shorter than one unit is not copied: 6 bytes of LONG data write 4 and leave the last
    // 2 as they were.
    for (uint32_t i = 0; i + unit <= n; i += unit) {
        if (unit == 2)
            qlStore16(destination + i, qlLoadHost16(from + i), swap);
        else
            qlStore32(destination + i, qlLoadHost32(from + i), swap);
    }
}

void qlWriteGenericAs(qlLocatedValue* v, const void* source, uint32_t n, uint16_t type)
{
    if (!v || !v->stored() || !source)
        return;
    // Longer sources are cut to the stored length; shorter ones leave the remaining stored bytes
    // unchanged.
    qlCopyOrdered(v->data, source, n < v->length ? n : v->length, type, v->bigEndian);
    v->modified = true;
}

void qlWriteGeneric(qlLocatedValue* v, const void* source, uint32_t n)
{
    if (v)
        qlWriteGenericAs(v, source, n, v->type);
}

void qlWriteElement(qlLocatedValue* v, uint32_t i, uint16_t value)
{
    // Element 3 lies at byte 6, so the value must hold at least 8 bytes.
    if (!v || !v->atLeast(2 * (i + 1)))
        return;
    qlStore16(v->data + 2 * i, value, v->bigEndian);
    v->modified = true;
}

uint16_t qlReadElement(const qlLocatedValue* v, uint32_t i)
{
    if (!v || !v->atLeast(2 * (i + 1)))
        return 0;
    return qlLoad16(v->data + 2 * i, v->bigEndian);
}

void qlWriteWordAt(qlLocatedValue* v, uint32_t byteOffset, uint32_t value)
{
    if (!v || !v->atLeast(byteOffset + 4))
        return;
    uint8_t host[4];
    std::memcpy(host, &value, 4);
    // A SHORT array holds the word as two 16-bit units, as the readers take it apart.
    qlCopyOrdered(v->data + byteOffset, host, 4, v->type == qltiff::kShort ? qltiff::kShort : qltiff::kLong,
                  v->bigEndian);
    v->modified = true;
}

// Counterpart of qlWriteWordAt. In a SHORT array the low half comes first: units 0x2345 and 0x0001
// give 0x00012345, while each unit keeps the file's byte order.
uint32_t qlReadWordAt(const qlLocatedValue* v, uint32_t byteOffset)
{
    if (!v || !v->atLeast(byteOffset + 4))
        return 0;
    const uint8_t* p = v->data + byteOffset;
    if (v->type == qltiff::kShort)
        return uint32_t(qlLoad16(p, v->bigEndian)) | uint32_t(qlLoad16(p + 2, v->bigEndian)) << 16;
    return qlLoad32(p, v->bigEndian);
}

void qlWriteTerminatedText(qlLocatedValue* v, uint32_t at, const void* text, uint32_t n, bool clear)
{
    if (!v || !v->stored() || at >= v->length)
        return;
    if (clear)
        std::memset(v->data, 0, v->length);
    // With 20 stored bytes and at = 8 there is room for 12, of which the last becomes the
    // terminator, so 11 text bytes survive.
    const uint32_t room = v->length - at;
    std::memcpy(v->data + at, text, n < room ? n : room);
    v->data[v->length - 1] = 0;
    v->modified = true;
}

uint16_t qlHeapRecordType(uint16_t tag)
{
    // The format sits in bits 11 to 13: 0x1810 >> 11 is 3, which gives LONG, and 0x1000 gives 2,
    // which is SHORT.
    switch ((tag >> 11) & 7) {
    case 2:
        return qltiff::kShort;
    case 3:
        return qltiff::kLong;
    default:
        return qltiff::kByte;
    }
}

int32_t qlNearest(double x)
{
    return static_cast<int32_t>(std::round(x));
}
