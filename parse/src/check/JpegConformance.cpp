/*
 * Walks a JPEG's segments once and decides whether their order, Exif tags, thumbnail and sampling
 * keep the demanded layout. qlJpegCheckStream sets up one CheckState that walkFile hands to the
 * segment checks; the table, frame and Exif checks test flags left by earlier segments before
 * setting their own, so segment order is part of the test. Exif data goes through the tag rules,
 * the colour values for R03 files, the embedded thumbnail and the forbidden tags. After the scan
 * header the remaining bytes are searched for an end marker, and endRule compares main and
 * thumbnail sampling last.
 */
#include "check/JpegConformance.h"

#include <bitset>
#include <cstring>
#include <initializer_list>

#include "exif/ExifRequests.h"
#include "jpeg/JpegScanner.h"
#include "memory/qlHandleMemory.h"
#include "tiff/TiffAccess.h"
#include "bytes/qlByteOrder.h"

namespace {

using qlstatus::kBadArgument;
using qlstatus::kBadFormat;

// The check flags, by what set them.
enum Flag {
    kSoiSeen,
    // Set once qlJpegCheckApp1 has accepted the Exif segment. The table, frame and scan checks
    // require it, which forces Exif ahead of them.
    kExifPassed,
    kDqtSeen,
    kDhtSeen,
    // Optional in a passing file: the final list in qlJpegCheckStream leaves it out, and it serves
    // to reject a second DRI segment.
    kDriSeen,
    kBaselineFrame,
    kSosSeen,
    // Matters for order: qlJpegCheckApp1 refuses an Exif segment once this is set, so a JFIF APP0
    // ahead of Exif fails the file.
    kOtherSegment,
    kMainSampled1x2,
    kThumbnail120Wide,
    kThumbnail160High,
    kThumbnailSampled1x2,
    kFlagCount
};

// The two pointers are aimed at the caller's variables or at local sinks before the walk starts,
// so the checks write through them without testing for null.
struct CheckState {
    std::bitset<kFlagCount> flags;
    uint16_t* failingTag;
    int16_t* rotated;
    // Set when a broken tag rule is excused. It turns off the colour and forbidden-tag checks, but
    // the thumbnail is still checked.
    bool makerException = false;
    // 1 when the interop index is R03, otherwise 0. It selects the ColorSpace value to expect and
    // whether the colour tags are checked.
    uint8_t interopKind = 0;
};

bool allSet(const CheckState& st, std::initializer_list<Flag> wanted)
{
    for (Flag f : wanted)
        if (!st.flags[f])
            return false;
    return true;
}

// Names the broken tag and returns the status that sets a tag failure apart from the structural
// kBadFormat.
qlInternalStatus tagRuleFailed(CheckState* st, uint16_t tag)
{
    *st->failingTag = tag;
    return kBadArgument;
}

// 0xFF 0xD9 somewhere in [from, to), searched from the end as the maker's tools do.
bool endsWithEoi(const uint8_t* bytes, uint32_t from, uint32_t to)
{
    // A pair needs two bytes; without this test, to - 2 could wrap or start below from. With from
    // 10 and to 11, 11 < 12 gives false.
    if (to < from + 2)
        return false;
    for (uint32_t i = to - 2;; --i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == qljpeg::kEoi)
            return true;
        // Tested after the pair at from has been compared, so that pair counts too. A plain i >=
        // from condition would never end for from 0, because i is unsigned.
        if (i == from)
            return false;
    }
}

// --- tag rules ------------------------------------------------------------------------------

// Indices into the tag-rule list.
enum TagRequest {
    // Position in the list carries meaning: requests between an enter and its leave apply to that
    // sub-IFD, and those after kNextIfd to the second IFD. That is why tag 282 is requested twice,
    // as kXRes0 and kXRes1.
    kMake, kMakeEntry, kModel, kModelEntry, kXRes0, kYRes0, kResUnit0, kYCbCrPositioning, kEnterExif,
    kExifVersion, kComponents, kFlashpixVersion, kPixelXShort, kPixelYShort, kPixelXLong, kPixelYLong,
    kDateOriginal, kDateOriginalEntry, kDateDigitized, kDateDigitizedEntry, kMakerNote, kEnterInterop,
    kInteropIndex, kInteropVersion, kLeaveInterop, kColorSpace, kLeaveExif, kNextIfd, kCompression1, kXRes1,
    kYRes1, kResUnit1, kThumbnailLength, kThumbnailOffset, kTagListEnd, kTagRequestCount
};

