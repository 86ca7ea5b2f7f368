// The property records of a turned JPEG: its rotation is spent, the added rotation grows, and
// every record that holds a size, a position or a direction in image terms is turned with it.
#include <cstring>
#include <utility>

#include "DevConversions.h"
#include "DevRecordAccess.h"
#include "DevScratchRecord.h"
#include "DevStatus.h"
#include "DevStreamCalls.h"
#include "streams/qlStreams.h"

namespace devlib {

namespace {

// One pass edits the record list and the image description in place for a turn of code 1, 2 or 3
// (90, 180 or 270 degrees). Rotation and added rotation are handled for every code, while sizes,
// resolutions and directions change for quarter turns alone, since a half turn keeps width and
// height. Records are found by id and edited through their data pointers, and one that is too
// short is left as it is. A second call would turn everything again.
constexpr uint16_t kPropStitchAssist = 3;
constexpr uint16_t kPropFocalPair = 4;
constexpr uint16_t kPropRotation = 7;
constexpr uint16_t kPropFocalPlane = 8;
constexpr uint16_t kPropAddedRotation = 131;
constexpr uint16_t kPropGeometry = 135;
constexpr uint32_t kAddedRotationLength = 10;

// The stitch-assist direction nibble after a quarter turn (columns: angle 1, angle 3).
constexpr uint8_t kDirectionTurned[5][2] = {{2, 3}, {3, 2}, {1, 0}, {0, 1}, {4, 4}};

qlRuntimeTypeProperty* Find(qlRuntimeTypeProperty** list, uint32_t count, uint16_t id)
{
    return FindRecord(list, count, id);
}

// The length counts the data without the header, so the bytes asked for are offsets into
// RecordData; a null record holds nothing.
bool Holds(const qlRuntimeTypeProperty* r, uint32_t bytes)
{
    return r != nullptr && RecordLength(r) >= bytes;
}

// The two ranges must not overlap, and n may be at most 8, the size of the temporary.
void SwapBytes(uint8_t* data, uint32_t a, uint32_t b, uint32_t n)
{
    uint8_t t[8];
    std::memcpy(t, data + a, n);
    std::memcpy(data + a, data + b, n);
    std::memcpy(data + b, t, n);
}

uint32_t U32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void SetU32(uint8_t* p, uint32_t v)
{
    std::memcpy(p, &v, 4);
}

void TurnStitchAssist(uint8_t* d, bool clockwise)
{
    std::swap(d[0], d[1]);
    // The signed pair (a, b) becomes (b, -a) for code 1 and (-b, a) for code 3, so one undoes the
    // other: (1, 0) turns to (0, -1) and back.
    const auto a = static_cast<int8_t>(d[2]), b = static_cast<int8_t>(d[3]);
    d[2] = static_cast<uint8_t>(clockwise ? b : -b);
    d[3] = static_cast<uint8_t>(clockwise ? -a : a);
    SwapBytes(d, 6, 8, 2);
    uint16_t v;
    std::memcpy(&v, d + 10, 2);
    const uint8_t nibble = v & 0x0F;
    // Bit 14 is set if the top two bits were clear and cleared otherwise; just this bit and the
    // direction survive. For code 1, 0x0000 gives 0x4002, and 0x4002 gives 0x0001.
    uint16_t turned = (v & 0xC000) == 0 ? 0x4000 : 0;
    if (nibble < 5)
        turned |= kDirectionTurned[nibble][clockwise ? 0 : 1];
    std::memcpy(d + 10, &turned, 2);
}

float Reciprocal(float value)
{
    return value != 0 ? 1.0f / value : value;
}

// The list needs room at index count and the one after it, for the record and the null entry. The
// new entry may point into the scratch stream, which must then live as long as the list.
int32_t AppendAddedRotation(uint32_t* count, qlRuntimeTypeProperty** list, uint32_t degrees, qllStream* scratch)
{
    uint8_t record[QL_PROPERTY_HEADER_SIZE + 4];
    const uint16_t id = kPropAddedRotation;
    std::memcpy(record, &id, 2);
    std::memcpy(record + 2, &kAddedRotationLength, 4);
    std::memcpy(record + 6, &degrees, 4);
    if (scratch == nullptr)
        return kBadArgument;
    int32_t status = StreamOpen(scratch, QLL_OPEN_WRITE);
    if (status == 0)
        status = StreamWriteFull(scratch, record, sizeof record);
    StreamClose(scratch);
    if (status != 0)
        return status;
    // The record's length counts six zero bytes after the value, which the zero-filled
    // buffer (or the kept copy) holds.
    list[*count] = ScratchRecord(scratch, record, sizeof record);
    ++*count;
    list[*count] = nullptr;
    return 0;
}

}  // namespace

int32_t qlDevRotateProperties(qlBaseFullViewProperties* fullView, uint32_t* count, qlRuntimeTypeProperty** list,
                              int32_t angle, qllStream* scratch)
{
    if (fullView == nullptr || count == nullptr || list == nullptr)
        return kBadArgument;
    const auto code = static_cast<int16_t>(angle);
    const uint32_t degrees = code == 1 ? 90 : code == 2 ? 180 : code == 3 ? 270 : 0;
    const bool quarter = code == 1 || code == 3;
    if (qlRuntimeTypeProperty* r = Find(list, *count, kPropRotation); Holds(r, 4))
        SetU32(RecordData(r), 0);
    if (qlRuntimeTypeProperty* r = Find(list, *count, kPropAddedRotation); r != nullptr) {
        // The sum wraps at a full circle: 270 and a further 180 give 90. A record too short for
        // the value stays unchanged, and no second one is appended.
        if (Holds(r, 4))
            SetU32(RecordData(r), (U32(RecordData(r)) + degrees) % 360);
    } else if (int32_t status = AppendAddedRotation(count, list, degrees, scratch); status != 0) {
        // The description is still unturned here, but the rotation record has already been set to
        // 0.
        return status;
    }
    if (quarter) {
        if (qlRuntimeTypeProperty* r = Find(list, *count, kPropGeometry); Holds(r, 8))
            SwapBytes(RecordData(r), 4, 6, 2);
    }
    if (!quarter)
        return 0;
    qlBaseFullViewProperties& f = *fullView;
    std::swap(f.view.width, f.view.height);
    std::swap(f.view.xResolution, f.view.yResolution);
    std::swap(f.storedWidth, f.storedHeight);
    std::swap(f.storedXResolution, f.storedYResolution);
    // With the sides exchanged the ratio inverts, so 1.5 becomes about 0.667; a ratio of 0 stays 0
    // instead of dividing by it.
    f.view.aspectRatio = Reciprocal(f.view.aspectRatio);
    f.storedAspectRatio = Reciprocal(f.storedAspectRatio);
    if (qlRuntimeTypeProperty* r = Find(list, *count, kPropStitchAssist); Holds(r, 12))
        TurnStitchAssist(RecordData(r), code == 1);
    if (qlRuntimeTypeProperty* r = Find(list, *count, kPropFocalPair); Holds(r, 8))
        SwapBytes(RecordData(r), 4, 6, 2);
    if (qlRuntimeTypeProperty* r = Find(list, *count, kPropFocalPlane); Holds(r, 24))
        SwapBytes(RecordData(r), 8, 16, 8);
    return 0;
}

}  // namespace devlib
