/*
 * Gathers photograph facts from three parse records and a runtime property list into one Work
 * object, then describes the Exif block to be written as a flat list of tag requests. Defaults are
 * set first, the records overwrite them, and the property list comes last, so a listed property
 * wins over a record. The Exif version and colour space are settled once every source has been
 * read, because they depend on the model, the size and several properties together. The requests
 * point into Work and into the caller's properties instead of copying, so both must stay in place
 * until qlCreateExifBuffer has returned. The thumbnail bytes are copied in afterwards, at the
 * offset the serializer leaves in its request.
 */
#include "exif/ExifBufferBuilder.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "bundle/BundleExport.h"
#include "exif/ExifSerializer.h"
#include "heap/PropertyArrays.h"
#include "memory/qlHandleMemory.h"
#include "stream/RuntimeProperties.h"
#include "stream/Status.h"
#include "tiff/TiffAccess.h"

using namespace qlexifitem;

namespace {

using qltiff::kAscii, qltiff::kByte, qltiff::kLong, qltiff::kRational, qltiff::kShort, qltiff::kSRational,
    qltiff::kUndefined;
constexpr char kMakerName[] = "Orvan";
// Compared without its terminating zero, so a model name that continues after these 11 characters
// still matches.
constexpr char kSlrPrefix[] = "Orvan Veyra";
// Counts the 8-byte character code too, so at least 256 bytes remain for the text.
constexpr uint32_t kCommentMinimum = 264;
constexpr uint32_t kCommentPrefix = 8;

// Maker-note tags that take a runtime property's data whole: tag, type, the ids that feed it.
struct CopiedTag {
    uint16_t tag;
    uint16_t type;
    uint16_t id;
    // Looked up only when id has no property in the list; 0 means there is no second choice.
    uint16_t altId;
};
// Tag 25 has no source property: its row only marks the place where makerNoteItems emits the fixed
// makerTag25 value.
constexpr CopiedTag kCopiedTags[] = {
    {15, kShort, 13, 129}, {16, kLong, 58, 0},     {18, kShort, 135, 0},  {19, kShort, 59, 0},
    {21, kLong, 60, 0},    {22, kLong, 131, 0},    {24, kByte, 330, 0},   {25, 0, 0, 0},
    {26, kShort, 141, 0},  {27, kByte, 142, 0},    {29, kShort, 264, 0},  {31, kShort, 324, 0},
    {35, kLong, 273, 0},   {37, kByte, 323, 0},    {39, kShort, 329, 0},  {46, kShort, 343, 0},
    {128, kLong, 27, 0},   {129, kLong, 28, 0},    {144, kShort, 29, 130}, {145, kShort, 30, 0},
    {146, kShort, 31, 0},  {147, kShort, 32, 0},   {148, kUndefined, 33, 0}, {160, kShort, 34, 0},
    {161, kShort, 35, 0},  {162, kShort, 36, 0},   {163, kShort, 37, 0},  {164, kShort, 38, 0},
    {176, kShort, 39, 0},  {177, kShort, 40, 0},   {178, kShort, 41, 0},  {179, kShort, 42, 0},
    {174, kShort, 132, 0}, {180, kShort, 133, 0},  {181, kShort, 134, 0}, {208, kLong, 326, 0},
};
// Properties with an id of 512 or more are not indexed in byId, so property() cannot find them,
// though fromProperties still passes them to qlApplyArrayProperty.
constexpr uint16_t kMaxId = 512;

// A block from the handle memory, freed with the builder.
struct OwnedBlock {
    uint8_t* data = nullptr;
    uint32_t length = 0;
    OwnedBlock() = default;
    OwnedBlock(const OwnedBlock&) = delete;
    OwnedBlock& operator=(const OwnedBlock&) = delete;
    ~OwnedBlock() { qlFreeMem(data); }
    // Drops any earlier block before allocating, so a repeated property replaces the previous
    // value. On failure data is null and length is 0, which leaves the destructor nothing stale to
    // free.
    bool make(uint32_t n)
    {
        qlFreeMem(data);
        data = static_cast<uint8_t*>(qlAllocBlock(n));
        length = data ? n : 0;
        return data != nullptr;
    }
};

struct Rational {
    uint32_t num;
    uint32_t den;
};

// Every value the item list points at, with its defaults.
struct Work {
    // Work starts with values that hold even when no source supplies better ones; the have flags
    // cover values without a usable default, whose tags must be left out.
    Rational xRes{180, 1}, yRes{180, 1};
    uint16_t resolutionUnit = 2, orientation = 1, colourSpace = 1, ycbcrPositioning = 1, compression = 6;
    Rational gamma{22, 10};
    // The defaults for white point, primaries and YCbCr coefficients reach the block only when
    // chromaticities is set, and gamma only when gammaSet is.
    Rational whitePoint[2]{{313, 1000}, {329, 1000}};
    Rational primaries[6]{{64, 100}, {33, 100}, {21, 100}, {71, 100}, {15, 100}, {6, 100}};
    Rational ycbcr[3]{{299, 1000}, {587, 1000}, {114, 1000}};
    bool chromaticities = false, gammaSet = false;
    // Matches none of the versions tested later, so without property 51 it ends up as 0230.
    char exifVersion[4]{'0', '0', '0', '0'};
    char flashpixVersion[4]{'0', '1', '0', '0'};
    char interopIndex[4]{'R', '9', '8', 0};
    char interopVersion[4]{'0', '1', '0', '0'};
    // Exif component codes: 1, 2 and 3 stand for Y, Cb and Cr, and 0 for an unused place.
    uint8_t components[4]{1, 2, 3, 0};
    OwnedBlock make, comment;
    char model[32]{};
    char dateTime[20]{};
    bool haveDate = false;
    uint16_t width = 0, height = 0;
    bool haveSize = false;
    qlShotSettings arrays;
    int32_t shutter[2]{}, bias[2]{};
    Rational aperture{};
    bool haveShutter = false, haveAperture = false, haveBias = false;
    uint16_t iso = 0;
    bool haveIso = false;
    char imageType[32]{}, owner[32]{}, firmware[32]{};
    uint32_t fileNumber = 0;
    bool havePicture = false;
    uint32_t serial = 0;
    bool haveSerial = false;
    int16_t tag2[4]{}, tag3[4]{}, tag5[6]{};
    bool haveTag2 = false, haveTag3 = false, haveTag5 = false;
    Rational focalLength{}, focalX{}, focalY{};
    uint16_t focalUnit = 0;
    bool haveFocal = false, haveFocalPlane = false;
    uint16_t makerTag25 = 1;
    // Borrowed from the caller's property list, not owned, and read for the last time after
    // serialization.
    const uint8_t* thumbnail = nullptr;
    uint32_t thumbnailLength = 0;
    // The last property of each id in the list.
    const qlRuntimeTypeProperty* byId[kMaxId]{};
    uint8_t footer[8]{};
};

const qlRuntimeTypeProperty* property(const Work& w, uint16_t id)
{
    return id < kMaxId ? w.byId[id] : nullptr;
}

const uint8_t* dataOf(const qlRuntimeTypeProperty* p)
{
    return qlPropertyData(p);
}

uint32_t lengthOf(const qlRuntimeTypeProperty* p)
{
    return qlRuntimePropertyLength(p);
}

bool rationalOf(const qlRuntimeTypeProperty* p, uint32_t at, uint32_t* num, uint32_t* den)
{
    // Numerator and denominator are adjacent 32-bit words. If the second read fails, num may
    // already have been changed, so callers rely on the result and the matching have flag.
    return p && qlPropertyWord(p, at, num) && qlPropertyWord(p, at + 4, den);
}

uint16_t u16Of(const qlRuntimeTypeProperty* p)
{
    int16_t v = 0;
    qlPropertyElement(p, 0, &v);
    return static_cast<uint16_t>(v);
}

void copyText32(char (&field)[32], const char* text, size_t available)
{
    std::memset(field, 0, sizeof field);
    size_t n = 0;
    // Stops at the first zero, at the end of the source or at 31 characters. The field was cleared
    // beforehand, so it ends in a zero even when the source text has no terminator.
    while (n < available && n < 31 && text[n])
        ++n;
    std::memcpy(field, text, n);
}

void fromShooting(const qlBaseShootingProperties& s, Work& w)
{
    int16_t* shot = w.arrays.shot;
    int16_t* settings = w.arrays.settings;
    // Other modes leave the default in place. Mode 1 is stored as 1 and mode 0 as 2.
    if (s.settingsMode == 1 || s.settingsMode == 0) {
        settings[1] = s.settingsMode == 1 ? 1 : 2;
        w.arrays.settingsSet = true;
    }
    if (s.settingsWord != -1) {
        settings[2] = s.settingsWord;
        w.arrays.settingsSet = true;
    }
    // 100 marks a shutter speed or exposure bias as not supplied, and -1 does the same for
    // aperture and flash output. Such values set neither a tag nor an array element.
    if (s.shutterSpeedValue != 100.0f) {
        // The Exif tag gets a fraction over 65536 and the maker-note array gets units of 1/32. A
        // value of 7.0 becomes 458752/65536 and array element 224.
        w.shutter[0] = qlRoundHalfAway(double(s.shutterSpeedValue) * 65536);
        w.shutter[1] = 65536;
        w.haveShutter = true;
        shot[5] = static_cast<int16_t>(qlRoundHalfAway(double(s.shutterSpeedValue) * 32));
        w.arrays.shotSet = true;
    }
    if (s.apertureValue != -1.0f) {
        const double v = std::round(double(s.apertureValue) * 65536);
        // Aperture is an unsigned rational, so the numerator is clamped to the 32-bit range before
        // the cast, since converting an out-of-range double is undefined. The test is written as
        // !(v > 0) so that a NaN also becomes 0.
        w.aperture = {static_cast<uint32_t>(!(v > 0) ? 0 : v > 4294967295.0 ? 4294967295.0 : v), 65536};
        w.haveAperture = true;
        shot[4] = static_cast<int16_t>(qlRoundHalfAway(double(s.apertureValue) * 32));
        w.arrays.shotSet = true;
    }
    if (s.exposureBias != 100.0f) {
        // Sixths represent both half and third steps exactly: 0.5 gives 3/6 and one third gives
        // 2/6. In the 1/32 units of the array, one third rounds to 11.
        w.bias[0] = qlRoundHalfAway(double(s.exposureBias) * 6);
        w.bias[1] = 6;
        w.haveBias = true;
        shot[6] = static_cast<int16_t>(qlRoundHalfAway(double(s.exposureBias) * 32));
        w.arrays.shotSet = true;
    }
    if (s.flashOutput != -1.0f) {
        shot[13] = qlTruncateElement(double(s.flashOutput) * 32 + 0.5);
        w.arrays.shotSet = true;
    }
}

void fromPicture(const qlBasePictureProperties& p, Work& w)
{
    const time_t t = p.shootingTime;
    std::tm local{};
    // Uses the local time zone of the process. A full date is 19 characters and, with its zero,
    // exactly fills the 20-byte field; any other length leaves the three date tags out.
    if (localtime_r(&t, &local))
        w.haveDate = std::strftime(w.dateTime, sizeof w.dateTime, "%Y:%m:%d %H:%M:%S", &local) == 19;
    w.fileNumber = p.fileNumber;
    copyText32(w.owner, p.ownerName, sizeof p.ownerName);
    copyText32(w.imageType, p.imageTypeText, sizeof p.imageTypeText);
    w.havePicture = true;
}

void fromFullView(const qlBaseFullViewProperties& f, Work& w)
{
    w.xRes = {f.view.xResolution, 1};
    w.yRes = {f.view.yResolution, 1};
    copyText32(w.model, f.view.modelName, sizeof f.view.modelName);
    w.width = f.view.width;
    w.height = f.view.height;
    w.haveSize = true;
}

// The user comment: an 8-byte character code, then the text, at least 264 bytes in all.
bool makeComment(const uint8_t* prefix, const uint8_t* text, uint32_t textLength, Work& w)
{
    // Odd text is padded to an even length before the code is added, and short comments grow to
    // the minimum. A text of 301 bytes needs 302 + 8 = 310, while one of 5 gives 14 and is raised
    // to 264.
    uint64_t n = uint64_t(textLength + (textLength & 1)) + kCommentPrefix;
    if (n < kCommentMinimum)
        n = kCommentMinimum;
    // An oversized comment is refused in the same way as a failed allocation, and callers report
    // both as kExportNoMemory.
    if (n > 0xFFFFFF || !w.comment.make(static_cast<uint32_t>(n)))
        return false;
    if (prefix)
        std::memcpy(w.comment.data, prefix, kCommentPrefix);
    if (textLength)
        std::memcpy(w.comment.data + kCommentPrefix, text, textLength);
    return true;
}

int32_t fromProperties(const qlRuntimeTypeProperty* const* list, Work& w)
{
    if (!list)
        return 0;
    // Properties are applied in list order, so when an id repeats, the later one replaces the
    // values it carries. Some cases also depend on what came before them, as property 22 does on
    // the bias.
    for (const qlRuntimeTypeProperty* const* it = list; *it; ++it) {
        const qlRuntimeTypeProperty* p = *it;
        const uint16_t id = qlRuntimePropertyId(p);
        const uint32_t length = lengthOf(p);
        const uint8_t* data = dataOf(p);
        if (id < kMaxId)
            w.byId[id] = p;
        uint32_t a = 0, b = 0;
        switch (id) {
        case 1:
            if (!makeComment(nullptr, data, length, w))
                return qlstatus::kExportNoMemory;
            break;
        case 11: {
            uint32_t textLength = 0;
            // The data is an 8-byte character code, a 32-bit text length and then the text at byte
            // 12. The stored length must fit in what follows it, otherwise the earlier comment
            // stays.
            if (qlPropertyWord(p, 8, &textLength) && textLength <= length - 12) {
                if (!makeComment(data, data + 12, textLength, w))
                    return qlstatus::kExportNoMemory;
            }
            break;
        }
        case 5:
            // An empty property cancels a thumbnail set earlier in the list, and then no IFD1 is
            // written.
            w.thumbnail = length ? data : nullptr;
            w.thumbnailLength = length;
            break;
        case 7: {
            int16_t mirrored = 0;
            if (qlPropertyWord(p, 0, &a) && qlPropertyElement(p, 2, &mirrored)) {
                const auto r = static_cast<int32_t>(a);
                // Maps a rotation and a mirror flag to the eight Exif orientations. For example,
                // 90 degrees gives 6, or 7 when mirrored; an angle other than 90, 180 or 270
                // counts as unrotated and gives 1 or 2.
                w.orientation = r == 90 ? (mirrored ? 7 : 6) : r == 180 ? (mirrored ? 4 : 3)
                              : r == 270 ? (mirrored ? 5 : 8) : (mirrored ? 2 : 1);
            }
            break;
        }
        case 8: {
            int16_t unit = 0;
            if (rationalOf(p, 0, &w.focalLength.num, &w.focalLength.den) &&
                rationalOf(p, 8, &w.focalX.num, &w.focalX.den) && rationalOf(p, 16, &w.focalY.num, &w.focalY.den) &&
                qlPropertyElement(p, 12, &unit)) {
                w.focalUnit = static_cast<uint16_t>(unit);
                w.haveFocal = w.haveFocalPlane = true;
            }
            break;
        }
        case 12:
            if (length >= 2) {
                w.iso = u16Of(p);
                w.haveIso = true;
                // The maker-note array holds a coded speed, while the Exif tag keeps the plain
                // number in w.iso.
                w.arrays.shot[2] = qlIsoSpeedCode(w.iso);
                w.arrays.shotSet = true;
            }
            break;
        case 47:
            if (rationalOf(p, 0, &a, &b)) {
                w.shutter[0] = static_cast<int32_t>(a);
                w.shutter[1] = static_cast<int32_t>(b);
                w.haveShutter = true;
            }
            break;
        case 48:
            if (rationalOf(p, 0, &w.aperture.num, &w.aperture.den))
                w.haveAperture = true;
            break;
        case 49:
            if (rationalOf(p, 0, &a, &b)) {
                w.bias[0] = static_cast<int32_t>(a);
                w.bias[1] = static_cast<int32_t>(b);
                w.haveBias = true;
            }
            break;
        case 51:
            if (length >= 4)
                std::memcpy(w.exifVersion, data, 4);
            break;
        case 128:
            // The data starts with the text length, followed by the text. The name replaces the
            // default maker only if the length is nonzero, below 0xFFFF and within the property.
            if (qlPropertyWord(p, 0, &a) && a > 0 && a <= length - 4 && a < 0xFFFF) {
                const bool terminated = data[4 + a - 1] == 0;
                // Adds one byte when the text does not end in a zero: 5 unterminated bytes get a
                // 6-byte block, 5 bytes that include the zero get 5.
                if (!w.make.make(a + (terminated ? 0 : 1)))
                    return qlstatus::kExportNoMemory;
                std::memcpy(w.make.data, data + 4, a);
            }
            break;
        case 136:
        case 137:
        case 138: {
            Rational* dest = id == 136 ? w.whitePoint : id == 137 ? w.primaries : w.ycbcr;
            const uint32_t n = id == 136 ? 2 : id == 137 ? 6 : 3;
            // The three properties hold 2, 6 and 3 rationals of 8 bytes, thus 16, 48 and 24 bytes.
            // A shorter one leaves the defaults, yet the flag below still turns on all three tags.
            if (length >= 8 * n)
                std::memcpy(dest, data, 8 * n);
            w.chromaticities = true;
            break;
        }
        case 139:
            if (rationalOf(p, 0, &w.gamma.num, &w.gamma.den))
                w.gammaSet = true;
            break;
        case 3:
            if (length >= 12) {
                std::memcpy(w.tag5, data, 12);
                w.haveTag5 = true;
            }
            break;
        case 4:
            if (length >= 8) {
                std::memcpy(w.tag2, data, 8);
                w.haveTag2 = true;
            }
            break;
        case 144:
            if (length >= 4) {
                // Fills only the last two of the four elements; the first two stay zero.
                std::memcpy(w.tag3 + 2, data, 4);
                w.haveTag3 = true;
            }
            break;
        case 14:
            if (qlPropertyWord(p, 0, &w.serial))
                w.haveSerial = true;
            break;
        case 22: {
            qlApplyArrayProperty(p, &w.arrays);
            float f;
            // Adds a correction to a bias that is already known, so it has no effect if the bias
            // arrives later in the list. With a bias of 2/6, a correction of 0.5 adds 3 and gives
            // 5/6.
            if (w.haveBias && qlPropertyFloat(p, 2, &f))
                w.bias[0] = qlRoundHalfAway(double(w.bias[0]) + std::round(double(f) * 6));
            break;
        }
        default:
            qlApplyArrayProperty(p, &w.arrays);
            break;
        }
    }
    // Read after the loop because settings[25] can be changed by array properties anywhere in the
    // list.
    const int16_t scale = w.arrays.settings[25];
    // Converts the focal length from 1/32 units to the settings' own scale, rounding by adding one
    // half. With a scale of 1, 1600 becomes 50.
    if (property(w, 20) && scale != 32 && w.haveTag2)
        w.tag2[1] = qlTruncateElement(w.tag2[1] / 32.0 * scale + 0.5);
    // Property 8 gives focal data directly; without it, the values are derived from tag 2. A
    // tag2[1] of 1600 at scale 32 is written as 1600/32, or 50.
    if (w.haveTag2 && !property(w, 8)) {
        w.focalLength = {static_cast<uint32_t>(static_cast<uint16_t>(w.tag2[1])), static_cast<uint32_t>(scale)};
        // Resolution is pixels times 1024 over the sensor measure in tag2, so a width of 6000
        // gives a numerator of 6144000. The image size must already be in Work, which is why the
        // full view is read before the list. Going through uint16_t keeps stored values above
        // 32767 positive.
        w.focalX = {uint32_t(w.width) * 1024, static_cast<uint32_t>(static_cast<uint16_t>(w.tag2[2]))};
        w.focalY = {uint32_t(w.height) * 1024, static_cast<uint32_t>(static_cast<uint16_t>(w.tag2[3]))};
        w.focalUnit = 2;
        w.haveFocal = w.haveFocalPlane = true;
    }
    return 0;
}

bool versionIs(const char* v, const char* s)
{
    return std::memcmp(v, s, 4) == 0;
}

void settleVersionAndColourSpace(const qlBaseFullViewProperties* full, const qlExifBuildOptions& o, Work& w)
{
    char* v = w.exifVersion;
    if (versionIs(v, "0200") || versionIs(v, "0210")) {
        // A square image counts as portrait here, because the test is height >= width.
        const bool portrait = full && o.ordinaryFile && w.haveSize && w.height >= w.width;
        std::memcpy(v, portrait ? "0200" : "0210", 4);
    } else if (!versionIs(v, "0220") && !versionIs(v, "0221")) {
        std::memcpy(v, "0230", 4);
    }
    // Switches off maker-note tags 1 and 4 whatever filled the arrays. It has to come after all
    // sources, since nearly every one of them can set these flags.
    if (o.ordinaryFile)
        w.arrays.shotSet = w.arrays.settingsSet = false;
    const qlRuntimeTypeProperty* cs = property(w, 133);
    if (!cs)
        return;
    const uint16_t value = u16Of(cs);
    const bool slr = std::strncmp(w.model, kSlrPrefix, sizeof kSlrPrefix - 1) == 0;
    // Versions are four ASCII digits, so comparing bytes orders them like numbers. For other
    // models, 0200, 0210 and 0220 are raised to 0230, while 0221 stays.
    if (!slr && std::memcmp(v, "0221", 4) < 0)
        std::memcpy(v, "0230", 4);
    // Overrides the flags set by properties 136 to 139: value 1 removes the chromaticity and gamma
    // tags, value 2 forces them in, using defaults for what was not supplied. Other values leave
    // them alone.
    if (value == 1) {
        w.colourSpace = 1;
        w.chromaticities = w.gammaSet = false;
    } else if (value == 2) {
        w.colourSpace = 0xFFFF;
        w.chromaticities = w.gammaSet = true;
    }
    if (slr) {
        // On these models property 57 has the final say on the colour space. Without it, any value
        // but 1 is written as 0xFFFF, the Exif code for uncalibrated.
        if (const qlRuntimeTypeProperty* direct = property(w, 57))
            w.colourSpace = u16Of(direct);
        else if (value != 1)
            w.colourSpace = 0xFFFF;
    } else if (!versionIs(v, "0100") && !versionIs(v, "0210") && !versionIs(v, "0220") && w.colourSpace == 0xFFFF) {
        // R03 is the interoperability index for the optional Adobe RGB colour space; buildItems
        // needs it to write that IFD when the colour space is 0xFFFF.
        std::memcpy(w.interopIndex, "R03", 4);
    }
}

class ItemList {
public:
    void value(uint16_t tag, uint16_t type, const void* data, uint32_t length, bool present = true)
    {
        // An absent value still takes a place in the list, with tag 0 instead of its own. The data
        // pointer is stored as it is, so what it points at must outlive the list.
        items_.push_back({kValue, present ? tag : uint16_t(0), type, 0, const_cast<void*>(data), length, 0});
    }
    void reserve(uint16_t tag, uint16_t type, uint32_t bytes, uint32_t count)
    {
        // For a reserved area the data field carries a byte count, not an address. After
        // serialization the same field holds the offset of that area.
        items_.push_back({kReserve, tag, type, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(bytes)), count, 0});
    }
    void sub(uint16_t tag, uint16_t type, uint32_t count) { items_.push_back({kSubIfd, tag, type, 0, nullptr, count, 0}); }
    void end(uint16_t kind, const void* trailer = nullptr, uint32_t length = 0)
    {
        items_.push_back({kind, 0, 0, 0, const_cast<void*>(trailer), length, 0});
    }
    size_t size() const { return items_.size(); }
    qlExifPropRequest* data() { return items_.data(); }
    qlExifPropRequest& operator[](size_t i) { return items_[i]; }

private:
    std::vector<qlExifPropRequest> items_;
};

