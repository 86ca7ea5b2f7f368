// The properties this library computes from other properties, from develop parameters or from
// a camera library's answer, each a small reader of its own.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "ihlCameraLine.h"
#include "ihlImageHandling.h"
#include "ihlLineTables.h"
#include "ihlProperties.h"
#include "ihlXmpRating.h"

namespace ihl {

namespace {

constexpr int32_t kNotFound = IHL_ERR_NOT_FOUND;

// A fixed-size computed record refuses a smaller caller's record; a size query passes.
bool tooSmall(uint32_t capacity, uint32_t recordSize)
{
    return capacity != 0 && capacity < recordSize;
}

// The first 8 bytes of another property's record under the asked id; its length stays.
int32_t relabelled(ImageObject& object, uint16_t source, uint16_t id, PropertyAnswer& answer)
{
    // The status passes through unchanged, so callers can tell a property that is absent from a
    // failed read and try another source.
    if (int32_t status = ReadGeneralProperty(object, source, answer); status != 0)
        return status;
    answer.Truncate(8);
    answer.Relabel(id);
    return 0;
}

int32_t jpegInfo(ImageObject& object, uint16_t id, uint32_t, PropertyAnswer& answer)
{
    // The function comes from the table of the image's own line. An empty slot is reported before
    // a missing main object.
    auto info = SlotOf<ParseGetJPEGInfoFn>(LineOf(object), kSlotParseGetJPEGInfo);
    if (info == nullptr)
        return IHL_ERR_NOT_BOUND;
    if (object.main == nullptr)
        return IHL_ERR_NULL_POINTER;
    qlJpegBasicInfo record{};
    if (int32_t status = info(object.main, &record); status != 0)
        return status;
    static_assert(sizeof record == 8, "the property holds the library's 8-byte record");
    answer.Set(id, &record, 8);
    return 0;
}

int32_t secondLineRawObject(ImageObject& object, uint16_t id, uint32_t, PropertyAnswer& answer)
{
    // A value stored in the file wins, and a real read error ends the call. Only an absent
    // property leads on to the computed answer.
    const int32_t status = ReadGeneralProperty(object, id, answer);
    if (status != kNotFound)
        return status;
    PropertyAnswer record265;
    if (int32_t read = ReadGeneralProperty(object, 265, record265); read != 0)
        return read;
    uint8_t data[8] = {};
    // Without this mark in property 265 no object is made, and the answer is 8 zero bytes with
    // status 0. A creation that fails gives the same answer.
    if (record265.U16(0) == 1 && object.main != nullptr) {
        // A RAW object the image already has is used, never overwritten and lost.
        if (object.rawObject == 0) {
            if (auto create = SlotOf<qlDevCreateRAWObjectFn*>(Line::Second, kSlotDevelopCreateRAWObject)) {
                object.rawObject = CreateRawObject(create, object.main);
                // The dispose function is stored only together with an object that was really
                // created, and comes from the same line's table as the create function.
                if (object.rawObject != 0)
                    object.disposeRawObject =
                        SlotOf<qlDevDisposeRAWObjectFn*>(Line::Second, kSlotDevelopDisposeRAWObject);
            }
        }
        if (object.rawObject != 0)
            data[0] = 1;
    }
    answer.Set(id, data, sizeof data);
    return 0;
}

// Left, right, top, bottom of the thumbnail in a 160 x 120 frame (120 x 160 upright).
int32_t thumbnailArea(ImageObject& object, uint16_t id, uint32_t capacity, PropertyAnswer& answer)
{
    // A header of 6 bytes and four 16-bit values.
    constexpr uint32_t kRecordSize = 14;
    if (tooSmall(capacity, kRecordSize))
        return IHL_ERR_RECORD_TOO_SMALL;
    PropertyAnswer stored;
    const int32_t status = ReadGeneralProperty(object, 59, stored);
    if (status != 0 && status != kNotFound)
        return status;
    if (status == 0) {
        uint16_t area[4] = {stored.U16(0), stored.U16(2), stored.U16(4), stored.U16(6)};
        // Four zeros count as no stored area, and the area is then worked out from the image size.
        if ((area[0] | area[1] | area[2] | area[3]) != 0) {
            PropertyAnswer rotation;
            // On a quarter turn the horizontal and vertical pairs change places: {0, 159, 7, 112}
            // becomes {7, 112, 0, 159}. If the rotation cannot be read, the area stays as stored.
            if (ReadGeneralProperty(object, 131, rotation) == 0 && (rotation.U32(0) == 90 || rotation.U32(0) == 270)) {
                std::swap(area[0], area[2]);
                std::swap(area[1], area[3]);
            }
            answer.Set(id, area, sizeof area);
            return 0;
        }
    }
    PropertyAnswer size;
    if (int32_t read = ReadGeneralProperty(object, IHL_PROP_IMAGE_SIZE, size); read != 0)
        return read;
    // 64 bits keep the products with 160 below from overflowing.
    const int64_t w = size.U32(0);
    const int64_t h = size.U32(4);
    uint16_t area[4];
    // Whole-number division lets sizes a few pixels off 4:3 count as filling the frame. A size of
    // 0 x 0 ends here too, so the divisions further down, each by the longer side, never meet a
    // zero.
    if (w / 4 == h / 3) {
        area[0] = 0, area[1] = 159, area[2] = 0, area[3] = 119;
    } else if (h / 4 == w / 3) {
        area[0] = 0, area[1] = 119, area[2] = 0, area[3] = 159;
    } else if (w > h) {
        // For 3000 x 2000 the picture is 106 rows high, so top is (120 - 106) / 2 + 1 = 8 and
        // bottom is 119 - 8 = 111.
        const int64_t top = (120 - h * 160 / w) / 2 + 1;
        area[0] = 0, area[1] = 159, area[2] = uint16_t(top), area[3] = uint16_t(119 - top);
    } else {
        // The upright case: 2000 x 3000 gives columns 8 to 111.
        const int64_t left = (120 - w * 160 / h) / 2 + 1;
        area[0] = uint16_t(left), area[1] = uint16_t(119 - left), area[2] = 0, area[3] = 159;
    }
    answer.Set(id, area, sizeof area);
    return 0;
}

// 1 or 2 from the develop parameters, else the file's colour-space property.
int32_t developChoice(ImageObject& object, uint16_t id, uint32_t capacity, PropertyAnswer& answer)
{
    constexpr uint32_t kRecordSize = 8;
    if (tooSmall(capacity, kRecordSize))
        return IHL_ERR_RECORD_TOO_SMALL;
    PropertyAnswer kind;
    // Only the status matters here; an image whose kind cannot be read gets no answer.
    if (int32_t status = ReadGeneralProperty(object, IHL_PROP_IMAGE_KIND, kind); status != 0)
        return status;
    int32_t value = 0;
    uint16_t choice = 0;
    // Parameter 0x100C is asked first and 0x1011 only when that fails. They mark choice 2 by
    // different values, 2 and 4; any other value means 1.
    if (GetDevelopParamValue(object, 5, 0x100C, &value) == 0)
        choice = value == 2 ? 2 : 1;
    else if (GetDevelopParamValue(object, 5, 0x1011, &value) == 0)
        choice = value == 4 ? 2 : 1;
    else
        return relabelled(object, 261, id, answer);
    answer.Set(id, &choice, sizeof choice);
    return 0;
}

int32_t fileValue(ImageObject& object, uint16_t id, uint32_t, PropertyAnswer& answer)
{
    uint16_t source = 257;
    if (id == 0x8041) {
        PropertyAnswer kind;
        if (int32_t status = ReadGeneralProperty(object, IHL_PROP_IMAGE_KIND, kind); status != 0)
            return status;
        // An empty record counts as kind 0, which has no source below.
        const uint8_t k = kind.DataSize() != 0 ? kind.Data()[0] : 0;
        if (k == 1 || k == 15)
            source = 258;
        else if (k == 11)
            source = 259;
        else
            return kNotFound;
    }
    // If the chosen source is absent, property 261 answers under the asked id. A kind without a
    // source has already returned and does not reach this fallback.
    const int32_t status = relabelled(object, source, id, answer);
    if (status != kNotFound)
        return status;
    return relabelled(object, 261, id, answer);
}

struct IsoCode {
    uint16_t code;
    uint16_t speed;
};

const IsoCode kIsoCodes[] = {{15, 0xFFFF}, {16, 50}, {17, 100}, {18, 200}, {19, 400}, {20, 800}};

int32_t isoSpeed(ImageObject& object, uint16_t id, uint32_t, PropertyAnswer& answer)
{
    PropertyAnswer iso;
    // Property 12 holds the speed directly. The code in property 10 is tried only when 12 is
    // absent.
    int32_t status = ReadGeneralProperty(object, 12, iso);
    if (status == 0) {
        const uint16_t speed = iso.U16(0);
        answer.Set(id, &speed, sizeof speed);
        return 0;
    }
    if (status != kNotFound)
        return status;
    PropertyAnswer shot;
    if (status = ReadGeneralProperty(object, 10, shot); status != 0)
        return status;
    // The code is the 16-bit value at offset 14, so 16 bytes are needed.
    if (shot.DataSize() < 16)
        return kNotFound;
    const uint16_t code = shot.U16(14);
    uint16_t speed = 0;
    for (const IsoCode& row : kIsoCodes) {
        if (row.code == code)
            speed = row.speed;
    }
    // Codes outside the table can carry the speed itself in their low 14 bits, marked by bit
    // 0x4000: 0x4140 gives 320. 0x7FFF has that bit too but is excluded, and 0x4000 alone gives 0,
    // which counts as not found.
    if (speed == 0 && code != 0x7FFF && (code & 0x4000) != 0)
        speed = code & 0x3FFF;
    if (speed == 0)
        return kNotFound;
    answer.Set(id, &speed, sizeof speed);
    return 0;
}

// F, A, B, U: the focal length and the sensor's extent in the older rule's units.
int32_t focalData(ImageObject& object, uint16_t id, uint32_t capacity, PropertyAnswer& answer)
{
    constexpr uint32_t kRecordSize = 22;
    if (tooSmall(capacity, kRecordSize))
        return IHL_ERR_RECORD_TOO_SMALL;
    PropertyAnswer focal;
    const int32_t focalStatus = ReadGeneralProperty(object, 4, focal);
    // Either source may be absent, since one of them is enough; any other failure ends the call.
    if (focalStatus != 0 && focalStatus != kNotFound)
        return focalStatus;
    PropertyAnswer sensor;
    const int32_t sensorStatus = ReadGeneralProperty(object, 20, sensor);
    if (sensorStatus != 0 && sensorStatus != kNotFound)
        return sensorStatus;
    const uint32_t f = focalStatus == 0 ? focal.U16(2) : 0;
    uint32_t data[4];
    if (sensorStatus == 0) {
        const uint32_t p = sensor.U16(0), q = sensor.U16(2), r = sensor.U16(4);
        // F and U are both scaled by r, so F / U stays f / 32, as in the branch without sensor
        // data: f = 50 and r = 3 give 150 and 96. The largest product of two 16-bit values still
        // fits 32 bits.
        data[0] = f * r, data[1] = p * 32, data[2] = q * 32, data[3] = r * 32;
    } else if (focalStatus == 0) {
        data[0] = f, data[1] = 0, data[2] = 0, data[3] = 32;
    } else {
        return kNotFound;
    }
    answer.Set(id, data, sizeof data);
    return 0;
}

int32_t previewSize(ImageObject& object, uint16_t id, uint32_t, PropertyAnswer& answer)
{
    uint32_t size[2] = {0, 0};
    PropertyAnswer preview;
    // Three sources in order: property 134, the LCD image, then the table by model id. Only an
    // absent property 134 leads to the other two.
    const int32_t status = ReadGeneralProperty(object, 134, preview);
    if (status == 0) {
        size[0] = preview.U16(6);
        size[1] = preview.U16(8);
    } else if (status != kNotFound) {
        return status;
    } else {
        // The second line's function is asked whatever line the image belongs to. The null buffer
        // asks for the size alone.
        auto lcd = SlotOf<ParseGetLCDDataFromTiffRAWFn>(Line::Second, kSlotParseGetLCDDataFromTiffRAW);
        int16_t width = 0, height = 0;
        if (lcd != nullptr && object.main != nullptr && lcd(object.main, &width, &height, nullptr) == 0) {
            // Going through uint16_t keeps a value above 32767 from being sign-extended into a
            // huge size.
            size[0] = static_cast<uint16_t>(width);
            size[1] = static_cast<uint16_t>(height);
        } else {
            PropertyAnswer modelId;
            uint16_t w = 0, h = 0;
            if (ReadGeneralProperty(object, IHL_PROP_MODEL_ID, modelId) == 0 &&
                PreviewSizeOf(static_cast<int32_t>(modelId.U32(0)), &w, &h))
                size[0] = w, size[1] = h;
        }
    }
    // A zero side counts as no preview, whichever source it came from.
    if (size[0] == 0 || size[1] == 0)
        return kNotFound;
    answer.Set(id, size, sizeof size);
    return 0;
}

// The file's property block, built by the parse library of the line that reads the image.
int32_t propertyBlock(ImageObject& object, uint16_t id, uint32_t capacity, PropertyAnswer& answer)
{
    // The block goes after the caller's header; a record that cannot hold even the header must
    // not become a huge unsigned room.
    if (capacity != 0 && capacity < QL_PROPERTY_HEADER_SIZE)
        return IHL_ERR_RECORD_TOO_SMALL;
    const Line routed = LineOf(object);
    // Whether blocks are supported is decided by the image's own line, before the name can choose
    // another builder.
    if (SlotOf<ParseGetPropertyDataFn>(routed, kSlotParseGetPropertyData) == nullptr)
        return IHL_ERR_NOT_SUPPORTED;
    const char* name = object.modelName.id != 0 ? reinterpret_cast<const char*>(object.modelName.data) : "";
    // The model name can move the building to the second line even when the image was routed to
    // the first.
    const Line builder = NameBeginsWith(name, "Orvan Veyra") ? Line::Second : routed;
    auto build = SlotOf<ParseCreatePropertyBlockFn>(builder, kSlotParseCreatePropertyBlock);
    if (build == nullptr)
        return IHL_ERR_NOT_BOUND;
    if (object.main == nullptr)
        return IHL_ERR_NULL_POINTER;

    // A small property made by hand: id, data length 2, then the 16-bit value. It is passed on by
    // pointer, so it has to live until the build call returns.
    alignas(4) uint8_t steer[QL_PROPERTY_HEADER_SIZE + 2];
    StoreValue<uint16_t>(steer, IHL_PROP_STEER);
    StoreValue<uint32_t>(steer + 2, 2);
    StoreValue<uint16_t>(steer + QL_PROPERTY_HEADER_SIZE, object.steer);
    // The second entry stays null and ends the list. With a steer value of 0 the list is empty.
    qlRuntimeTypeProperty* overrides[2] = {nullptr, nullptr};
    if (object.steer != 0)
        overrides[0] = reinterpret_cast<qlRuntimeTypeProperty*>(steer);

    // A property block is one JPEG segment, so its size is bounded long before a caller's
    // capacity could ask for absurd memory.
    constexpr uint32_t kLongestBlock = 1u << 20;
    // A size query has capacity 0, which gives no room and a null buffer, so only the length is
    // learnt.
    const uint32_t room = capacity != 0 ? std::min(capacity - QL_PROPERTY_HEADER_SIZE, kLongestBlock) : 0;
    std::vector<uint8_t> block(room);
    // Goes in as the room and comes back as the block's whole length, which may be larger; hence
    // the smaller of the two is copied below.
    uint32_t length = room;
    if (int32_t status = build(object.main, 0, 0, 0, 0, overrides, id, &length, capacity != 0 ? block.data() : nullptr);
        status != 0)
        return status;
    // The header tells the block's whole length; the data is what the caller's record holds.
    answer.Set(id, block.data(), std::min(length, room));
    answer.SetLength(length);
    // Held at the largest value instead of wrapping: a length of 0xFFFFFFFF plus the header would
    // come out as 5.
    answer.SetQueriedSize(length > UINT32_MAX - QL_PROPERTY_HEADER_SIZE ? UINT32_MAX : length + QL_PROPERTY_HEADER_SIZE);
    return 0;
}

int32_t xmpRating(ImageObject& object, uint16_t id, uint32_t capacity, PropertyAnswer& answer)
{
    // An embedded thumbnail takes the rating from the stored property and does not go through the
    // XMP reader.
    if (object.embeddedThumbnail != 0)
        return ReadGeneralProperty(object, id, answer);
    // A size query needs no look into the file.
    if (capacity == 0) {
        const float none = 0;
        answer.Set(id, &none, sizeof none);
        // Reports a data length of 8 although only the 4-byte zero is set, so the caller learns
        // the size without a rating being read.
        answer.SetLength(8);
        return 0;
    }
    if (capacity < kRatingRecordSize)
        return IHL_ERR_RECORD_TOO_SMALL;
    return ReadXmpRating(object, answer);
}

struct ComputedRow {
    uint16_t id;
    ComputedReader reader;
};

// Rows may share a reader: fileValue tells its two ids apart by the id passed in, while
// developChoice only labels its answer with it.
const ComputedRow kComputed[] = {
    {0x8033, jpegInfo},        {0x8036, secondLineRawObject}, {0x8037, thumbnailArea}, {0x8038, developChoice},
    {0x8039, developChoice},   {0x8040, fileValue},           {0x8041, fileValue},     {0x8042, isoSpeed},
    {0x8043, focalData},       {0x8044, previewSize},         {0x8045, propertyBlock}, {350, xmpRating},
};

}  // namespace

ComputedReader ComputedReaderOf(uint16_t id)
{
    for (const ComputedRow& row : kComputed) {
        if (row.id == id)
            return row.reader;
    }
    // Null tells the caller that this id is not computed here.
    return nullptr;
}

}  // namespace ihl