// The request list holds pointers into this struct, so it must stay in place from buildTagList
// until the rules have run.
struct TagValues {
    char make[64], model[64];
    uint32_t xRes0[2], yRes0[2], xRes1[2], yRes1[2];
    uint16_t resUnit0, yCbCrPositioning, compression1, resUnit1, colorSpace;
    char exifVersion[8], components[8], flashpixVersion[8], interopIndex[8], interopVersion[8];
    uint16_t pixelXShort, pixelYShort;
    uint32_t pixelXLong, pixelYLong;
    char dateOriginal[20], dateDigitized[20];
    uint32_t thumbnailLength, thumbnailOffset;
};

void buildTagList(qlExifPropRequest* l, TagValues* v)
{
    std::memset(v, 0, sizeof *v);
    auto read = [](uint16_t tag, uint16_t type, void* data, uint32_t capacity) {
        qlExifPropRequest r = qlExifRead(tag, type, capacity);
        r.data = data;
        return r;
    };
    l[kMake] = read(271, qltiff::kAscii, v->make, 64);
    // The second request for the same tag only locates the entry and gives its type and size,
    // which textPasses needs to tell an empty ASCII value from a missing tag.
    l[kMakeEntry] = qlExifKind(QL_EXIF_LOCATE, 271);
    l[kModel] = read(272, qltiff::kAscii, v->model, 64);
    l[kModelEntry] = qlExifKind(QL_EXIF_LOCATE, 272);
    l[kXRes0] = read(282, qltiff::kRational, v->xRes0, 8);
    l[kYRes0] = read(283, qltiff::kRational, v->yRes0, 8);
    l[kResUnit0] = read(296, qltiff::kShort, &v->resUnit0, 2);
    l[kYCbCrPositioning] = read(531, qltiff::kShort, &v->yCbCrPositioning, 2);
    l[kEnterExif] = qlExifKind(QL_EXIF_ENTER_SUB_IFD, qltiff::kTagExifIfd);
    l[kExifVersion] = read(36864, qltiff::kUndefined, v->exifVersion, 8);
    l[kComponents] = read(37121, qltiff::kUndefined, v->components, 8);
    l[kFlashpixVersion] = read(40960, qltiff::kUndefined, v->flashpixVersion, 8);
    // Each pixel dimension is requested both as SHORT and as LONG, since the rules for 40962 and
    // 40963 accept either type.
    l[kPixelXShort] = read(40962, qltiff::kShort, &v->pixelXShort, 2);
    l[kPixelYShort] = read(40963, qltiff::kShort, &v->pixelYShort, 2);
    l[kPixelXLong] = read(40962, qltiff::kLong, &v->pixelXLong, 4);
    l[kPixelYLong] = read(40963, qltiff::kLong, &v->pixelYLong, 4);
    l[kDateOriginal] = read(36867, qltiff::kAscii, v->dateOriginal, 20);
    l[kDateOriginalEntry] = qlExifKind(QL_EXIF_LOCATE, 36867);
    l[kDateDigitized] = read(36868, qltiff::kAscii, v->dateDigitized, 20);
    l[kDateDigitizedEntry] = qlExifKind(QL_EXIF_LOCATE, 36868);
    l[kMakerNote] = qlExifKind(QL_EXIF_LOCATE, 37500);
    l[kEnterInterop] = qlExifKind(QL_EXIF_ENTER_SUB_IFD, 40965);
    l[kInteropIndex] = read(1, qltiff::kAscii, v->interopIndex, 8);
    l[kInteropVersion] = read(2, qltiff::kUndefined, v->interopVersion, 8);
    l[kLeaveInterop] = qlExifKind(QL_EXIF_LEAVE_SUB_IFD);
    l[kColorSpace] = read(40961, qltiff::kShort, &v->colorSpace, 2);
    l[kLeaveExif] = qlExifKind(QL_EXIF_LEAVE_SUB_IFD);
    l[kNextIfd] = qlExifKind(QL_EXIF_NEXT_IFD);
    l[kCompression1] = read(259, qltiff::kShort, &v->compression1, 2);
    l[kXRes1] = read(282, qltiff::kRational, v->xRes1, 8);
    l[kYRes1] = read(283, qltiff::kRational, v->yRes1, 8);
    l[kResUnit1] = read(296, qltiff::kShort, &v->resUnit1, 2);
    l[kThumbnailLength] = read(514, qltiff::kLong, &v->thumbnailLength, 4);
    l[kThumbnailOffset] = read(513, qltiff::kLong, &v->thumbnailOffset, 4);
    l[kTagListEnd] = qlExifKind(QL_EXIF_END);
}