void makerNoteItems(const qlExifBuildOptions& o, Work& w, ItemList& items)
{
    items.value(1, kShort, w.arrays.settings, qlarrays::kSettingsBytes, w.arrays.settingsSet);
    items.value(2, kShort, w.tag2, 8, w.haveTag2);
    items.value(3, kShort, w.tag3, 8, w.haveTag3);
    items.value(4, kShort, w.arrays.shot, qlarrays::kShotBytes, w.arrays.shotSet);
    items.value(5, kShort, w.tag5, 12, w.haveTag5);
    items.value(6, kAscii, w.imageType, 32, w.havePicture);
    items.value(7, kAscii, w.firmware, 32);
    items.value(8, kLong, &w.fileNumber, 4, w.havePicture);
    items.value(9, kAscii, w.owner, 32, w.havePicture);
    items.value(12, kLong, &w.serial, 4, w.haveSerial);
    // An empty property is listed as absent. Tag 15, for instance, takes property 13, or property
    // 129 if 13 is missing.
    for (const CopiedTag& c : kCopiedTags) {
        if (c.tag == 25) {
            items.value(25, kShort, &w.makerTag25, 2);
            continue;
        }
        const qlRuntimeTypeProperty* p = property(w, c.id);
        if (!p && c.altId)
            p = property(w, c.altId);
        if (p)
            items.value(c.tag, c.type, dataOf(p), lengthOf(p), lengthOf(p) > 0);
    }
    if (o.makerNoteFooter) {
        // The footer is a TIFF header: II followed by 42 and 0, or MM followed by 0 and 42, so
        // that 42 reads correctly in the block's byte order. Its last four bytes are left zero
        // here.
        w.footer[0] = w.footer[1] = o.byteOrder ? 'M' : 'I';
        w.footer[o.byteOrder ? 3 : 2] = 42;
        items.end(kEndSubIfd, w.footer, sizeof w.footer);
    } else {
        items.end(kEndSubIfd);
    }
}

