// VK2 files: the header check with the IFD chain, and tag reading over the IFD tree as the
// second-generation RAW module does it.
#include <gtest/gtest.h>

#include "TiffWriter.h"
#include "exif/ExifRequests.h"
#include "qlParse.h"
#include "support/ClientStreams.h"

using namespace qltest;

namespace {

// A TIFF with IFD0 at 16 and the VK2 mark in bytes 8 to 11.
Bytes vk2File(const TiffIfd& ifd0, Endian order = Endian::Little, uint8_t minor = 0)
{
    // Placing IFD0 at 16 leaves bytes 8 to 15 free, so the mark overwrites no entry.
    Bytes file = buildTiff(ifd0, {.order = order, .ifd0Offset = 16});
    file[8] = 'V';
    file[9] = 'K';
    file[10] = 2;
    file[11] = minor;
    return file;
}

// The IFDs are filled from the last to the first, so each one is finished when next() links it.
// Tag 259 with the value 7 occurs only in IFD3, which lets a test recognise the end of the chain.
TiffIfd fourIfdChain()
{
    TiffIfd ifd3, ifd2, ifd1, ifd0;
    ifd3.shorts(259, {7});
    ifd2.shorts(259, {6}).next(ifd3);
    ifd1.shorts(256, {160}).shorts(257, {120}).next(ifd2);
    ifd0.shorts(274, {1}).next(ifd1);
    return ifd0;
}

struct BaseInfo {
    int32_t status;
    qlVK2BaseInfo info{};
    // No valid order has this value, so finding it after a failure shows that the output was not
    // written.
    uint8_t order = 0xEE;
};

// Runs the check on a stream of its own and, in each use, also verifies that the open and close
// hooks stay unused: the caller hands over a stream that is already open.
BaseInfo baseInfo(const Bytes& file, int16_t followChain)
{
    MemoryFile f(file);
    BaseInfo r{};
    r.status = qlParseGetVK2BaseInfo(f.stream(), &r.info, &r.order, followChain);
    EXPECT_EQ(f.opens + f.closes, 0) << "the module's stream is neither opened nor closed";
    return r;
}

TEST(Vk2BaseInfoTest, HeaderCases)
{
    TiffIfd small;
    small.shorts(274, {1});
    Bytes notVk = vk2File(small);
    notVk[9] = 'X';
    Bytes notTiff = vk2File(small);
    // The TIFF number 42 becomes 43, while the mark at 8 stays correct.
    notTiff[2] = 0x2B;
    Bytes cut = vk2File(small);
    // The mark at 8 to 11 is still complete, but the file ends before IFD0 at 16. This is reported
    // as 0x04000002, unlike a wrong mark, which gives 0x0400002C.
    cut.resize(12);
    const struct {
        const char* what;
        Bytes file;
        int32_t status;
        uint32_t ifd0;
        uint8_t order;
    } cases[] = {
        {"little-endian", vk2File(small), 0, 16, 0},
        {"big-endian", vk2File(small, Endian::Big), 0, 16, 1},
        {"version 2.1", vk2File(small, Endian::Little, 1), 0x0400002C, 0, 0xEE},
        {"no VK mark", notVk, 0x0400002C, 0, 0xEE},
        {"not a TIFF header", notTiff, 0x0400002C, 0, 0xEE},
        {"shorter than the header", cut, 0x04000002, 0, 0xEE},
    };
    for (const auto& c : cases) {
        const BaseInfo r = baseInfo(c.file, 0);
        EXPECT_EQ(r.status, c.status) << c.what;
        // The unary plus hands the macro a copied value instead of a reference to the field.
        EXPECT_EQ(+r.info.ifdOffset[0], c.ifd0) << c.what;
        EXPECT_EQ(r.order, c.order) << c.what;
        // Without following the chain only the first offset is stored, and the second keeps its
        // zero.
        EXPECT_EQ(+r.info.ifdOffset[1], 0u) << c.what;
    }
}

TEST(Vk2BaseInfoTest, FollowsTheChainOnlyWhenAsked)
{
    for (Endian order : {Endian::Little, Endian::Big}) {
        const Bytes file = vk2File(fourIfdChain(), order);
        const BaseInfo r = baseInfo(file, 1);
        ASSERT_EQ(r.status, 0);
        // Each IFD of the chain holds one or two entries; their offsets are increasing.
        EXPECT_GT(+r.info.ifdOffset[1], +r.info.ifdOffset[0]);
        EXPECT_GT(+r.info.ifdOffset[2], +r.info.ifdOffset[1]);
        EXPECT_GT(+r.info.ifdOffset[3], +r.info.ifdOffset[2]);
        // An IFD begins with its 2-byte entry count, and the tag of the first entry follows, hence
        // the offset plus 2 on the next line.
        EXPECT_EQ(readU16(file, r.info.ifdOffset[3], order), 1) << "IFD3 holds one entry";
        EXPECT_EQ(readU16(file, r.info.ifdOffset[3] + 2, order), 259);
    }

    // A damaged IFD0 count does not matter while the chain is not read.
    Bytes damaged = vk2File(fourIfdChain());
    // The two bytes at 16 are IFD0's count. FF 7F gives 32767 entries, about 393 thousand bytes,
    // which the file does not hold.
    damaged[16] = 0xFF;
    damaged[17] = 0x7F;
    EXPECT_EQ(baseInfo(damaged, 0).status, 0);
    const BaseInfo chained = baseInfo(damaged, 1);
    EXPECT_EQ(chained.status, 0x0400002C);
    EXPECT_EQ(+chained.info.ifdOffset[0], 16u) << "the words already stored stay";

    // A chain of two IFDs cannot give IFD3.
    TiffIfd ifd1, ifd0;
    // Following the chain demands all four IFDs. This one ends after IFD1, so the call fails
    // although each IFD in it is sound.
    ifd1.shorts(259, {6});
    ifd0.shorts(274, {1}).next(ifd1);
    EXPECT_EQ(baseInfo(vk2File(ifd0), 1).status, 0x0400002C);

    MemoryFile noRead(vk2File(ifd0));
    // A missing hook is found before the file is judged and has its own status, 0x04000060.
    noRead.stream()->read = nullptr;
    qlVK2BaseInfo info{};
    uint8_t order = 0;
    EXPECT_EQ(qlParseGetVK2BaseInfo(noRead.stream(), &info, &order, 0), 0x04000060);
}

// The request list is a walk through the tree: IFD0, down into Exif and the maker note, up twice,
// then on to IFD1. The order matters, because each read applies to the IFD the walk has reached.
TEST(Vk2PropertyTest, ReadsTheModulesKindOfListFromTheTree)
{
    TiffIfd note, exif, ifd1, ifd0;
    // Element 0 of the array under tag 224 is its own size in bytes: three SHORT values make 6.
    note.longs(16, {0x02230000}).shorts(224, {6, 1, 2});
    exif.shorts(34855, {400}).makerNote(note);
    ifd1.shorts(256, {160}).shorts(257, {120}).longs(273, {0x1234});
    ifd0.shorts(274, {6}).subIfd(34665, exif).next(ifd1);
    for (Endian order : {Endian::Little, Endian::Big}) {
        MemoryFile f(vk2File(ifd0, order));
        qlVK2BaseInfo info{};
        uint8_t byteOrder = 0;
        // The chain is not followed here, so IFD1 is reached later through the list's own step to
        // the next IFD.
        ASSERT_EQ(qlParseGetVK2BaseInfo(f.stream(), &info, &byteOrder, 0), 0);
        uint16_t orientation = 0, iso = 0, width = 0, height = 0;
        uint32_t model = 0, strip = 0;
        uint16_t array[3] = {};
        // A read names the tag, the TIFF type (3 is SHORT, 4 is LONG) and the bytes its target
        // holds, such as 6 for three SHORT values.
        qlExifPropRequest list[] = {qlExifRead(274, 3, 2),       qlExifKind(QL_EXIF_ENTER_SUB_IFD, 34665),
                                    qlExifRead(34855, 3, 2),     qlExifKind(QL_EXIF_ENTER_SUB_IFD, 37500),
                                    qlExifRead(16, 4, 4),        qlExifRead(224, 3, 6),
                                    qlExifKind(QL_EXIF_LEAVE_SUB_IFD), qlExifKind(QL_EXIF_LEAVE_SUB_IFD),
                                    qlExifKind(QL_EXIF_NEXT_IFD), qlExifRead(256, 3, 2),
                                    qlExifRead(257, 3, 2),       qlExifRead(273, 4, 4),
                                    qlExifKind(QL_EXIF_END)};
        // Targets are handed out in list order to the read requests alone. There are seven of
        // each, so a read added to the list needs its target at the same place here.
        void* targets[] = {&orientation, &iso, &model, array, &width, &height, &strip};
        int t = 0;
        for (qlExifPropRequest& r : list)
            if (r.kind == QL_EXIF_READ)
                r.data = targets[t++];
        // Offset and byte order come from the header check, since this call starts at an IFD and
        // not at the file header.
        ASSERT_EQ(qlParseVK2Property(f.stream(), info.ifdOffset[0], byteOrder, list), 0);
        EXPECT_EQ(orientation, 6);
        EXPECT_EQ(iso, 400);
        EXPECT_EQ(model, 0x02230000u);
        EXPECT_EQ(array[2], 2);
        EXPECT_EQ(width, 160);
        EXPECT_EQ(height, 120);
        EXPECT_EQ(strip, 0x1234u);
        EXPECT_EQ(f.opens + f.closes, 0);
    }
}

// A missing tell hook is refused with the library's own code, while the client's seek failure of
// 66 is returned as it is.
TEST(Vk2PropertyTest, RefusesMissingHooksAndReportsClientFailures)
{
    TiffIfd ifd0;
    ifd0.shorts(274, {6});
    uint16_t orientation = 0;
    qlExifPropRequest list[] = {qlExifRead(274, 3, 2), qlExifKind(QL_EXIF_END)};
    list[0].data = &orientation;
    MemoryFile noTell(vk2File(ifd0));
    noTell.stream()->tell = nullptr;
    EXPECT_EQ(qlParseVK2Property(noTell.stream(), 16, 0, list), 0x04000060);
    MemoryFile failing(vk2File(ifd0));
    failing.failSeek = 66;
    EXPECT_EQ(qlParseVK2Property(failing.stream(), 16, 0, list), 66);
    MemoryFile outside(vk2File(ifd0));
    // Only a failure is required, not a particular code.
    EXPECT_NE(qlParseVK2Property(outside.stream(), 100000, 0, list), 0) << "an IFD offset outside the file";
}

}  // namespace