// The 8-byte version buffers are zero-filled, so a 4-byte value compares as a text.
bool versionIs(const char (&value)[8], const char* expected)
{
    return std::strncmp(value, expected, sizeof value) == 0;
}

// A closed list: 0221 passes, while 0231 is refused and reported as tag 36864. A newer Exif
// version has to be added here.
bool isExifVersion(const char (&value)[8])
{
    for (const char* v : {"0200", "0210", "0220", "0221", "0230"})
        if (versionIs(value, v))
            return true;
    return false;
}

// An ASCII value passes when it is empty or terminated within the bytes read.
bool textPasses(const qlExifPropRequest& read, const qlExifPropRequest& entry, const char* value)
{
    // With nothing read, the located entry decides: ASCII with capacity 0 passes, while an absent
    // tag or another type fails.
    if (!read.found)
        return entry.found && entry.type == qltiff::kAscii && entry.capacity == 0;
    return std::memchr(value, 0, read.capacity) != nullptr;
}

// Pairs the tag to report with its test. The tests capture nothing, which is what lets the lambdas
// convert to this plain function pointer.
struct TagRule {
    uint16_t tag;
    bool (*passes)(const qlExifPropRequest* l, const TagValues& v, uint8_t interopKind);
};

bool found(const qlExifPropRequest* l, TagRequest r)
{
    return l[r].found != 0;
}

// The rules in the order they are checked; the first failure names its tag.
const TagRule kTagRules[] = {
    {271, [](auto l, auto& v, auto) { return textPasses(l[kMake], l[kMakeEntry], v.make); }},
    {272, [](auto l, auto& v, auto) { return textPasses(l[kModel], l[kModelEntry], v.model); }},
    {282, [](auto l, auto&, auto) { return found(l, kXRes0); }},
    {283, [](auto l, auto&, auto) { return found(l, kYRes0); }},
    {296, [](auto l, auto&, auto) { return found(l, kResUnit0); }},
    {531, [](auto l, auto&, auto) { return found(l, kYCbCrPositioning); }},
    {34665, [](auto l, auto&, auto) { return found(l, kEnterExif); }},
    {36864, [](auto l, auto& v, auto) { return found(l, kExifVersion) && isExifVersion(v.exifVersion); }},
    {37121, [](auto l, auto&, auto) { return found(l, kComponents); }},
    {40960, [](auto l, auto& v, auto) { return found(l, kFlashpixVersion) && versionIs(v.flashpixVersion, "0100"); }},
    {40962, [](auto l, auto&, auto) { return found(l, kPixelXShort) || found(l, kPixelXLong); }},
    {40963, [](auto l, auto&, auto) { return found(l, kPixelYShort) || found(l, kPixelYLong); }},
    {36867, [](auto l, auto& v, auto) { return textPasses(l[kDateOriginal], l[kDateOriginalEntry], v.dateOriginal); }},
    {36868,
     [](auto l, auto& v, auto) { return textPasses(l[kDateDigitized], l[kDateDigitizedEntry], v.dateDigitized); }},
    {40965, [](auto l, auto&, auto) { return found(l, kEnterInterop) && l[kEnterInterop].type == qltiff::kLong; }},
    {1,
     [](auto l, auto& v, auto) {
         // The index may be absent, but a present one must be R98 or R03.
         return !found(l, kInteropIndex) || versionIs(v.interopIndex, "R98") || versionIs(v.interopIndex, "R03");
     }},
    {2, [](auto l, auto& v, auto) { return !found(l, kInteropVersion) || versionIs(v.interopVersion, "0100"); }},
    {40961,
     [](auto l, auto& v, uint8_t kind) { return found(l, kColorSpace) && v.colorSpace == (kind == 1 ? 0xFFFF : 1); }},
    {0xFFFF, [](auto l, auto&, auto) { return found(l, kNextIfd); }},
    {259, [](auto l, auto&, auto) { return found(l, kCompression1); }},
    {282, [](auto l, auto&, auto) { return found(l, kXRes1); }},
    {283, [](auto l, auto&, auto) { return found(l, kYRes1); }},
    {296, [](auto l, auto&, auto) { return found(l, kResUnit1); }},
    {514, [](auto l, auto&, auto) { return found(l, kThumbnailLength); }},
    {513, [](auto l, auto&, auto) { return found(l, kThumbnailOffset); }},
};

