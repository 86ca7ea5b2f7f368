// IIM datasets of a photograph: the copy into a record stream, values written over datasets in
// place, and the preserve container with its bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "JpegWriter.h"
#include "iim/IimRecords.h"
#include "qlParse.h"
#include "support/ExifFiles.h"

using namespace qltest;

namespace {

// Lays out one IIM dataset in its ordinary form: 0x1C, record number, dataset number, a two-byte
// big-endian length, then the value. A length of 0x8000 or more would set the bit that marks the
// extended form, so this helper suits short values; the longest one passed here is 200 bytes.
Bytes dataset(uint8_t record, uint8_t number, const Bytes& data)
{
    Bytes b{0x1C, record, number, static_cast<uint8_t>(data.size() >> 8), static_cast<uint8_t>(data.size())};
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// A dataset whose length takes four bytes of its own.
Bytes extendedDataset(uint8_t record, uint8_t number, const Bytes& data)
{
    // The length field itself is 0x80 0x04: the top bit marks the extended form and the 4 says how
    // many length bytes follow. For "long form" those four bytes are 0, 0, 0, 9.
    const auto n = static_cast<uint32_t>(data.size());
    Bytes b{0x1C, record, number, 0x80, 0x04, uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// Builds one entry of the record stream that the library reads and writes: two number bytes, a
// four-byte length, the value. The length is copied in host order, so on a little-endian machine
// (2, 25, "abc") gives 2, 25, 3, 0, 0, 0, 'a', 'b', 'c'.
Bytes record(uint8_t r, uint8_t n, const Bytes& data)
{
    Bytes b{r, n, 0, 0, 0, 0};
    const auto L = static_cast<uint32_t>(data.size());
    std::memcpy(b.data() + 2, &L, 4);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// The length comes from strlen, so a value containing a zero byte has to be written as a Bytes
// list instead.
Bytes text(const char* s)
{
    return Bytes(s, s + std::strlen(s));
}

// The IIM bytes as the LONG values of tag 33723 in a little-endian TIFF.
std::vector<uint32_t> iimLongs(Bytes iim)
{
    // LONG values need a multiple of four bytes, so the tail is filled with zeros: 10 bytes become
    // 12. A parser therefore may meet up to three zero bytes after the last dataset. The sample
    // block is 304 bytes, exactly 76 words, and gets none.
    iim.resize((iim.size() + 3) / 4 * 4, 0);
    std::vector<uint32_t> words(iim.size() / 4);
    std::memcpy(words.data(), iim.data(), iim.size());
    return words;
}

// The same directory serves as a bare TIFF and as the Exif block of a JPEG, so both file kinds
// carry identical IIM bytes in tag 33723.
TiffIfd ifd0With(const Bytes& iim)
{
    TiffIfd exif;
    exif.shorts(40962, {640}).shorts(40963, {480});
    TiffIfd ifd0;
    ifd0.ascii(271, "ORVAN").ascii(272, "Orvan Lumo 310").subIfd(34665, exif).longs(33723, iimLongs(iim));
    return ifd0;
}

// An Exif JPEG after an XMP segment, so the Exif block is not the first APP1.
Bytes jpegWith(const Bytes& iim)
{
    JpegWriter j;
    j.soi().xmp("<x:xmpmeta/>").exif(exifBlock(ifd0With(iim))).frame(640, 480).scan().eoi();
    return j.bytes();
}

const Bytes kCaption(200, 'c');

// The order of these ten datasets matters. The three 2:25 values are spread between others to show
// that repeats keep their file order, and the extended 2:120 stands before the ordinary one, which
// the replace test depends on.
Bytes sampleBlock()
{
    Bytes b;
    for (const Bytes& d : {dataset(1, 0, {0, 4}), dataset(1, 90, text("\x1b%G")), dataset(2, 0, {0, 4}),
                           dataset(2, 5, text("Old title!")), dataset(2, 25, text("alpha")),
                           extendedDataset(2, 120, text("long form")), dataset(2, 25, text("beta")),
                           dataset(2, 200, text("not copied")), dataset(2, 25, text("gamma")),
                           dataset(2, 120, kCaption)})
        b.insert(b.end(), d.begin(), d.end());
    return b;
}

// Splits a record stream into ((record, number), value) pairs, the inverse of record(). The loop
// ends once fewer than the six header bytes remain, so tests that care about a stray tail also
// compare the total size.
std::vector<std::pair<std::pair<int, int>, Bytes>> recordsOf(const Bytes& stream)
{
    std::vector<std::pair<std::pair<int, int>, Bytes>> out;
    for (size_t at = 0; at + 6 <= stream.size();) {
        uint32_t L;
        // The length sits at an offset that need not be aligned, so it is copied out and not read
        // through a cast pointer.
        std::memcpy(&L, stream.data() + at + 2, 4);
        EXPECT_LE(at + 6 + L, stream.size());
        out.push_back({{stream[at], stream[at + 1]}, Bytes(stream.begin() + at + 6, stream.begin() + at + 6 + L)});
        at += 6 + L;
    }
    return out;
}

}  // namespace

TEST(IimInfo, SelectedDatasetsAreCopiedInFileOrder)
{
    for (const Bytes& fileBytes : {jpegWith(sampleBlock()), buildTiff(ifd0With(sampleBlock()))}) {
        MemoryFile file(fileBytes);
        MemoryFile out;
        ASSERT_EQ(QLParseGetIIMInfo(file.stream(), out.stream()), 0);
        const auto records = recordsOf(out.data());
        // Five of the ten datasets come through. Record 1, dataset 2:0, dataset 2:200 and the
        // extended 2:120 are left out.
        ASSERT_EQ(records.size(), 5u);
        EXPECT_EQ(records[0], std::make_pair(std::make_pair(2, 5), text("Old title!")));
        EXPECT_EQ(records[1], std::make_pair(std::make_pair(2, 25), text("alpha")));
        EXPECT_EQ(records[2], std::make_pair(std::make_pair(2, 25), text("beta")));
        EXPECT_EQ(records[3], std::make_pair(std::make_pair(2, 25), text("gamma")));
        EXPECT_EQ(records[4].first, std::make_pair(2, 120));
        EXPECT_EQ(records[4].second, kCaption);
        // Title 16, keywords 11 + 10 + 11 = 32, caption 206: 254 bytes in total, with nothing
        // between or after the records.
        EXPECT_EQ(out.data().size(), 6 + 10 + 3 * 6 + 5 + 4 + 5 + 206u) << "the caption is a record of 206 bytes";
        EXPECT_EQ(file.opens, file.closes);
        EXPECT_EQ(out.closes, 1);
    }
}

TEST(IimInfo, FilesWithoutABlockOrWithBrokenLengths)
{
    struct Case {
        const char* name;
        Bytes file;
        int32_t status;
    };
    // This file has an Exif block without tag 33723 and keeps its IIM bytes in APP13. The expected
    // status shows that the copy does not fall back to that segment.
    JpegWriter app13Only;
    TiffIfd plain;
    plain.ascii(271, "ORVAN").subIfd(34665, TiffIfd().shorts(40962, {8}));
    app13Only.soi().exif(exifBlock(plain)).iim(sampleBlock()).frame(640, 480).scan().eoi();
    Bytes overlong = dataset(2, 120, text("short"));
    overlong[4] = 0xF0;  // claims 240 bytes
    Bytes extendedOverlong = extendedDataset(2, 120, text("x"));
    // Index 5 is the highest of the four length bytes, so the claimed length becomes 0x7F000001,
    // which is still positive as a signed 32-bit number.
    extendedOverlong[5] = 0x7F;
    const Case cases[] = {
        {"only an APP13 segment", app13Only.bytes(), 0x04000050},
        {"a length past the file", jpegWith(overlong), 0x0400002D},
        {"an extended length past the file", buildTiff(ifd0With(extendedOverlong)), 0x0400002D},
        {"not a camera file", Bytes(64, 'z'), 0x04000002},
    };
    for (const Case& c : cases) {
        MemoryFile file(c.file);
        MemoryFile out;
        EXPECT_EQ(QLParseGetIIMInfo(file.stream(), out.stream()), c.status) << c.name;
        // The counts are compared with each other and not with 1, because a call may fail before
        // it opens one of the streams.
        EXPECT_EQ(file.opens, file.closes) << c.name;
        EXPECT_EQ(out.opens, out.closes) << c.name;
    }
    MemoryFile file(jpegWith(sampleBlock()));
    file.withoutSeek();
    MemoryFile out;
    EXPECT_EQ(QLParseGetIIMInfo(file.stream(), out.stream()), 0x04000060);
}

TEST(IimReplace, ValuesAreWrittenOverExistingDatasetsOnly)
{
    const Bytes original = jpegWith(sampleBlock());
    MemoryFile file(original);
    const Bytes title = record(2, 5, text("New!"));
    // 300 bytes is longer than either 2:120 dataset in the file, so a write that ignored the
    // dataset's length would spill into the bytes behind it.
    const Bytes caption = record(2, 120, Bytes(300, 'n'));
    // The sample block has no 2:101, so this record must be passed over without an error and
    // without stopping the caption that follows it.
    const Bytes absent = record(2, 101, text("Nowhere"));
    // The list is an array of pointers ended by a null pointer. Its entries point into the Bytes
    // above, which must stay alive and unresized during the call.
    qlIimRecord* list[] = {reinterpret_cast<qlIimRecord*>(const_cast<uint8_t*>(title.data())),
                           reinterpret_cast<qlIimRecord*>(const_cast<uint8_t*>(absent.data())),
                           reinterpret_cast<qlIimRecord*>(const_cast<uint8_t*>(caption.data())), nullptr};
    ASSERT_EQ(QLParseReplaceIIMInfo(file.stream(), list), 0);
    ASSERT_EQ(file.data().size(), original.size()) << "nothing is added or moved";
    EXPECT_EQ(file.lastOpenMode, 2);

    MemoryFile reread(file.data());
    MemoryFile out;
    ASSERT_EQ(QLParseGetIIMInfo(reread.stream(), out.stream()), 0);
    const Bytes& bytes = file.data();
    // The sample block stores 0, 4 in dataset 2:0 and the caller's list does not mention it, so
    // finding 0, 1 here means that the call supplied that value itself.
    const Bytes version = dataset(2, 0, {0, 1});
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), version.begin(), version.end()), bytes.end())
        << "the built-in version records are written too";
    const auto records = recordsOf(out.data());
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].second, Bytes({'N', 'e', 'w', '!', 0, 0, 0, 0, 0, 0}))
        << "a 10-byte dataset keeps its length: the new bytes, then zeros";
    // The replace does not go on to the second 2:120 after meeting the extended one, so the
    // 200-byte caption also keeps its old text.
    EXPECT_EQ(records[4].second, kCaption) << "the first caption is an extended dataset, which is left alone";
    // Every byte outside the datasets' values is as it was.
    size_t changed = 0;
    for (size_t i = 0; i < original.size(); ++i)
        changed += original[i] != bytes[i];
    // One byte in each of the two-byte version datasets 1:0 and 2:0, plus all ten of the title:
    // "Old title!" differs from "New!" and six zeros at every position.
    EXPECT_EQ(changed, 1u + 1 + 10);

    // A longer value is cut to the dataset's length.
    MemoryFile keywords(original);
    const Bytes longKeyword = record(2, 25, text("ALPHABET SOUP"));
    qlIimRecord* one[] = {reinterpret_cast<qlIimRecord*>(const_cast<uint8_t*>(longKeyword.data())), nullptr};
    ASSERT_EQ(QLParseReplaceIIMInfo(keywords.stream(), one), 0);
    MemoryFile again(keywords.data());
    MemoryFile copied;
    ASSERT_EQ(QLParseGetIIMInfo(again.stream(), copied.stream()), 0);
    // Index 1 is the first 2:25 record. Its dataset holds five bytes, so the 13 characters of the
    // new value end after "ALPHA".
    EXPECT_EQ(recordsOf(copied.data())[1].second, text("ALPHA"));

    EXPECT_EQ(QLParseReplaceIIMInfo(file.stream(), nullptr), 0x04000060);
}

