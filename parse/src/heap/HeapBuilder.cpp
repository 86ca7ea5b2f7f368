// New property heaps built from a photograph's records and runtime properties: a "JPGM" heap for
// the APP0 segment of a converted JPEG, keeping the records the source file's heap already had.
#include <cmath>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <iterator>
#include <memory>

#include "bundle/BundleExport.h"
#include "heap/HeapContainer.h"
#include "qlParse.h"
#include "heap/PropertyArrays.h"
#include "memory/qlHandleMemory.h"
#include "stream/RuntimeProperties.h"
#include "stream/Status.h"

namespace {

constexpr char kMakerName[] = "Orvan";
constexpr char kFirmwareText[] = "Firmware Version 00.00";
// A comment record is not written shorter than this; a longer text keeps its own length.
constexpr uint32_t kCommentMinimum = 256;
constexpr uint32_t kMakerModelSize = 64;
// The 64-byte record takes the five-letter maker name and its zero first, 6 bytes, then the model:
// 64 - 6 leaves 58, of which one stays zero to end the text.
constexpr size_t kMaxModelForRecord = 57;

// Destinations of the builder's list; records read as copies keep their block in `copies`.
struct Values {
    // The table below points into this struct by offset, so each array must be as large as the
    // size given in its row.
    uint8_t imageFormat[8], imageInfo[28], fileNumber[4], timeStamp[12];
    uint8_t imageType[32], owner[32], makerModel[64], firmware[32], serial[4];
    uint8_t r1029[8], r1027[12], r1028[8], r183D[40];
    qlShotSettings arrays;
};

// Each name is the index of its row in kRows, in the builder's list and in its copies, so a new
// row goes to the same place in both the enum and the table. A kSub row opens a sub-heap and the
// kEnd row of the same number closes it.
enum Req : uint8_t {
    kImageFormat, kImageInfo, kFileNumber, kTimeStamp, kUserComment,
    kSub2804, kImageType, kEnd2804,
    kSub2807, kOwner, kMakerModel, kSub3004, kFirmware, kSerial, kEnd3004, kEnd2807,
    kSub300B, k1029, k1027, k1028, kShot, kSettings, k1033, k1834, k1038, k1039, k183B, k183D, k183E, k003F,
    k1881, k1882, k1081, k1082, k1083, k1084, k0085, k1086, k1087, k1088, k1089, k108A, k108B, k108C, k108D,
    k108E, k10AE, k10B4, k10B5, kEnd300B,
    kEnd,
    kRequestCount
};

constexpr size_t kCopy = SIZE_MAX;  // read as an allocated copy
// For rows that only mark structure and have no data: sub-heap openers and the type 0 rows that
// close a level.
constexpr size_t kNone = SIZE_MAX - 1;
struct Row {
    uint16_t type;
    uint32_t size;
    size_t field;
};
#define FIELD(name) offsetof(Values, name)

constexpr Row kRows[] = {
    {0x1803, 8, FIELD(imageFormat)}, {0x1810, 28, FIELD(imageInfo)}, {0x1817, 4, FIELD(fileNumber)},
    {0x180E, 12, FIELD(timeStamp)}, {0x0805, 0, kCopy},
    {0x2804, 0, kNone}, {0x0815, 32, FIELD(imageType)}, {0, 0, kNone},
    {0x2807, 0, kNone}, {0x0810, 32, FIELD(owner)}, {0x080A, 64, FIELD(makerModel)},
    {0x3004, 0, kNone}, {0x080B, 32, FIELD(firmware)}, {0x180B, 4, FIELD(serial)}, {0, 0, kNone}, {0, 0, kNone},
    {0x300B, 0, kNone}, {0x1029, 8, FIELD(r1029)}, {0x1027, 12, FIELD(r1027)}, {0x1028, 8, FIELD(r1028)},
    {0x102A, 66, FIELD(arrays.shot)}, {0x102D, 92, FIELD(arrays.settings)}, {0x1033, 0, kCopy},
    {0x1834, 0, kCopy}, {0x1038, 0, kCopy}, {0x1039, 0, kCopy}, {0x183B, 0, kCopy}, {0x183D, 40, FIELD(r183D)},
    {0x183E, 0, kCopy}, {0x003F, 0, kCopy}, {0x1881, 0, kCopy}, {0x1882, 0, kCopy}, {0x1081, 0, kCopy},
    {0x1082, 0, kCopy}, {0x1083, 0, kCopy}, {0x1084, 0, kCopy}, {0x0085, 0, kCopy}, {0x1086, 0, kCopy},
    {0x1087, 0, kCopy}, {0x1088, 0, kCopy}, {0x1089, 0, kCopy}, {0x108A, 0, kCopy}, {0x108B, 0, kCopy},
    {0x108C, 0, kCopy}, {0x108D, 0, kCopy}, {0x108E, 0, kCopy}, {0x10AE, 0, kCopy}, {0x10B4, 0, kCopy},
    {0x10B5, 0, kCopy}, {0, 0, kNone},
    {0, 0, kNone},
};
// This catches a row missing from one side, but not two rows swapped, since only the counts are
// compared.
static_assert(std::size(kRows) == kRequestCount && kRequestCount == 51);
#undef FIELD

// Runtime properties whose data becomes a record as it is.
struct Correspondence {
    uint16_t id;
    Req record;
};
// Some ids share a record, such as 13 and 129 or 29 and 130; when a list has both, the later one
// replaces the earlier.
constexpr Correspondence kCorrespondence[] = {
    {13, k1033},  {129, k1033}, {27, k1881},  {28, k1882},  {29, k1081},  {30, k1082},  {31, k1083},
    {32, k1084},  {33, k0085},  {34, k1086},  {35, k1087},  {36, k1088},  {37, k1089},  {38, k108A},
    {39, k108B},  {40, k108C},  {41, k108D},  {42, k108E},  {58, k1834},  {59, k1039},  {60, k183B},
    {131, k183E}, {132, k10AE}, {133, k10B4}, {134, k10B5}, {135, k1038}, {142, k003F}, {130, k1081},
};

// The list, its destinations and the blocks it owns; freed when the build ends.
class Builder {
public:
    Builder() : values_(std::make_unique<Values>())
    {
        qlDefaultShotSettings(&values_->arrays);
        auto* base = reinterpret_cast<uint8_t*>(values_.get());
        for (size_t i = 0; i < kRequestCount; ++i) {
            // A copy row first gets the address of its slot in copies_, where the read leaves the
            // block it allocated; the other data rows are read straight into Values.
            list_[i] = qlHeapRequest{kRows[i].type, 0, nullptr, kRows[i].size};
            if (kRows[i].field == kCopy)
                list_[i].destination = &copies_[i];
            else if (kRows[i].field != kNone)
                list_[i].destination = base + kRows[i].field;
        }
    }
    ~Builder()
    {
        // Data taken by copyOf is not freed here, because that method empties the slot and points
        // only the row at the property.
        for (void* block : copies_)
            qlFreeMem(block);
        qlFreeMem(comment_);
    }
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    qlHeapRequest* list() { return list_; }
    Values& v() { return *values_; }
    // The same flag says that a read found the record and that the merge is to write it, so what
    // the file supplied stays in unless it is excluded.
    void include(Req r) { list_[r].found = 1; }
    void exclude(Req r) { list_[r].found = 0; }
    bool included(Req r) const { return list_[r].found == 1; }
    void clearFlags()
    {
        for (qlHeapRequest& r : list_)
            r.found = 0;
    }
    // The file's records that were read as copies become the merge's data.
    void keepCopies()
    {
        // During the read the destination is the slot's address; for the merge it must be the
        // block itself. This therefore runs once, after the read and before an input replaces a
        // record.
        for (size_t i = 0; i < kRequestCount; ++i)
            if (kRows[i].field == kCopy) {
                if (!copies_[i])
                    list_[i].found = 0;
                list_[i].destination = copies_[i];
            }
    }
    // A record whose data is the property's own, which outlives the build.
    void copyOf(Req r, const qlRuntimeTypeProperty* p)
    {
        qlFreeMem(copies_[r]);
        copies_[r] = nullptr;
        list_[r].destination = const_cast<uint8_t*>(qlPropertyData(p));
        list_[r].size = qlRuntimePropertyLength(p);
        // A property without data drops the record, even one that the file had.
        list_[r].found = list_[r].size > 0 ? 1 : 0;
    }
    bool setComment(const uint8_t* text, uint32_t length)
    {
        // A 10-byte text gives a 256-byte record, a 300-byte text one of 300. The new block is
        // allocated before the old one is freed, so a failure leaves the earlier comment in place.
        const uint32_t n = length < kCommentMinimum ? kCommentMinimum : length;
        auto* block = static_cast<uint8_t*>(qlAllocBlock(n));
        if (!block)
            return false;
        if (length)
            std::memcpy(block, text, length);
        qlFreeMem(comment_);
        comment_ = block;
        qlFreeMem(copies_[kUserComment]);
        copies_[kUserComment] = nullptr;
        list_[kUserComment].destination = block;
        list_[kUserComment].size = n;
        list_[kUserComment].found = 1;
        return true;
    }
    bool hasComment() const { return comment_ != nullptr; }
    // Puts back the table's size, so that a record filled by an input is written in full whatever
    // size the row held.
    void fixedSize(Req r) { list_[r].size = kRows[r].size; }
    // Sub-heaps are part of the merge exactly when something inside them is.
    void includeSubHeaps()
    {
        size_t i = 0;
        settle(&i);
    }

private:
    // Handles one level of the list and returns whether anything in it is found, with i as the
    // cursor that the levels share. If the firmware row alone is set, the 0x3004 level returns
    // true, which sets the 0x3004 row and so the 0x2807 row around it.
    bool settle(size_t* i)
    {
        bool any = false;
        while (*i < kRequestCount && list_[*i].type != 0) {
            qlHeapRequest& r = list_[*i];
            ++*i;
            if (qlheap::isSubHeap(r.type)) {
                r.found = settle(i) ? 1 : 0;
                r.destination = nullptr;
                r.size = 0;
            }
            any = any || r.found == 1;
        }
        // Steps over the type 0 row, so that the outer level goes on behind the closed sub-heap.
        ++*i;
        return any;
    }