// The maker's own camera whose files break the rules on purpose: model id 0x01370000 with the
// value 2 in maker-note tag 0x00B4. *applies stays false when the note says otherwise.
qlInternalStatus qlJpegCheckMakerException(qlExifPropBuffer* exif, const qlExifPropRequest* list,
                                           const TagValues& v, bool* applies)
{
    *applies = false;
    // Without a make, a maker note or the exact maker name there is nothing to excuse: the status
    // is 0 and *applies stays false.
    if (!found(list, kMake) || !found(list, kMakerNote) || !qlIsMakerNameExactly(reinterpret_cast<const uint8_t*>(v.make), list[kMake].capacity))
        return 0;
    // For this located entry, data carries an offset rather than an address, hence the cast back
    // to a 32-bit number.
    const auto noteOffset = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(list[kMakerNote].data));
    const uint32_t noteLength = list[kMakerNote].capacity;
    uint32_t modelId = 0;
    uint16_t* value = nullptr;
    // Tag 0x00B4 is requested with capacity 0 and the address of a pointer, so the reader supplies
    // the block and this function frees it.
    qlExifPropRequest note[3] = {qlExifRead(0x0010, qltiff::kLong, 4), qlExifRead(0x00B4, qltiff::kShort, 0),
                                 qlExifKind(QL_EXIF_END)};
    note[0].data = &modelId;
    note[1].data = &value;
    // The maker note is parsed as an IFD by pointing ifd0Offset at it for one call. Both fields
    // are put back before any return, because later checks parse the same buffer from its real
    // first IFD.
    const uint32_t savedIfd = exif->ifd0Offset;
    const uint8_t savedOrder = exif->byteOrder;
    exif->ifd0Offset = noteOffset;
    const int32_t s = qlReadExifProperties(exif, note, noteOffset, noteLength);
    exif->ifd0Offset = savedIfd;
    exif->byteOrder = savedOrder;
    // The value has to be taken before the block is freed, and the block is freed before the
    // status is tested so that a failed parse does not leak it.
    const bool valueTwo = note[1].found && value && *value == 2;
    qlFreeMem(value);
    if (s != 0)
        return kBadFormat;
    *applies = note[0].found && modelId == 0x01370000 && valueTwo;
    return 0;
}

// Parses all requests in one go, then applies kTagRules in order. The thumbnail offset is handed
// out before the rules run, so the caller has it even when the maker exception cuts them short.
qlInternalStatus qlJpegCheckTags(qlExifPropBuffer* exif, CheckState* st, uint32_t* thumbnailOffset)
{
    qlExifPropRequest list[kTagRequestCount];
    TagValues v;
    buildTagList(list, &v);
    if (qlParseExifProperty(exif, list) != 0)
        return kBadFormat;
    *thumbnailOffset = found(list, kThumbnailOffset) ? v.thumbnailOffset : 0;
    // Must be settled before the loop, as the ColorSpace rule depends on it: 0xFFFF is expected
    // for R03 and 1 otherwise.
    if (found(list, kInteropIndex) && versionIs(v.interopIndex, "R03"))
        st->interopKind = 1;
    for (const TagRule& rule : kTagRules) {
        if (rule.passes(list, v, st->interopKind))
            continue;
        const qlInternalStatus failed = tagRuleFailed(st, rule.tag);
        bool applies = false;
        if (qlJpegCheckMakerException(exif, list, v, &applies) != 0)
            return kBadFormat;
        st->makerException = applies;
        // An excused file skips all the remaining rules, not just the broken one.
        return applies ? 0 : failed;
    }
    return 0;
}

// --- forbidden IFD tags and the colour description ----------------------------------------

struct TypedTag {
    uint16_t tag;
    uint16_t type;
};

// Pairs of tag and TIFF type, 3 for SHORT and 4 for LONG, so a tag refused in both types is listed
// twice.
constexpr TypedTag kForbiddenIfd0[] = {
    {256, 3}, {257, 3}, {256, 4}, {257, 4}, {258, 3}, {259, 3}, {262, 4}, {273, 3}, {273, 4},
    {277, 3}, {278, 3}, {278, 4}, {279, 3}, {279, 4}, {284, 3}, {513, 4}, {514, 4}, {530, 3},
};
// Tags 259, 513 and 514 are forbidden in the first IFD but not here, because kTagRules demands
// them in the second.
constexpr TypedTag kForbiddenIfd1[] = {
    {256, 3}, {257, 3}, {256, 4}, {257, 4}, {258, 3}, {262, 4}, {273, 3}, {273, 4},
    {277, 3}, {278, 3}, {278, 4}, {279, 3}, {279, 4}, {284, 3}, {530, 3},
};

