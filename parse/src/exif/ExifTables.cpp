/*
 * Holds constant request lists for Exif, maker-note and TIFF data, and the table that makes a list
 * usable. The templates carry no buffers; RequestTable copies one, gives each read row a
 * destination, and offers typed access to the results by row index. Construct the table, have its
 * requests filled, then use the accessors. The table owns all the memory behind the values, so
 * pointers from it end with it.
 */
#include "exif/ExifTables.h"

#include <cstring>
#include <iterator>

#include "memory/qlHandleMemory.h"
#include "tiff/TiffAccess.h"

namespace qlexif {

namespace {

using namespace qltiff;

// A capacity of 0 asks for a block of the value's own size, allocated on delivery; other
// capacities are fixed buffer sizes in bytes.
constexpr qlExifPropRequest R(uint16_t tag, uint16_t type, uint32_t capacity)
{
    return qlExifPropRequest{QL_EXIF_READ, tag, type, 0, nullptr, capacity, 0};
}
constexpr qlExifPropRequest K(uint16_t kind, uint16_t tag = 0)
{
    return qlExifPropRequest{kind, tag, 0, 0, nullptr, 0, 0};
}
constexpr uint16_t S = kShort, L = kLong, Ra = kRational, SR = kSRational, A = kAscii, U = kUndefined, B = kByte;

// Row order matters twice: rows after an enter row apply to that sub-IFD until the matching leave
// row, and results are looked up by row index. Inserting a row moves all later indexes, so the
// index constants must change with it. Tags such as 256 appear as both SHORT and LONG because an
// entry has to match the request's type. The two leave rows close 40965 and then 34665.
constexpr qlExifPropRequest kExifRows[] = {
    // IFD0
    R(256, S, 2), R(257, S, 2), R(256, L, 4), R(257, L, 4), R(258, S, 2), R(259, S, 2), R(270, A, 64),
    R(271, A, 0), R(272, A, 64), R(274, S, 2), R(277, S, 2), R(282, Ra, 8), R(283, Ra, 8), R(296, S, 2),
    R(301, S, 6), R(305, A, 0), R(306, A, 21), R(315, A, 64), R(318, Ra, 16), R(319, Ra, 48), R(529, Ra, 24),
    R(531, S, 2), R(532, Ra, 48), R(3432, A, 64), K(QL_EXIF_ENTER_SUB_IFD, 34665),
    // Exif IFD
    R(33434, Ra, 8), R(33437, Ra, 8), R(34850, S, 2), R(34852, A, 32), R(34855, S, 2), R(34856, U, 128),
    R(36864, U, 5), R(36867, A, 20), R(36868, A, 20), R(37121, U, 4), R(37122, Ra, 8), R(37377, SR, 8),
    R(37378, Ra, 8), R(37379, SR, 8), R(37380, SR, 8), R(37381, Ra, 8), R(37382, Ra, 8), R(37383, S, 2),
    R(37384, S, 2), R(37385, S, 2), R(37386, Ra, 8), K(QL_EXIF_LOCATE, 37500), R(37510, U, 0), R(37520, A, 16),
    R(37521, A, 16), R(37522, A, 16), R(40960, U, 5), R(40961, S, 2), R(40962, S, 2), R(40963, S, 2),
    R(40962, L, 4), R(40963, L, 4), R(40964, A, 13), R(41483, Ra, 8), R(41484, U, 128), R(41486, Ra, 8),
    R(41487, Ra, 8), R(41488, S, 2), R(41492, S, 2), R(41493, Ra, 8), R(41495, S, 2), R(41728, U, 4),
    R(41729, U, 4), R(41730, U, 128), R(41731, Ra, 8), R(41732, Ra, 8), R(41733, Ra, 2), R(41985, S, 2),
    R(41986, S, 2), R(41987, S, 2), R(41988, Ra, 8), R(41990, S, 2), R(42240, Ra, 8), R(42034, Ra, 32),
    K(QL_EXIF_ENTER_SUB_IFD, 40965),
    // Interoperability IFD
    R(1, A, 4), R(2, U, 4), R(4097, S, 2), R(4098, S, 2), R(4097, L, 4), R(4098, L, 4),
    K(QL_EXIF_LEAVE_SUB_IFD), K(QL_EXIF_LEAVE_SUB_IFD),
    // IFD1
    K(QL_EXIF_NEXT_IFD), R(256, S, 2), R(257, S, 2), R(256, L, 4), R(257, L, 4), R(258, S, 2), R(262, L, 2),
    R(273, S, 2), R(273, L, 4), R(274, S, 2), R(277, S, 2), R(278, S, 2), R(278, L, 4), R(279, S, 2),
    R(279, L, 4), R(284, S, 2), R(259, S, 2), R(282, Ra, 8), R(283, Ra, 8), R(296, S, 2), R(514, L, 4),
    R(513, L, 4),
    K(QL_EXIF_END),
};
static_assert(std::size(kExifRows) == kExifRowCount);
static_assert(kExifRowCount == 111);
// These checks tie named indexes to their tags, so a shifted row breaks the build instead of
// returning another tag's value.
static_assert(kExifRows[kMake].tag == 271 && kExifRows[kEnterExif].tag == 34665);
static_assert(kExifRows[kMakerNote].tag == 37500 && kExifRows[kUserComment].tag == 37510);
static_assert(kExifRows[kColorSpace].tag == 40961 && kExifRows[kPixelYLong].tag == 40963);
static_assert(kExifRows[kFocalPlaneResolutionUnit].tag == 41488 && kExifRows[kFileSource].tag == 41728);
static_assert(kExifRows[kCustomRendered].tag == 41985 && kExifRows[kLensSpecification].tag == 42034);
static_assert(kExifRows[kEnterInterop].tag == 40965 && kExifRows[kRelatedHeightLong].tag == 4098);
static_assert(kExifRows[kNextIfd].kind == QL_EXIF_NEXT_IFD && kExifRows[kIfd1StripByteCountsLong].tag == 279);
static_assert(kExifRows[kThumbnailLength].tag == 514 && kExifRows[kThumbnailOffset].tag == 513);

// The rows are not in tag order (15, 12, 17, 16), so an index cannot be worked out from a tag.
constexpr qlExifPropRequest kMakerNoteRows[] = {
    R(1, S, 92),  R(2, S, 8),   R(3, S, 8),   R(4, S, 66),  R(5, S, 12),  R(6, A, 32),  R(7, A, 23),
    R(8, L, 4),   R(9, A, 32),  R(15, S, 0),  R(12, L, 4),  R(17, S, 256), R(16, L, 4), R(19, S, 8),
    R(21, L, 4),  R(22, L, 4),  R(18, S, 0),  R(24, B, 0),  R(25, S, 2),  R(26, S, 2),  R(27, B, 0),
    R(29, S, 0),  R(31, S, 0),  R(35, L, 8),  R(37, B, 0),  R(39, S, 0),  R(46, S, 0),  R(208, L, 4),
    R(128, L, 4), R(129, L, 4), R(144, S, 0), R(145, S, 0), R(146, S, 0), R(147, S, 0), R(148, U, 0),
    R(160, S, 0), R(161, S, 0), R(162, S, 0), R(163, S, 0), R(164, S, 0), R(176, S, 0), R(177, S, 0),
    R(178, S, 0), R(179, S, 0), R(174, S, 0), R(180, S, 0), R(181, S, 0),
    K(QL_EXIF_END),
};
static_assert(std::size(kMakerNoteRows) == kMakerNoteRowCount && kMakerNoteRowCount == 48);
static_assert(kMakerNoteRows[kTag16].tag == 16 && kMakerNoteRows[kTag208].tag == 208);
static_assert(kMakerNoteRows[kTag148].tag == 148 && kMakerNoteRows[kTag181].tag == 181);

constexpr qlExifPropRequest kTiffBlobRows[] = {K(QL_EXIF_LOCATE, 34675), K(QL_EXIF_LOCATE, 33723), K(QL_EXIF_END)};

}  // namespace

const qlExifPropRequest* exifReadTemplate()
{
    return kExifRows;
}

const qlExifPropRequest* makerNoteReadTemplate()
{
    return kMakerNoteRows;
}

const qlExifPropRequest* tiffBlobTemplate()
{
    return kTiffBlobRows;
}

// Sums the capacities first and sizes the storage once, because growing it later would invalidate
// pointers already handed to the requests. Rows then take consecutive pieces: capacities 2, 2 and
// 4 start at 0, 2 and 4.
RequestTable::RequestTable(const qlExifPropRequest* rows, uint16_t count)
    : requests_(rows, rows + count), blocks_(count, nullptr)
{
    size_t total = 0;
    for (const qlExifPropRequest& r : requests_)
        total += r.capacity;
    storage_.assign(total, 0);
    size_t at = 0;
    for (uint16_t i = 0; i < count; ++i) {
        qlExifPropRequest& r = requests_[i];
        // Control and locate rows get no buffer and keep their null data.
        if (r.kind != QL_EXIF_READ)
            continue;
        if (r.capacity) {
            r.data = storage_.data() + at;
            at += r.capacity;
        } else {
            // The block's address will be written into this slot, which the destructor later
            // frees.
            r.data = &blocks_[i];
        }
    }
}

RequestTable::~RequestTable()
{
    for (void* block : blocks_)
        qlFreeMem(block);
}

// For a row with capacity 0, data still points at the slot and not at the value, so the block is
// tried first. Locate rows give null, since they have no buffer here.
const uint8_t* RequestTable::bytes(uint16_t i) const
{
    if (!found(i) || requests_[i].kind != QL_EXIF_READ)
        return nullptr;
    return blocks_[i] ? static_cast<const uint8_t*>(blocks_[i]) : static_cast<const uint8_t*>(requests_[i].data);
}

// Copies with memcpy because the pieces are not aligned: a 21-byte text row can leave the next one
// at an odd address. A value that is too short reads as 0.
uint16_t RequestTable::u16(uint16_t i) const
{
    uint16_t v = 0;
    if (length(i) >= 2)
        std::memcpy(&v, bytes(i), 2);
    return v;
}

uint32_t RequestTable::u32(uint16_t i) const
{
    uint32_t v = 0;
    if (length(i) >= 4)
        std::memcpy(&v, bytes(i), 4);
    return v;
}

// Returns the k-th 32-bit word, so rational j has its numerator at 2j and its denominator at 2j +
// 1. In a 16-byte value the last valid k is 3; beyond that the result is 0.
uint32_t RequestTable::term(uint16_t i, uint32_t k) const
{
    uint32_t v = 0;
    if (length(i) >= 4 * (k + 1))
        std::memcpy(&v, bytes(i) + 4 * k, 4);
    return v;
}

// The text may lack a terminating NUL, for example when it fills its buffer, so use it together
// with textLength.
const char* RequestTable::text(uint16_t i) const
{
    return found(i) ? reinterpret_cast<const char*>(bytes(i)) : nullptr;
}

uint32_t RequestTable::textLength(uint16_t i) const
{
    const char* t = text(i);
    if (!t)
        return 0;
    const uint32_t n = length(i);
    uint32_t k = 0;
    while (k < n && t[k] != '\0')
        ++k;
    return k;
}

// Turns back into a number what locateEntry stored in data; 0 means the row was not found.
uint32_t RequestTable::located(uint16_t i) const
{
    return found(i) ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(requests_[i].data)) : 0;
}

}  // namespace qlexif