void buildItems(const qlBaseFullViewProperties* full, const qlExifBuildOptions& o, Work& w, ItemList& items,
                size_t* thumbnailItem)
{
    const auto raw = [&](uint16_t id) { return property(w, id); };
    const auto fromId = [&](uint16_t tag, uint16_t type, uint16_t id, uint32_t trim = 0) {
        const qlRuntimeTypeProperty* p = raw(id);
        // Removes trim bytes from the end. A property no longer than trim yields length 0 and
        // counts as absent, which also avoids an unsigned underflow.
        const uint32_t length = p && lengthOf(p) > trim ? lengthOf(p) - trim : 0;
        items.value(tag, type, p ? dataOf(p) : nullptr, length, length > 0);
    };
    // IFD0.
    items.value(271, kAscii, w.make.data, w.make.length);
    items.value(272, kAscii, w.model, 32);
    items.value(274, kShort, &w.orientation, 2);
    items.value(282, kRational, &w.xRes, 8);
    items.value(283, kRational, &w.yRes, 8);
    items.value(296, kShort, &w.resolutionUnit, 2);
    fromId(305, kAscii, 332);
    items.value(306, kAscii, w.dateTime, 20, w.haveDate);
    items.value(318, kRational, w.whitePoint, 16, w.chromaticities);
    items.value(319, kRational, w.primaries, 48, w.chromaticities);
    items.value(529, kRational, w.ycbcr, 24, w.chromaticities);
    items.value(531, kShort, &w.ycbcrPositioning, 2);
    // Opens the Exif IFD; the requests that follow belong to it until the matching kEndSubIfd. The
    // maker note and interoperability IFDs are nested inside and must be closed before it.
    items.sub(34665, kLong, 1);
    // Exif IFD.
    fromId(33434, kRational, 45);
    fromId(33437, kRational, 46);
    items.value(34855, kShort, &w.iso, 2, w.haveIso);
    items.value(36864, kUndefined, w.exifVersion, 4);
    items.value(36867, kAscii, w.dateTime, 20, w.haveDate);
    items.value(36868, kAscii, w.dateTime, 20, w.haveDate);
    items.value(37121, kUndefined, w.components, 4);
    items.value(37377, kSRational, w.shutter, 8, w.haveShutter);
    items.value(37378, kRational, &w.aperture, 8, w.haveAperture);
    items.value(37380, kSRational, w.bias, 8, w.haveBias);
    fromId(37385, kShort, 50);
    items.value(37386, kRational, &w.focalLength, 8, w.haveFocal);
    items.sub(37500, kUndefined, 0);
    makerNoteItems(o, w, items);
    items.value(37510, kUndefined, w.comment.data, w.comment.length);
    items.value(40960, kUndefined, w.flashpixVersion, 4);
    items.value(40961, kShort, &w.colourSpace, 2);
    items.value(40962, kShort, &w.width, 2, w.haveSize);
    items.value(40963, kShort, &w.height, 2, w.haveSize);
    const bool portraitOrdinary = o.ordinaryFile && full && w.haveSize && w.height >= w.width;
    const bool interop = (w.colourSpace == 1 && !portraitOrdinary) ||
                         (w.colourSpace == 0xFFFF && std::memcmp(w.interopIndex, "R03", 4) == 0);
    // With colour space 1 the IFD is written except for portrait or square ordinary files; with
    // 0xFFFF it needs index R03. A model with the SLR prefix at 0xFFFF keeps R98 and so gets none.
    if (interop) {
        items.sub(40965, kLong, 1);
        items.value(1, kAscii, w.interopIndex, 4);
        items.value(2, kUndefined, w.interopVersion, 4);
        items.value(4097, kShort, &w.width, 2, w.haveSize);
        items.value(4098, kShort, &w.height, 2, w.haveSize);
        items.end(kEndSubIfd);
    }
    items.value(41486, kRational, &w.focalX, 8, w.haveFocalPlane);
    items.value(41487, kRational, &w.focalY, 8, w.haveFocalPlane);
    items.value(41488, kShort, &w.focalUnit, 2, w.haveFocalPlane);
    // Leaves off the last byte of property 266, so 9 bytes of data give a tag of 8.
    fromId(41728, kUndefined, 266, 1);
    fromId(41985, kShort, 52);
    fromId(41986, kShort, 53);
    fromId(41987, kShort, 54);
    fromId(41988, kRational, 55);
    fromId(41990, kShort, 56);
    items.value(42240, kRational, &w.gamma, 8, w.gammaSet);
    fromId(42034, kRational, 357);
    items.end(kEndSubIfd);
    // IFD1 exists only for the thumbnail, so without one the list ends after IFD0 and
    // thumbnailItem is not used.
    if (!w.thumbnail) {
        items.end(kEnd);
        return;
    }
    items.end(kNextIfd);
    items.value(259, kShort, &w.compression, 2);
    items.value(282, kRational, &w.xRes, 8);
    items.value(283, kRational, &w.yRes, 8);
    items.value(296, kShort, &w.resolutionUnit, 2);
    *thumbnailItem = items.size();
    // Tag 513 will hold the offset of the reserved space. The item is remembered by index, because
    // its address could change as the vector grows.
    items.reserve(513, kLong, w.thumbnailLength, 1);
    items.value(514, kLong, &w.thumbnailLength, 4);
    items.end(kEnd);
}

}  // namespace