qlInternalStatus qlJpegCheckIfdTags(qlExifPropBuffer* exif, CheckState* st)
{
    constexpr size_t n0 = std::size(kForbiddenIfd0), n1 = std::size(kForbiddenIfd1);
    // Room for both tables plus the NEXT_IFD request between them and the END request: 18 + 1 + 15
    // + 1 = 35 entries. The size follows the tables when they change.
    qlExifPropRequest list[n0 + 1 + n1 + 1];
    // Only presence counts; every value lands in the same scratch word.
    uint8_t scratch[4];
    size_t i = 0;
    auto add = [&](const TypedTag& t) {
        list[i] = qlExifRead(t.tag, t.type, sizeof scratch);
        list[i++].data = scratch;
    };
    for (const TypedTag& t : kForbiddenIfd0)
        add(t);
    list[i++] = qlExifKind(QL_EXIF_NEXT_IFD);
    for (const TypedTag& t : kForbiddenIfd1)
        add(t);
    list[i] = qlExifKind(QL_EXIF_END);
    if (qlParseExifProperty(exif, list) != 0)
        return kBadFormat;
    // i still indexes the END request, so the loop stops short of it. The kind test passes over
    // NEXT_IFD, which is allowed to succeed.
    for (size_t k = 0; k < i; ++k)
        if (list[k].kind == QL_EXIF_READ && list[k].found)
            return tagRuleFailed(st, list[k].tag);
    return 0;
}

struct Rational {
    uint32_t numerator, denominator;
};

struct ColourTag {
    uint16_t tag;
    uint32_t count;
    std::initializer_list<Rational> allowed;
};

// Paired by index with the reads in qlJpegCheckColour, so both must keep the same order. The
// fractions are written as they must be stored, for example 313/1000 for 0.313.
const ColourTag kColourTags[] = {
    {318, 2, {{313, 1000}, {329, 1000}}},
    {319, 6, {{64, 100}, {33, 100}, {21, 100}, {71, 100}, {15, 100}, {6, 100}}},
    {529, 3, {{299, 1000}, {587, 1000}, {114, 1000}}},
    {42240, 1, {{22, 10}}},
};

// Each stored rational must be one of its tag's set; where it stands is not checked.
bool qlCheckRationals(const uint32_t* words, uint32_t bytes, std::initializer_list<Rational> allowed)
{
    // i counts bytes while words holds 4-byte units: at i = 8 the pair is words[2] and words[3]. A
    // tail shorter than 8 bytes is not compared.
    for (uint32_t i = 0; i + 8 <= bytes; i += 8) {
        bool member = false;
        // Terms are compared as stored, without reducing: for tag 319, 33/100 is a member and
        // 330/1000 is not.
        for (const Rational& r : allowed)
            member = member || (words[i / 4] == r.numerator && words[i / 4 + 1] == r.denominator);
        if (!member)
            return false;
    }
    return true;
}

qlInternalStatus qlJpegCheckColour(qlExifPropBuffer* exif, CheckState* st)
{
    // Twelve words per row fit the largest value, the six rationals of tag 319, which take 48
    // bytes.
    uint32_t values[4][12] = {};
    qlExifPropRequest list[] = {
        qlExifRead(318, qltiff::kRational, 16), qlExifRead(319, qltiff::kRational, 48),
        qlExifRead(529, qltiff::kRational, 24), qlExifKind(QL_EXIF_ENTER_SUB_IFD, qltiff::kTagExifIfd),
        qlExifRead(42240, qltiff::kRational, 8), qlExifKind(QL_EXIF_LEAVE_SUB_IFD), qlExifKind(QL_EXIF_END)};
    // list[3] is the request that enters the Exif sub-IFD, so the fourth read is list[4].
    qlExifPropRequest* reads[4] = {&list[0], &list[1], &list[2], &list[4]};
    for (int k = 0; k < 4; ++k)
        reads[k]->data = values[k];
    if (qlParseExifProperty(exif, list) != 0)
        return kBadFormat;
    for (int k = 0; k < 4; ++k) {
        const ColourTag& c = kColourTags[k];
        if (!reads[k]->found || !qlCheckRationals(values[k], reads[k]->capacity, c.allowed))
            return tagRuleFailed(st, c.tag);
    }
    return 0;
}

// --- thumbnail ------------------------------------------------------------------------------

