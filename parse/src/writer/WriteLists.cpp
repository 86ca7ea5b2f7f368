/*
 * Holds the constant request tables the property writer starts from and copies them into arrays
 * the caller owns. Each table is a flat walk through nested directories: entries that open or
 * close a level sit among the value entries, so order carries the structure. The enums in the
 * header name Exif and heap entries by position, and the static_asserts tie the tables to those
 * enums at compile time. A separate table links maker-note tags to heap records.
 */
#include "writer/WriteLists.h"

#include <cstring>
#include <iterator>

#include "tiff/TiffAccess.h"

namespace qlwrite {

namespace {

using namespace qltiff;

constexpr qlExifPropRequest R(uint16_t tag, uint16_t type)
{
    return qlExifPropRequest{QL_EXIF_READ, tag, type, 0, nullptr, 0, 0};
}
constexpr qlExifPropRequest K(uint16_t kind, uint16_t tag = 0)
{
    return qlExifPropRequest{kind, tag, 0, 0, nullptr, 0, 0};
}
constexpr uint16_t S = kShort, L = kLong, Ra = kRational, SR = kSRational, A = kAscii, U = kUndefined, B = kByte;

// Image sizes appear twice, as S and as L, because an entry matches only one stored type; 256 is
// at positions 6 and 8. The two leave entries in a row close the 40965 directory and then the Exif
// one. 282 and 283 come again after the next-IFD step, where they mean the second IFD's
// resolution.
constexpr qlExifPropRequest kExifList[] = {
    R(271, A), R(272, A), R(274, S), R(282, Ra), R(283, Ra), R(306, A), R(256, S), R(257, S), R(256, L), R(257, L),
    R(318, Ra), R(319, Ra), R(529, Ra), K(QL_EXIF_ENTER_SUB_IFD, kTagExifIfd),
    R(33434, Ra), R(33437, Ra), R(34855, S), R(36867, A), R(36868, A), R(37377, SR), R(37378, Ra), R(37380, SR),
    R(37385, S), R(37510, U), R(40962, S), R(40963, S), R(40962, L), R(40963, L), R(37386, Ra), R(41486, Ra),
    R(41487, Ra), R(41488, S), R(37122, Ra), R(41728, U), R(36864, A), R(41985, S), R(41986, S), R(41987, S),
    R(41988, Ra), R(41990, S), R(40961, S), R(42240, Ra), K(QL_EXIF_LOCATE, 37500),
    K(QL_EXIF_ENTER_SUB_IFD, 40965), R(4097, S), R(4098, S), K(QL_EXIF_LEAVE_SUB_IFD), K(QL_EXIF_LEAVE_SUB_IFD),
    K(QL_EXIF_NEXT_IFD), R(282, Ra), R(283, Ra), K(QL_EXIF_END),
};
// A new entry has to go into ExifEntry and this list at the same position. The asserts sample
// positions, so swapping two entries they do not name still compiles.
static_assert(std::size(kExifList) == kExifEntryCount);
static_assert(kExifList[kEnterExif].tag == kTagExifIfd && kExifList[kMakerNote].tag == 37500);
static_assert(kExifList[kUserComment].tag == 37510 && kExifList[kExifVersion].tag == 36864);
static_assert(kExifList[kGamma].tag == 42240 && kExifList[kRelatedHeight].tag == 4098);
static_assert(kExifList[kNextIfd].kind == QL_EXIF_NEXT_IFD && kExifList[kYResolution1].tag == 283);

// The types are those the maker's notes store.
constexpr qlExifPropRequest kMakerNoteList[] = {
    R(1, S),   R(2, S),   R(3, S),   R(4, S),   R(5, S),   R(6, A),   R(7, A),   R(8, L),   R(9, A),   R(12, L),
    R(15, S),  R(17, S),  R(16, L),  R(18, S),  R(19, S),  R(21, L),  R(22, L),  R(24, B),  R(26, S),  R(27, B),
    R(29, S),  R(31, S),  R(35, L),  R(37, B),  R(39, S),  R(46, S),  R(208, L), R(128, L), R(129, L), R(144, S),
    R(145, S), R(146, S), R(147, S), R(148, U), R(160, S), R(161, S), R(162, S), R(163, S), R(164, S), R(176, S),
    R(177, S), R(178, S), R(179, S), R(174, S), R(180, S), R(181, S), K(QL_EXIF_END),
};
static_assert(std::size(kMakerNoteList) == kMakerNoteListLength);

constexpr qlHeapRequest H(uint16_t type)
{
    return qlHeapRequest{type, 1, nullptr, 0};
}

// H(0) closes the innermost open sub-heap, so the two in a row after 0x1812 close 0x3004 and then
// 0x2807, and the last one ends the root. A type alone does not identify an entry: 0x0805 stands
// in the root and again inside 0x2804.
constexpr qlHeapRequest kHeapList[] = {
    H(0x1803), H(0x1810), H(0x100a), H(0x1804), H(0x1817), H(0x180e), H(0x1026), H(0x0805),
    H(0x3002), H(0x1805), H(0x1813), H(0x1818), H(0x1807), H(0x1014), H(0x1010), H(0),
    H(0x2804), H(0x0805), H(0x0815), H(0),
    H(0x2807), H(0x0810), H(0x080a), H(0x3004), H(0x180b), H(0x080b), H(0x1812), H(0), H(0),
    H(0x300b), H(0x1029), H(0x1027), H(0x1028), H(0x102a), H(0x102d), H(0x1033), H(0x1834), H(0x1038), H(0x1039),
    H(0x183b), H(0x183e), H(0x003f), H(0x1881), H(0x1882), H(0x1081), H(0x1082), H(0x1083), H(0x1084), H(0x0085),
    H(0x1086), H(0x1087), H(0x1088), H(0x1089), H(0x108a), H(0x108b), H(0x108c), H(0x108d), H(0x108e), H(0x10ae),
    H(0x10b4), H(0x10b5), H(0),
    H(0),
};
static_assert(std::size(kHeapList) == kHeapEntryCount);
static_assert(kHeapList[kHImageType].type == 0x0805 && kHeapList[kH1812].type == 0x1812);
static_assert(kHeapList[kH102d].type == 0x102d && kHeapList[kH10b5].type == 0x10b5);
static_assert(kHeapList[kHEnd300b].type == 0 && kHeapList[kH0085].type == 0x0085);

struct MakerRecord {
    uint16_t makerTag;
    uint16_t record;
};

// The pairs follow no single formula, so they are listed: 174 goes to 0x10ae but 176 to 0x108b.
// Each record named here also has an entry in kHeapList.
constexpr MakerRecord kMakerRecords[] = {
    {1, 0x102d},   {2, 0x1029},   {3, 0x1028},   {4, 0x102a},   {5, 0x1027},   {12, 0x180b},  {15, 0x1033},
    {16, 0x1834},  {18, 0x1038},  {19, 0x1039},  {21, 0x183b},  {22, 0x183e},  {27, 0x003f},  {144, 0x1081},
    {145, 0x1082}, {146, 0x1083}, {147, 0x1084}, {148, 0x0085}, {160, 0x1086}, {161, 0x1087}, {162, 0x1088},
    {163, 0x1089}, {164, 0x108a}, {176, 0x108b}, {177, 0x108c}, {178, 0x108d}, {179, 0x108e}, {174, 0x10ae},
    {180, 0x10b4}, {181, 0x10b5},
};

}  // namespace

void exifWriteList(qlExifPropRequest (&list)[kExifEntryCount])
{
    // The parameter is a reference to an array, so sizeof gives the whole table; with a plain
    // pointer it would give the pointer's size.
    std::memcpy(list, kExifList, sizeof list);
}

void makerNoteWriteList(qlExifPropRequest (&list)[kMakerNoteListLength])
{
    std::memcpy(list, kMakerNoteList, sizeof list);
}

void heapWriteList(qlHeapRequest (&list)[kHeapEntryCount])
{
    std::memcpy(list, kHeapList, sizeof list);
}

uint16_t heapRecordOfMakerTag(uint16_t tag)
{
    for (const MakerRecord& m : kMakerRecords)
        if (m.makerTag == tag)
            return m.record;
    // No row holds record 0, so 0 can only mean that the tag has no counterpart, as for tag 6.
    return 0;
}

}  // namespace qlwrite