int32_t qlBuildExifPropBuffer(const qlBaseFullViewProperties* fullView, const qlBasePictureProperties* picture,
                              const qlBaseShootingProperties* shooting, const qlRuntimeTypeProperty* const* list,
                              qlExifPropBuffer* out, const qlExifBuildOptions& options)
{
    if (!out)
        return qlstatus::kExportBadArgument;
    // Clears the descriptor without freeing it, so a block it still owns must be freed by the
    // caller beforehand. Error returns from here up to serialization leave it empty.
    std::memset(out, 0, sizeof *out);
    auto w = std::make_unique<Work>();
    qlDefaultShotSettings(&w->arrays);
    // Guarantees a maker name and an empty comment of minimum size, because both tags are
    // requested unconditionally.
    if (!w->make.make(sizeof kMakerName) || !makeComment(nullptr, nullptr, 0, *w))
        return qlstatus::kExportNoMemory;
    std::memcpy(w->make.data, kMakerName, sizeof kMakerName);
    if (!options.ordinaryFile)
        std::memcpy(w->firmware, "Firmware Version 00.00", 22);
    // A full view whose image kind is 0 is treated as missing: no size tags, an empty model name
    // and the default resolution of 180.
    const qlBaseFullViewProperties* full = fullView && fullView->view.imageKind ? fullView : nullptr;
    if (shooting)
        fromShooting(*shooting, *w);
    if (picture)
        fromPicture(*picture, *w);
    if (full)
        fromFullView(*full, *w);
    if (const int32_t s = fromProperties(list, *w))
        return s;
    settleVersionAndColourSpace(full, options, *w);
    ItemList items;
    size_t thumbnailItem = 0;
    buildItems(full, options, *w, items, &thumbnailItem);
    // The item pointers lead into w and the property data, so w must not be released before this
    // call and the thumbnail copy below.
    if (const int32_t s = qlCreateExifBuffer(items.data(), out, options.identifier, options.byteOrder))
        return s;
    if (w->thumbnail) {
        // The serializer has replaced the reserved byte count with an offset from the start of the
        // TIFF data, and exactly thumbnailLength bytes were set aside there.
        const auto at = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(items[thumbnailItem].data));
        std::memcpy(out->tiff + at, w->thumbnail, w->thumbnailLength);
    }
    return 0;
}