qlInternalStatus thumbnailFrame(const uint8_t* seg, uint32_t segmentBytes, CheckState* st)
{
    // Offsets count from the marker's 0xFF: height at 5, width at 7 and the first component's
    // sampling at 11, so 12 bytes are the least that can be read.
    if (segmentBytes < 12)
        return kBadFormat;
    const uint16_t height = qlLoadBE16(seg + 5);
    const uint16_t width = qlLoadBE16(seg + 7);
    const uint8_t sampling = seg[11];
    if (height != 120 && height != 160)
        return kBadFormat;
    const bool portrait = height == 160 && width == 120;
    // Width 160 passes with either height, width 120 only with height 160. A 160 x 160 frame gets
    // through here but fails in endRule, because it raises kThumbnail160High without
    // kThumbnail120Wide.
    if (width != 160 && !portrait)
        return kBadFormat;
    // 0x21 is accepted for both shapes; 0x12, one horizontal by two vertical, only for portrait.
    if (sampling != 0x21 && !(sampling == 0x12 && portrait))
        return kBadFormat;
    if (portrait)
        st->flags[kThumbnail120Wide] = true;
    if (height == 160)
        st->flags[kThumbnail160High] = true;
    if (sampling == 0x12)
        st->flags[kThumbnailSampled1x2] = true;
    return 0;
}

// Walks the embedded JPEG in memory. The only way to succeed is to reach the scan header with both
// tables and the frame seen and an end marker behind it; running out of data fails.
qlInternalStatus qlJpegCheckThumbnail(const uint8_t* t, uint32_t n, CheckState* st)
{
    if (n < 2)
        return kBadFormat;
    enum { kSoi, kApp1, kDqt, kDht, kDri, kSof0, kSos };
    std::bitset<7> seen;
    uint32_t p = 0;
    // Widened to 64 bits so that the sums with p cannot wrap and slip past the bounds tests.
    while (uint64_t(p) + 2 <= n) {
        if (t[p] != 0xFF)
            return kBadFormat;
        const uint8_t marker = t[p + 1];
        if (marker == qljpeg::kSoi) {
            seen[kSoi] = true;
            // SOI has no length field, so just its two marker bytes are skipped.
            p += 2;
            continue;
        }
        if (uint64_t(p) + 4 > n)
            return kBadFormat;
        // The stored length counts itself but not the marker: a field of 17 gives 19 bytes. The
        // sum is at least 2, so p always advances.
        const uint32_t segmentBytes = 2u + qlLoadBE16(t + p + 2);
        if (uint64_t(p) + segmentBytes > n)
            return kBadFormat;
        auto once = [&](int which) {
            // Fails for a segment ahead of SOI and for a repeated one.
            if (!seen[kSoi] || seen[which])
                return false;
            seen[which] = true;
            return true;
        };
        switch (marker) {
        case qljpeg::kApp1:
            // A count of 1 means that only SOI is recorded, so APP1 cannot follow a table, a frame
            // or another APP1.
            if (!seen[kSoi] || seen.count() != 1)
                return kBadFormat;
            seen[kApp1] = true;
            break;
        case 0xE0:
        case 0xFE:
            return kBadFormat;
        case 0xDB:
            if (!once(kDqt))
                return kBadFormat;
            break;
        case 0xC4:
            if (!once(kDht))
                return kBadFormat;
            break;
        case 0xDD:
            if (!once(kDri))
                return kBadFormat;
            break;
        case qljpeg::kSof0:
            if (!once(kSof0))
                return kBadFormat;
            if (const qlInternalStatus s = thumbnailFrame(t + p, segmentBytes, st))
                return s;
            break;
        case 0xDA:
            if (!seen[kSoi] || !seen[kDqt] || !seen[kDht] || !seen[kSof0] || seen[kSos])
                return kBadFormat;
            // The coded data is not parsed. The search covers everything up to n, so other bytes
            // may follow the thumbnail's end marker.
            return endsWithEoi(t, p + segmentBytes, n) ? 0 : kBadFormat;
        default:
            // APP3 to APP15 are refused, while APP2 and other markers without a case are stepped
            // over by their length.
            if (marker >= 0xE3 && marker <= 0xEF)
                return kBadFormat;
            break;
        }
        p += segmentBytes;
    }
    return kBadFormat;
}

// --- segments of the file -------------------------------------------------------------------