    qlHeapRequest list_[kRequestCount];
    void* copies_[kRequestCount] = {};
    uint8_t* comment_ = nullptr;
    std::unique_ptr<Values> values_;
};

// k counts 32-bit words, not bytes; memcpy is used because the fields are byte arrays without a
// promised alignment.
void put32(uint8_t* field, uint32_t k, uint32_t v)
{
    std::memcpy(field + 4 * k, &v, 4);
}

uint32_t get32(const uint8_t* field, uint32_t k)
{
    uint32_t v;
    std::memcpy(&v, field + 4 * k, 4);
    return v;
}

// Copies the bit pattern instead of converting the value: 1.5 becomes 0x3FC00000.
uint32_t bitsOf(float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

// The shooting time as the local calendar counted as if it were universal time.
int32_t localAsUniversal(int32_t shootingTime)
{
    const time_t now = std::time(nullptr);
    std::tm local{}, universal{};
    localtime_r(&now, &local);
    gmtime_r(&now, &universal);
    local.tm_isdst = 0;
    universal.tm_isdst = 0;
    int64_t t = int64_t(shootingTime) + (int64_t(std::mktime(&local)) - int64_t(std::mktime(&universal)));
    const time_t shot = shootingTime;
    std::tm parts{};
    if (localtime_r(&shot, &parts) && parts.tm_isdst > 0) {
        // mktime may rewrite the struct it is given, so each of the two readings of the same wall
        // clock works on its own copy.
        std::tm asIs = parts;
        std::tm standard = parts;
        standard.tm_isdst = 0;
        t += int64_t(std::mktime(&standard)) - int64_t(std::mktime(&asIs));
    }
    return static_cast<int32_t>(t);
}

void fromFullView(const qlBaseFullViewProperties& f, Builder& b)
{
    Values& v = b.v();
    const qlBaseViewProperties& view = f.view;
    put32(v.imageInfo, 0, view.width);
    put32(v.imageInfo, 1, view.height);
    put32(v.imageInfo, 2, bitsOf(view.aspectRatio));
    // Cleared here and filled again by property 7 if the list has it, which is why the list must
    // be applied after this view.
    put32(v.imageInfo, 3, 0);
    put32(v.imageInfo, 4, view.bitsPerSample);
    put32(v.imageInfo, 5, view.bitsPerPixel);
    // Starts from the word read from the file, zero if there was none, and only adds bits, so the
    // others in it survive.
    uint32_t colour = get32(v.imageInfo, 6);
    if (view.isColour)
        colour |= 1;
    if (f.rawLayout & 2)
        colour |= 0x100;
    put32(v.imageInfo, 6, colour);
    // The upper half comes from the image kind and the lower half from the storage format: kind 3
    // with storage format 2 gives 0x00030001.
    uint32_t format = view.imageKind == 3 || view.imageKind == 9 ? 0x00030000 : 0x00010000;
    format += f.storageFormat == 2 ? 1 : f.storageFormat == 3 ? 2 : 0;
    put32(v.imageFormat, 0, format);
    put32(v.imageFormat, 1, bitsOf(f.fileBitsPerPixel));
    b.fixedSize(kImageInfo);
    b.fixedSize(kImageFormat);
    b.include(kImageFormat);
    b.include(kImageInfo);
    const size_t modelLength = strnlen(view.modelName, sizeof view.modelName);
    // A longer model name is not cut: the record stays as the file had it, or absent if it had
    // none.
    if (modelLength <= kMaxModelForRecord) {
        std::memset(v.makerModel, 0, sizeof v.makerModel);
        std::memcpy(v.makerModel, kMakerName, sizeof kMakerName);
        std::memcpy(v.makerModel + sizeof kMakerName, view.modelName, modelLength);
        b.fixedSize(kMakerModel);
        b.include(kMakerModel);
    }
}

void fromPicture(const qlBasePictureProperties& p, Builder& b)
{
    Values& v = b.v();
    // Only the first word is replaced; the other two keep what the file had.
    put32(v.timeStamp, 0, static_cast<uint32_t>(localAsUniversal(p.shootingTime)));
    put32(v.fileNumber, 0, p.fileNumber);
    std::memset(v.owner, 0, sizeof v.owner);
    // The source's last byte is left out, and clearing the field first removes any longer text
    // that the file's record held.
    std::memcpy(v.owner, p.ownerName, sizeof p.ownerName - 1);
    std::memset(v.imageType, 0, sizeof v.imageType);
    std::memcpy(v.imageType, p.imageTypeText, sizeof p.imageTypeText - 1);
    for (const Req r : {kTimeStamp, kFileNumber, kOwner, kImageType}) {
        b.fixedSize(r);
        b.include(r);
    }
}

// Each value has its own mark for unknown, such as -1 or 100, and an unknown value leaves its
// array element as it was. The two set flags decide later whether the arrays are written.
void fromShooting(const qlBaseShootingProperties& s, qlShotSettings& a)
{
    if (s.settingsWord != -1) {
        a.settings[2] = s.settingsWord;
        a.settingsSet = true;
    }
    if (s.flashOutput != -1.0f) {
        a.shot[13] = qlTruncateElement(double(s.flashOutput) * 32 + 0.5);
        a.shotSet = true;
    }
    const struct {
        float value;
        float unknown;
        int index;
    } steps[] = {{s.exposureBias, 100.0f, 6}, {s.shutterSpeedValue, 100.0f, 5}, {s.apertureValue, -1.0f, 4}};
    for (const auto& step : steps)
        if (step.value != step.unknown) {
            // These elements count in steps of 1/32: a shutter value of 5.0 is stored as 160 and a
            // bias of -0.5 as -16.
            a.shot[step.index] = static_cast<int16_t>(qlRoundHalfAway(double(step.value) * 32));
            a.shotSet = true;
        }
    if (s.settingsMode == 1 || s.settingsMode == 0) {
        a.settings[1] = s.settingsMode == 1 ? 1 : 2;
        a.settingsSet = true;
    }
}

// Applied after the fixed structures, so a property can override them, and a later property an
// earlier one. Cases that end in continue are finished; the rest go on to the array properties and
// then to the correspondence table, and an id that none of them takes is ignored. False means that
// memory ran out.
bool fromProperties(const qlRuntimeTypeProperty* const* list, const qlBaseFullViewProperties* full, Builder& b,
                    bool* scaleFromId20)
{
    Values& v = b.v();
    qlShotSettings& a = v.arrays;
    for (; list && *list; ++list) {
        const qlRuntimeTypeProperty* p = *list;
        const uint16_t id = qlRuntimePropertyId(p);
        const uint32_t length = qlRuntimePropertyLength(p);
        const uint8_t* data = qlPropertyData(p);
        uint32_t w = 0;
        int16_t e = 0;
        switch (id) {
        case 1:
            if (!b.setComment(data, length))
                return false;
            continue;
        case 11:
            // The text starts after 12 bytes and its length is the word at 8: in a property of 52
            // bytes it may be up to 40. A length that does not fit skips the property without an
            // error.
            if (qlPropertyWord(p, 8, &w) && w <= length - 12 && !b.setComment(data + 12, w))
                return false;
            continue;
        case 3:
            if (length >= 12) {
                std::memcpy(v.r1027, data, 12);
                b.fixedSize(k1027);
                b.include(k1027);
            }
            continue;
        case 4:
            if (length >= 8) {
                std::memcpy(v.r1029, data, 8);
                b.fixedSize(k1029);
                b.include(k1029);
            }
            continue;
        case 144:
            if (qlPropertyWord(p, 0, &w)) {
                // Only bytes 4 to 7 are replaced, low half first: 0x00020001 is stored as 1, then
                // 2.
                const uint16_t halves[2] = {static_cast<uint16_t>(w), static_cast<uint16_t>(w >> 16)};
                std::memcpy(v.r1028 + 4, halves, 4);
                b.fixedSize(k1028);
                b.include(k1028);
            }
            continue;
        case 7: {
            int16_t mirrored = 0;
            // The row is not included here, so the value reaches the heap only if a full view or
            // the file supplied the image information.
            if (qlPropertyWord(p, 0, &w) && qlPropertyElement(p, 2, &mirrored) && mirrored == 0)
                put32(v.imageInfo, 3, w);
            continue;
        }
        case 12:
            if (qlPropertyElement(p, 0, &e)) {
                const auto speed = static_cast<uint16_t>(e);
                // A speed already in the settings is kept; only 0 and 0x7FFF are replaced, 400
                // (0x190) becoming 0x4190. The element in shot is updated in either case.
                if (a.settings[16] == 0 || a.settings[16] == 0x7FFF)
                    a.settings[16] = static_cast<int16_t>(speed | 0x4000);
                a.shot[2] = qlIsoSpeedCode(speed);
                a.shotSet = a.settingsSet = true;
            }
            continue;
        case 14:
            if (qlPropertyWord(p, 0, &w)) {
                put32(v.serial, 0, w);
                b.fixedSize(kSerial);
                b.include(kSerial);
            }
            continue;
        case 128:
            if (qlPropertyWord(p, 0, &w) && w <= length - 4) {
                std::memset(v.makerModel, 0, sizeof v.makerModel);
                const uint32_t n = w < kMakerModelSize ? w : kMakerModelSize;
                std::memcpy(v.makerModel, data + 4, n);
                if (full) {
                    // The model goes behind the maker's text and its zero: a 5-byte text puts it
                    // at byte 6, with room for 58.
                    const size_t at = strnlen(reinterpret_cast<char*>(v.makerModel), kMakerModelSize);
                    const size_t model = strnlen(full->view.modelName, sizeof full->view.modelName);
                    if (at + 1 < kMakerModelSize)
                        std::memcpy(v.makerModel + at + 1, full->view.modelName,
                                    model < kMakerModelSize - at - 1 ? model : kMakerModelSize - at - 1);
                }
                // Cleared after both copies, so the record ends in zeros even when the text filled
                // it.
                v.makerModel[62] = v.makerModel[63] = 0;
                b.fixedSize(kMakerModel);
                b.include(kMakerModel);
            }
            continue;
        case 20:
            *scaleFromId20 = true;
            break;
        default:
            break;
        }
        if (qlApplyArrayProperty(p, &a))
            continue;
        for (const Correspondence& c : kCorrespondence)
            if (c.id == id) {
                b.copyOf(c.record, p);
                break;
            }
    }
    return true;
}

// The inputs are layered, later ones over earlier: the source file, the structures, the
// properties, then the thumbnail. Once the source heap is open, each way out must free it, while
// the builder frees its own blocks when it goes out of scope.
int32_t buildPropertyHeap(qllStream* file, const qlBaseFullViewProperties* full, const qlBasePictureProperties* picture,
                          const qlBaseShootingProperties* shooting, const qlRuntimeTypeProperty* const* list,
                          qlPropHeapObject* out, const qlThumbnailInfo* thumbnail, bool plain)
{
    if (!out)
        return qlstatus::kExportBadArgument;
    Builder b;
    qlPropHeapObject source{};
    bool haveSource = false;
    if (file) {
        uint8_t kind = 0;
        const int32_t s = qlParseGetPropHeapObject(file, &kind, &source, nullptr, nullptr, nullptr);
        if (s == 0) {
            haveSource = true;
            if (const int32_t r = qlParseHeapObject(source, b.list())) {
                qlParseFreeHeapObject(source);
                return r;
            }
            b.keepCopies();
        } else if (s != qlstatus::kExportBadFormat) {
            // A bad-format status lets the build go on without a source; any other failure ends
            // it.
            return s;
        }
    }
    if (!haveSource)
        b.clearFlags();
    // The builder supplies its own comment, so one read from the file is not kept.
    b.exclude(kUserComment);
    // Values found in the file become the arrays the inputs then change.
    Values& v = b.v();
    // Taken before the inputs, so that arrays the file already had are written back even if
    // nothing changes them.
    v.arrays.shotSet = b.included(kShot);
    v.arrays.settingsSet = b.included(kSettings);

    std::memset(v.firmware, 0, sizeof v.firmware);
    // The plain form still writes the record, as 32 zero bytes, which replaces the firmware text
    // of the file.
    if (!plain)
        std::memcpy(v.firmware, kFirmwareText, sizeof kFirmwareText);
    b.fixedSize(kFirmware);
    b.include(kFirmware);
    if (full)
        fromFullView(*full, b);
    if (picture)
        fromPicture(*picture, b);
    if (shooting)
        fromShooting(*shooting, v.arrays);
    bool scaleFromId20 = false;
    if (!fromProperties(list, full, b, &scaleFromId20)) {
        if (haveSource)
            qlParseFreeHeapObject(source);
        return qlstatus::kExportNoMemory;
    }
    const int16_t scale = v.arrays.settings[25];
    // Done after the whole list, because properties 4 and 20 may come in either order. With a
    // scale of 48 a value of 50 gives 50 / 32 * 48 + 0.5 = 75.5 before truncation; a scale of 32
    // would change nothing.
    if (scaleFromId20 && scale != 32 && b.included(k1029)) {
        int16_t focal;
        std::memcpy(&focal, v.r1029 + 2, 2);
        focal = qlTruncateElement(focal / 32.0 * scale + 0.5);
        std::memcpy(v.r1029 + 2, &focal, 2);
    }
    if (thumbnail) {
        const float aspect = thumbnail->aspectRatio;
        // The test is written so that a NaN also gives 0, and values at or above the limit are
        // capped, because converting a float that is out of range is undefined. An aspect of 1.5
        // is stored as 1.
        const uint32_t wholeAspect = !(aspect > 0)                 ? 0
                                     : aspect >= 4294967295.0f ? 0xFFFFFFFFu
                                                               : static_cast<uint32_t>(aspect);
        // The order of these ten words is the layout of the 40-byte record, so it must not be
        // changed to suit the struct.
        const uint32_t words[10] = {thumbnail->reserved,     thumbnail->imageKind,  thumbnail->bitsPerSample,
                                    thumbnail->bitsPerPixel, thumbnail->colourFlag, thumbnail->width,
                                    thumbnail->height,       wholeAspect,           thumbnail->xResolution,
                                    thumbnail->yResolution};
        std::memcpy(v.r183D, words, sizeof words);
        b.fixedSize(k183D);
        b.include(k183D);
    }
    if (v.arrays.shotSet) {
        b.fixedSize(kShot);
        b.include(kShot);
    }
    if (v.arrays.settingsSet) {
        b.fixedSize(kSettings);
        b.include(kSettings);
    }
    // Has to follow the two blocks above, which would otherwise include the records again.
    if (plain && full) {
        b.exclude(kShot);
        b.exclude(kSettings);
    }
    // Without a comment from the properties the record is still written, at its minimum size.
    if (!b.hasComment() && !b.setComment(nullptr, 0)) {
        if (haveSource)
            qlParseFreeHeapObject(source);
        return qlstatus::kExportNoMemory;
    }
    // Comes last before the merge, since it derives the sub-heap rows from the final flags of
    // their contents.
    b.includeSubHeaps();
    const int32_t s = qlParseMergePropertiesIntoHeapObject(haveSource ? &source : nullptr, b.list(), out);
    if (haveSource)
        qlParseFreeHeapObject(source);
    // These are the image kinds that got 0x00030000 in the image format. The five bytes copied
    // include the closing zero.
    if (s == 0 && full && (full->view.imageKind == 3 || full->view.imageKind == 9))
        std::memcpy(out->heapType, "TIFP", 5);
    return s;
}

}  // namespace

// The plain form: the firmware record is zeros, and with a full view the shot and settings arrays
// are left out.
PANOQUILT_EXPORT int32_t qlParseCreateHeapObject(qllStream* file, qlBaseFullViewProperties* fullView,
                                                 qlBasePictureProperties* picture, qlBaseShootingProperties* shooting,
                                                 qlRuntimeTypeProperty** list, qlPropHeapObject* out)
{
    return buildPropertyHeap(file, fullView, picture, shooting, list, out, nullptr, true);
}

PANOQUILT_EXPORT int32_t qlParseCreateHeapObjectEx(qllStream* file, qlBaseFullViewProperties* fullView,
                                                   qlBasePictureProperties* picture,
                                                   qlBaseShootingProperties* shooting, qlRuntimeTypeProperty** list,
                                                   qlPropHeapObject* out)
{
    return buildPropertyHeap(file, fullView, picture, shooting, list, out, nullptr, false);
}

// A null thumbnail gives the same result as the call that takes none.
PANOQUILT_EXPORT int32_t qlParseCreateHeapObjectEx2(qllStream* file, qlBaseFullViewProperties* fullView,
                                                    qlBasePictureProperties* picture,
                                                    qlBaseShootingProperties* shooting, qlRuntimeTypeProperty** list,
                                                    qlPropHeapObject* out, const qlThumbnailInfo* thumbnail)
{
    return buildPropertyHeap(file, fullView, picture, shooting, list, out, thumbnail, false);
}