TEST(IimPreserve, ContainersRoundTripAndAreChecked)
{
    // The last record has an empty value and is a bare six-byte header. The stream is 11 + 206 + 6
    // = 223 bytes long.
    const Bytes stream = [] {
        Bytes s;
        for (const Bytes& r : {record(2, 25, text("alpha")), record(2, 120, kCaption), record(1, 90, {})})
            s.insert(s.end(), r.begin(), r.end());
        return s;
    }();
    MemoryFile source(stream);
    MemoryFile container;
    // The first argument says what the second one is: 1 for a record stream, 2 for a
    // null-terminated record list. The 3 tried at the end is refused.
    ASSERT_EQ(QLParseMakePreserveIIMInfo(1, source.stream(), container.stream()), 0);
    const Bytes& c = container.data();
    ASSERT_EQ(c.size(), 20 + stream.size());
    // The header is a zero-terminated identifier, the version at byte 15 and the length order flag
    // at byte 16. The cases below alter those two bytes.
    EXPECT_EQ(Bytes(c.begin(), c.begin() + 20),
              Bytes({'D', 'I', 'R', 'A', 'Z', 'U', 'R', '_', 'I', 'Z', 'U', 0, 0, 0, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(source.opens, source.closes);
    MemoryFile readBack(c);
    MemoryFile out;
    ASSERT_EQ(QLParseReadPreserveIIMInfo(readBack.stream(), out.stream()), 0);
    EXPECT_EQ(out.data(), stream);

    // A record list gives the same container.
    const Bytes a = record(2, 25, text("alpha")), b = record(2, 120, kCaption), e = record(1, 90, {});
    qlIimRecord* list[] = {reinterpret_cast<qlIimRecord*>(const_cast<uint8_t*>(a.data())),
                           reinterpret_cast<qlIimRecord*>(const_cast<uint8_t*>(b.data())),
                           reinterpret_cast<qlIimRecord*>(const_cast<uint8_t*>(e.data())), nullptr};
    MemoryFile fromList;
    ASSERT_EQ(QLParseMakePreserveIIMInfo(2, list, fromList.stream()), 0);
    EXPECT_EQ(fromList.data(), c);

    // Big-endian lengths (flag 1) read as well.
    Bytes big = Bytes(c.begin(), c.begin() + 20);
    big[16] = 1;
    for (const Bytes& r : {Bytes{2, 25, 0, 0, 0, 3, 'a', 'b', 'c'}})
        big.insert(big.end(), r.begin(), r.end());
    MemoryFile bigFile(big);
    MemoryFile bigOut;
    ASSERT_EQ(QLParseReadPreserveIIMInfo(bigFile.stream(), bigOut.stream()), 0);
    // The expected record has its length in the order used by record(), so the reader converts
    // big-endian lengths and does not just copy the bytes.
    EXPECT_EQ(bigOut.data(), record(2, 25, text("abc")));

    struct Bad {
        const char* name;
        Bytes container;
    };
    Bytes flag2 = c;
    flag2[16] = 2;
    Bytes version2 = c;
    version2[15] = 2;
    Bytes overlong = c;
    // Byte 22 is the low byte of the first length, so 5 becomes 255. The value starts at byte 26
    // of 243, which leaves 217 bytes.
    overlong[20 + 2] = 0xFF;  // the first record claims far more bytes than the container holds
    // 23 bytes are the header and half of a six-byte record header.
    Bytes cutHeader = Bytes(c.begin(), c.begin() + 23);
    const Bad bad[] = {{"order flag 2", flag2},
                       {"version 2", version2},
                       {"a record past the end", overlong},
                       {"a record header cut short", cutHeader},
                       {"only a header", Bytes(c.begin(), c.begin() + 20)}};
    for (const Bad& x : bad) {
        MemoryFile f(x.container);
        MemoryFile o;
        EXPECT_EQ(QLParseReadPreserveIIMInfo(f.stream(), o.stream()), 0x0400002D) << x.name;
        EXPECT_EQ(f.opens, f.closes) << x.name;
        EXPECT_EQ(o.opens, o.closes) << x.name;
    }

    MemoryFile empty;
    MemoryFile o;
    // An empty source is refused when the container is made, matching the refusal of a container
    // that is only a header when it is read.
    EXPECT_EQ(QLParseMakePreserveIIMInfo(1, empty.stream(), o.stream()), 0x0400002D);
    EXPECT_EQ(QLParseMakePreserveIIMInfo(3, list, o.stream()), 0x04000060);
    EXPECT_EQ(QLParseMakePreserveIIMInfo(2, nullptr, o.stream()), 0x04000060);
}