qlInternalStatus qlJpegCheckExif(qlExifPropBuffer* exif, CheckState* st)
{
    uint32_t thumbnailOffset = 0;
    if (const qlInternalStatus s = qlJpegCheckTags(exif, st, &thumbnailOffset))
        return s;
    if (st->interopKind == 1 && !st->makerException)
        if (const qlInternalStatus s = qlJpegCheckColour(exif, st))
            return s;
    // The thumbnail is taken to run to the end of the TIFF data: length 9000 and offset 1200 give
    // n = 7800. An offset at or past the end gives 0, which the thumbnail check rejects, and the
    // pointer then stays at the start.
    const uint32_t n = thumbnailOffset < exif->tiffLength ? exif->tiffLength - thumbnailOffset : 0;
    return qlJpegCheckThumbnail(exif->tiff + (n ? thumbnailOffset : 0), n, st);
}

qlInternalStatus qlJpegCheckApp1(qlBufReader* reader, uint32_t dataPosition, uint32_t dataLength, CheckState* st)
{
    uint8_t* data = nullptr;
    if (const qlInternalStatus s = qlReadBlockAt(reader, dataPosition, dataLength, &data))
        return s;
    qlExifPropBuffer exif{};
    exif.data = data;
    // The marker and its length field occupy the 4 bytes before the data.
    exif.markerPosition = dataPosition - 4;
    const bool isExif = dataLength >= 6 && std::memcmp(data, "Exif\0\0", 6) == 0;
    qlInternalStatus s = 0;
    if (!isExif) {
        // An APP1 without the Exif identifier, such as XMP, is tolerated only after the Exif
        // segment has passed.
        if (allSet(*st, {kSoiSeen, kExifPassed}))
            st->flags[kOtherSegment] = true;
        else
            s = kBadFormat;
    } else {
        // With SOI masked out, any flag left means a recorded segment came first. This also
        // refuses a second Exif segment, since kExifPassed is set by then. The minimum of 14 bytes
        // is the 6-byte identifier plus the 8-byte TIFF header.
        std::bitset<kFlagCount> others = st->flags;
        others[kSoiSeen] = false;
        uint8_t order = 0;
        if (!st->flags[kSoiSeen] || others.any() || dataLength < 14 || qlCheckTiffHeader(data + 6, &order) != 0 ||
            qlCheckExifApp1(&exif) != 0)
            s = kBadFormat;
        if (s == 0)
            s = qlJpegCheckExif(&exif, st);
        if (s == 0 && !st->makerException)
            s = qlJpegCheckIfdTags(&exif, st);
        if (s == 0)
            st->flags[kExifPassed] = true;
    }
    // Failures above only set s instead of returning, so that the buffer is released on every
    // path.
    qlParseFreeExifBuffer(&exif);
    return s;
}

qlInternalStatus qlJpegCheckFrameHeader(qlBufReader* reader, uint32_t dataPosition, uint32_t dataLength,
                                        CheckState* st)
{
    // Eight bytes reach from the precision to the first component's sampling at index 7.
    if (!allSet(*st, {kSoiSeen, kExifPassed}) || dataLength < 8)
        return kBadFormat;
    uint8_t data[8];
    if (qlBufReaderSeekTo(reader, dataPosition) != 0 || qlBufReaderRead(reader, 8, data) != 0)
        return kBadFormat;
    const uint8_t sampling = data[7];
    // 0x12 is only noted here, because whether it is acceptable depends on the thumbnail.
    if (sampling == 0x12)
        st->flags[kMainSampled1x2] = true;
    else if (sampling != 0x21 && sampling != 0x22)
        return kBadFormat;
    st->flags[kBaselineFrame] = true;
    return 0;
}

// One segment of each kind is allowed, so a file that spreads its tables over several DQT or DHT
// segments fails.
qlInternalStatus checkTable(CheckState* st, Flag table)
{
    if (!allSet(*st, {kSoiSeen, kExifPassed}) || st->flags[table])
        return kBadFormat;
    st->flags[table] = true;
    return 0;
}

// A 0x21 or 0x22 main frame passes only when no thumbnail flag is set, as with 160 x 120 at 0x21.
// A 0x12 main frame with a 120 x 160 thumbnail at 0x12 has all three and is reported as rotated.
// Mixtures are kBadFormat.
qlInternalStatus endRule(CheckState* st)
{
    const bool any = st->flags[kThumbnail120Wide] || st->flags[kThumbnail160High] || st->flags[kThumbnailSampled1x2];
    if (!st->flags[kMainSampled1x2])
        return any ? kBadFormat : 0;
    if (!allSet(*st, {kThumbnail120Wide, kThumbnail160High, kThumbnailSampled1x2}))
        return kBadFormat;
    *st->rotated = 1;
    return kBadArgument;
}