namespace {

int32_t buildWith(qlBaseFullViewProperties* fullView, qlBasePictureProperties* picture,
                  qlBaseShootingProperties* shooting, qlRuntimeTypeProperty** list, qlExifPropBuffer* out,
                  bool ordinary, uint16_t identifier)
{
    // Byte order and footer keep their defaults, so the three exports below write little-endian
    // blocks with a maker-note footer.
    qlExifBuildOptions options;
    options.ordinaryFile = ordinary;
    options.identifier = identifier;
    return qlBuildExifPropBuffer(fullView, picture, shooting, list, out, options);
}

}  // namespace

// The ordinary form: no shot or settings arrays, an empty firmware text, and the portrait rules
// for version and interoperability apply.
PANOQUILT_EXPORT int32_t qlParseCreateExifPropBuffer(qlBaseFullViewProperties* fullView,
                                                     qlBasePictureProperties* picture,
                                                     qlBaseShootingProperties* shooting, qlRuntimeTypeProperty** list,
                                                     qlExifPropBuffer* out)
{
    return buildWith(fullView, picture, shooting, list, out, true, 0);
}

// Keeps the shot and settings arrays when something filled them and writes the firmware text.
PANOQUILT_EXPORT int32_t qlParseCreateExifPropBufferEx(qlBaseFullViewProperties* fullView,
                                                       qlBasePictureProperties* picture,
                                                       qlBaseShootingProperties* shooting,
                                                       qlRuntimeTypeProperty** list, qlExifPropBuffer* out)
{
    return buildWith(fullView, picture, shooting, list, out, false, 0);
}

// Uses the same content choices as the Ex form and differs only in the identifier, which is LoLe
// instead of Exif.
PANOQUILT_EXPORT int32_t qlParseCreateLossLessPropBuffer(qlBaseFullViewProperties* fullView,
                                                         qlBasePictureProperties* picture,
                                                         qlBaseShootingProperties* shooting,
                                                         qlRuntimeTypeProperty** list, qlExifPropBuffer* out)
{
    return buildWith(fullView, picture, shooting, list, out, false, 1);
}