qlInternalStatus walkFile(qlBufReader* reader, uint32_t length, CheckState* st)
{
    for (;;) {
        const uint8_t marker = qlNextJpegMarker(reader);
        if (marker == 0)
            return kBadFormat;
        if (marker == qljpeg::kSoi) {
            st->flags[kSoiSeen] = true;
            continue;
        }
        const uint32_t at = qlBufReaderTell(reader);
        uint16_t L = 0;
        if (const qlInternalStatus s = qlBufReaderReadU16BE(reader, &L))
            return s;
        // Such a segment has no payload. The marker search goes on behind its length field and no
        // flag is set.
        if (L < 3)
            continue;
        // at is the position of the length field, which counts itself: with at = 4 and L = 18 the
        // data starts at 6, holds 16 bytes and ends at 22.
        const uint64_t end = uint64_t(at) + L;
        if (end > length)
            return kBadFormat;
        const uint32_t data = at + 2, dataLength = L - 2u;
        qlInternalStatus s = 0;
        switch (marker) {
        case qljpeg::kSof0:
            s = qlJpegCheckFrameHeader(reader, data, dataLength, st);
            break;
        case 0xC4:
            s = checkTable(st, kDhtSeen);
            break;
        case 0xDB:
            s = checkTable(st, kDqtSeen);
            break;
        case 0xDD:
            s = checkTable(st, kDriSeen);
            break;
        case 0xDA:
            if (!allSet(*st, {kSoiSeen, kExifPassed, kDqtSeen, kDhtSeen, kBaselineFrame}))
                return kBadFormat;
            st->flags[kSosSeen] = true;
            // Leaves the reader on the first byte after the scan header, where qlJpegCheckStream
            // takes up its search.
            return qlBufReaderSeekTo(reader, end) == 0 ? 0 : kBadFormat;
        case qljpeg::kApp1:
            s = qlJpegCheckApp1(reader, data, dataLength, st);
            break;
        default:
            st->flags[kOtherSegment] = true;
            break;
        }
        if (s != 0)
            return s;
        // The checks read different amounts of a segment, or none of it, so the position is set
        // afresh for the next marker.
        if (qlBufReaderSeekTo(reader, end) != 0)
            return kBadFormat;
    }
}

}  // namespace

// On success the caller owns the block; on failure *block is null. A zero length still asks for
// one byte.
qlInternalStatus qlReadBlockAt(qlBufReader* reader, uint32_t position, uint32_t length, uint8_t** block)
{
    *block = static_cast<uint8_t*>(qlAllocBlock(length ? length : 1));
    if (!*block)
        return qlstatus::kNoMemory;
    qlInternalStatus s = qlBufReaderSeekTo(reader, position);
    if (s == 0)
        s = qlBufReaderRead(reader, length, *block);
    if (s != 0) {
        qlFreeMem(*block);
        *block = nullptr;
    }
    return s;
}

qlInternalStatus qlJpegCheckStream(qlParserStream* stream, uint32_t, uint16_t* failingTag, int16_t* rotated)
{
    uint16_t tagSink = 0;
    int16_t rotatedSink = 0;
    CheckState st;
    st.failingTag = failingTag ? failingTag : &tagSink;
    st.rotated = rotated ? rotated : &rotatedSink;
    *st.failingTag = 0;
    *st.rotated = 0;
    uint16_t err = 0;
    const uint32_t length = qlParserStreamLength(stream, &err);
    if (err)
        return err;
    qlBufReader reader;
    // The buffer is as large as the file, with 1 as the least for an empty stream.
    if (const qlInternalStatus s = qlBufReaderOpen(stream, length ? length : 1, &reader))
        return s;
    qlBufReaderScope scope(reader);
    if (const qlInternalStatus s = walkFile(&reader, length, &st))
        return s;
    if (!allSet(st, {kSoiSeen, kExifPassed, kDqtSeen, kDhtSeen, kBaselineFrame, kSosSeen}))
        return kBadFormat;
    // walkFile has kept the scan header's end within length, so the subtraction below cannot wrap.
    // A file that ends with that header leaves 0 bytes, and endsWithEoi then returns false.
    const uint32_t scanStart = qlBufReaderTell(&reader);
    uint8_t* rest = nullptr;
    if (const qlInternalStatus s = qlReadBlockAt(&reader, scanStart, length - scanStart, &rest))
        return s;
    const bool eoi = endsWithEoi(rest, 0, length - scanStart);
    qlFreeMem(rest);
    if (!eoi)
        return kBadFormat;
    // Comes last so that a structural fault takes precedence over the rotated result.
    return endRule(&st);
}
