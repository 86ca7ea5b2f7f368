// The XMP rating, read, changed in place and added, through the installed XMP component.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "ComponentFixture.h"

namespace {

using ihltest::Bytes;
using ihltest::Component;
using ihltest::RatingRecord;

using AppendFn = int32_t (*)(uintptr_t, double, qllStream*, uint16_t*, uint32_t, uint16_t*);


class XmpRating : public Component {
protected:
    // Reads the rating through the library. A failed read gives NaN, which equals no number, so a
    // comparison with an expected rating fails even if the caller ignores the status.
    float readRating(uintptr_t image, int32_t* status = nullptr)
    {
        const ihltest::Property p = ihltest::ReadProperty(*ihl, image, IHL_PROP_XMP_RATING, 16);
        if (status != nullptr)
            *status = p.status;
        float rating = NAN;
        // The record is two bytes of id, four of length and then the rating at byte 6, so ten
        // bytes are needed. Being packed, the float may be unaligned and is copied out.
        if (p.status == 0 && p.bytes.size() >= 10)
            std::memcpy(&rating, &p.bytes[6], 4);
        return rating;
    }
    // Passes one property, the rating. The record is a local, so it lives just as long as the
    // call.
    int32_t modify(uintptr_t image, float rating)
    {
        RatingRecord record;
        record.rating = rating;
        return ihl->ModifyProperty(image, 1, record.property());
    }
    // A JPEG that went through IHL_AppendXMPRating, kept as a file.
    std::string appendedFile(double rating)
    {
        answerAs(IHL_KIND_CAMERA_JPEG);
        const uintptr_t image = openBytes(ihltest::ratedJpeg(""));
        qllStream* out = newStream();
        // Neither flag starts at a value the call should give, so both 1 and 0 have to be written
        // by the library.
        uint16_t written = 9, second = 9;
        EXPECT_EQ(fn<AppendFn>("IHL_AppendXMPRating")(image, rating, out, &written, 0, &second), 0);
        EXPECT_EQ(written, 1);
        EXPECT_EQ(second, 0);
        return ihltest::WriteTempFile(streams.back()->Bytes(), ".jpg");
    }
};

TEST_F(XmpRating, TheRatingIsReadAsAttributeOrElement)
{
    answerAs(IHL_KIND_JPEG);
    uint32_t size = 0;
    const uintptr_t attribute = openBytes(ihltest::ratedJpeg(ihltest::foreignPacket("2")));
    // With no buffer the call only reports the size that the record needs.
    ASSERT_EQ(ihl->GetProperty(attribute, IHL_PROP_XMP_RATING, &size, nullptr), 0);
    EXPECT_EQ(size, 10u);
    const ihltest::Property p = ihltest::ReadProperty(*ihl, attribute, IHL_PROP_XMP_RATING, 16);
    ASSERT_EQ(p.status, 0);
    EXPECT_EQ(p.size, 10u);
    uint32_t lengthWord = 0;
    std::memcpy(&lengthWord, &p.bytes[2], 4);
    // The word says 8 although the whole record takes 10 bytes: the two bytes of the id are not
    // counted in it.
    EXPECT_EQ(lengthWord, 8u);
    EXPECT_EQ(readRating(attribute), 2.0f);

    // This packet is a bare fragment without wrapper or namespace declarations, and the rating is
    // still found.
    const uintptr_t element = openBytes(ihltest::ratedJpeg("<rdf:Description><xmp:Rating>5</xmp:Rating></rdf:Description>"));
    EXPECT_EQ(readRating(element), 5.0f);

    int32_t status = 0;
    readRating(openBytes(ihltest::ratedJpeg("")), &status);
    EXPECT_EQ(status, IHL_ERR_NOT_SUPPORTED) << "no packet";
    // One byte less than the ten the record needs. The image does have a rating, so the failure is
    // about the space alone.
    EXPECT_EQ(ihltest::ReadProperty(*ihl, attribute, IHL_PROP_XMP_RATING, 9).status, IHL_ERR_RECORD_TOO_SMALL);
}

TEST_F(XmpRating, AppendingAddsTheLibrarysPacketAfterTheExifBlock)
{
    const std::string path = appendedFile(3.0);
    const Bytes file = ihltest::readFile(path);
    const Bytes packet = ihltest::xmpPayload(file);
    // The library's packet has a fixed size, which leaves room to change the rating later without
    // moving the rest of the file.
    ASSERT_EQ(packet.size(), 2560u);
    const std::string text(packet.begin(), packet.end());
    EXPECT_EQ(text.substr(0, 17), "<?xpacket begin='");
    // The rating's text begins at byte 237 of the packet, directly followed by the closing tag.
    EXPECT_EQ(text.substr(237, 14), "3</xmp:Rating>");
    // The closing instruction has 19 characters and ends the packet exactly, with nothing after
    // it.
    EXPECT_EQ(text.substr(2560 - 19), "<?xpacket end='w'?>");
    EXPECT_EQ(file[2], 0xFF);
    EXPECT_EQ(file[3], 0xE1);
    EXPECT_EQ(std::string(file.begin() + 6, file.begin() + 10), "Exif") << "the Exif block stays first";
    EXPECT_EQ(ihltest::exiftoolRating(path), "3");
}

// A plain Exif JPEG and a camera JPEG alike, into growing streams of every start: empty, a step
// of its own, and the 8 MB that a save's second stream has.
TEST_F(XmpRating, AppendingWritesThePacketIntoAnyGrowingDestination)
{
    const struct {
        uint32_t size, step;
    } destinations[] = {{0, 0}, {1, 1}, {4096, 4096}, {0x800000, 0x800000}};
    for (uint8_t kind : {uint8_t(IHL_KIND_JPEG), uint8_t(IHL_KIND_CAMERA_JPEG)}) {
        for (const auto& d : destinations) {
            SCOPED_TRACE(testing::Message() << "kind " << int(kind) << ", stream " << d.size << "/" << d.step);
            answerAs(kind);
            const uintptr_t image = openBytes(ihltest::ratedJpeg(""));
            qllStream* out = nullptr;
            // Made directly and not with newStream, because the starting size and the step are
            // what this test varies. The test must then dispose of it itself.
            ASSERT_EQ(ihl->CreateBuffStream(d.size, d.step, nullptr, &out), 0);
            uint16_t written = 9;
            EXPECT_EQ(fn<AppendFn>("IHL_AppendXMPRating")(image, 2.0, out, &written, 0, nullptr), 0);
            EXPECT_EQ(written, 1);
            void* data = nullptr;
            uint32_t length = 0;
            ASSERT_EQ(fn<IHL_GetBufferStreamPtrProc>("IHL_GetBufferStreamPtr")(out, &data, &length), 0);
            const auto* bytes = static_cast<const uint8_t*>(data);
            // The pointer leads into the stream's own buffer, so the bytes are copied and examined
            // before the stream is disposed of.
            EXPECT_EQ(ihltest::xmpPayload(Bytes(bytes, bytes + length)).size(), 2560u);
            fn<IHL_DisposeQllStreamProc>("IHL_DisposeQllStream")(out);
        }
    }
}

// A client's own growing stream whose open for writing fails with a status of its own.
struct RefusingStream {
    // What open for writing answers; 0 makes this an ordinary stream in memory.
    qllStatus openStatus = 0;
    std::vector<uint8_t> bytes;
    uint32_t position = 0;

    // The callbacks are plain functions without an object, so they find theirs through the
    // record's context.
    static RefusingStream& of(void* context) { return *static_cast<RefusingStream*>(context); }
    // The record holds the address of this object, which therefore must outlive the record and
    // stay where it is.
    qllStream record()
    {
        qllStream r{};
        r.context = this;
        r.reserved2 = 2;
        r.progressMode = QLL_PROGRESS_NONE;
        // Opening goes back to the start but keeps the bytes. Only opening for writing gives the
        // scripted status; other modes succeed.
        r.open = [](void* c, uint16_t mode, qllStatus* status) {
            of(c).position = 0;
            *status = mode == QLL_OPEN_WRITE ? of(c).openStatus : 0;
        };
        r.close = [](void* c, qllStatus* status) { of(c).position = 0, *status = 0; };
        // Gives what is left when more is asked for: with 10 bytes held and the position at 8, a
        // request for 4 returns 2. At or past the end the length is 0 and the status is still
        // success.
        r.read = [](void* c, void* buffer, uint32_t* length, qllStatus* status) {
            RefusingStream& s = of(c);
            *length = s.position < s.bytes.size() ? std::min<uint32_t>(*length, s.bytes.size() - s.position) : 0;
            std::memcpy(buffer, s.bytes.data() + s.position, *length);
            s.position += *length, *status = 0;
        };
        // Writes over what is there and grows only as needed: with 10 bytes held, 4 bytes at
        // position 8 make it 12, while 4 bytes at position 2 leave it at 10.
        r.write = [](void* c, const void* buffer, uint32_t* length, qllStatus* status) {
            RefusingStream& s = of(c);
            s.bytes.resize(std::max<size_t>(s.bytes.size(), s.position + *length));
            std::memcpy(s.bytes.data() + s.position, buffer, *length);
            s.position += *length, *status = 0;
        };
        // The offset counts from the current position, the end or, for other origins, the start. A
        // result below 0 becomes 0, but one past the end is kept, and a later write fills the gap
        // with zeros.
        r.seek = [](void* c, uint16_t origin, int32_t offset, qllStatus* status) {
            RefusingStream& s = of(c);
            const int64_t from = origin == QLL_SEEK_CURRENT ? s.position : origin == QLL_SEEK_END ? s.bytes.size() : 0;
            s.position = static_cast<uint32_t>(std::max<int64_t>(0, from + offset)), *status = 0;
        };
        r.tell = [](void* c, qllStatus* status) { return *status = 0, of(c).position; };
        return r;
    }
};

// The library's own growing streams answer no status that becomes 96 (they fail with 1, 165 or
// 168); a destination of the client's that fails with its own status gives 96 for 96, 99, 100
// and 102 (its low 16 bits decide), the library's like-named status for most others, and 2 for
// the rest. Nothing is written and the written flag stays 0.
TEST_F(XmpRating, ADestinationsOwnFailureComesBackAsTheLibrarysStatus)
{
    // 0x20060 has 0x60, which is 96, in its low 16 bits and so is treated as 96. 0x06000005 comes
    // down to 5 and falls to 2. The last case opens without failure and shows that the same stream
    // otherwise receives the packet.
    const struct {
        qllStatus client;
        int32_t status;
    } cases[] = {{96, 96},  {99, 96}, {100, 96}, {102, 96}, {0x20060, 96}, {97, 97}, {98, 98},   {101, 98},
                 {80, 80},  {81, 81}, {1, 1},    {3, 3},    {4, 4},        {7, 7},   {35, 35},   {46, 46},
                 {168, 2},  {47, 2},  {0x06000005, 2}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "client status " << c.client);
        answerAs(IHL_KIND_JPEG);
        const uintptr_t image = openBytes(ihltest::ratedJpeg(""));
        RefusingStream destination;
        destination.openStatus = c.client;
        qllStream record = destination.record();
        // Neither 0 nor 1, so the flag has to be set on the failing path as well as on the good
        // one.
        uint16_t written = 9;
        EXPECT_EQ(fn<AppendFn>("IHL_AppendXMPRating")(image, 2.0, &record, &written, 0, nullptr), c.status);
        if (c.status != 0) {
            EXPECT_EQ(written, 0);
            EXPECT_TRUE(destination.bytes.empty());
        } else {
            EXPECT_EQ(written, 1);
            EXPECT_EQ(ihltest::xmpPayload(destination.bytes).size(), 2560u) << "a client's growing stream";
        }
    }
}

TEST_F(XmpRating, ChangingTheRatingInPlaceKeepsTheFileSize)
{
    const std::string path = appendedFile(5.0);
    const size_t before = ihltest::readFile(path).size();
    // Opened from the file and not from memory, so that the change is made in the file that is
    // read back below.
    const uintptr_t image = openFile(path);
    // From 5 to 10 the text grows by a character, and from 10 to 1 it shrinks again. The packet
    // has to absorb both, as the file's size is compared after each.
    ASSERT_EQ(modify(image, 10.0f), 0);
    EXPECT_EQ(ihltest::readFile(path).size(), before);
    EXPECT_EQ(ihltest::exiftoolRating(path), "10");
    ASSERT_EQ(modify(image, 1.0f), 0);
    EXPECT_EQ(ihltest::readFile(path).size(), before);
    // Read through the image that was open during both changes, so an old rating kept from before
    // would show.
    EXPECT_EQ(readRating(image), 1.0f);
    EXPECT_EQ(ihltest::exiftoolRating(path), "1");
}

TEST_F(XmpRating, AnotherProgramsPacketIsChangedThroughTheRatingEntry)
{
    answerAs(IHL_KIND_JPEG);
    // The foreign packet holds the rating as an attribute and carries 200 spaces of padding before
    // its end.
    const std::string path = ihltest::WriteTempFile(ihltest::ratedJpeg(ihltest::foreignPacket("2")), ".jpg");
    const size_t before = ihltest::readFile(path).size();
    const uintptr_t image = openFile(path);
    // "-1" is one character longer than "2", and a negative rating has to be accepted.
    ASSERT_EQ(modify(image, -1.0f), 0);
    EXPECT_EQ(ihltest::readFile(path).size(), before) << "the packet's padding takes up the longer text";
    EXPECT_EQ(ihltest::exiftoolRating(path), "-1");
}

TEST_F(XmpRating, RatingsThatAreNoNumberAndFilesWithoutPlaceAreRefused)
{
    const std::string path = appendedFile(4.0);
    // The whole content is kept, not just the size, because a wrong rating of the same length
    // would leave the size unchanged.
    const Bytes before = ihltest::readFile(path);
    const uintptr_t image = openFile(path);
    EXPECT_EQ(modify(image, std::numeric_limits<float>::quiet_NaN()), IHL_ERR_BAD_ARGUMENT);
    EXPECT_EQ(modify(image, std::numeric_limits<float>::infinity()), IHL_ERR_BAD_ARGUMENT);
    EXPECT_EQ(ihltest::readFile(path), before);
    // Passed to the three refused appends below and looked at once after the last: none of them
    // may set it.
    uint16_t written = 0;
    EXPECT_EQ(fn<AppendFn>("IHL_AppendXMPRating")(image, NAN, newStream(), &written, 0, nullptr),
              IHL_ERR_BAD_ARGUMENT);

    // appendedFile left the double answering as a camera JPEG, so the kind is set anew before each
    // further image is opened.
    answerAs(IHL_KIND_JPEG);
    EXPECT_EQ(modify(openBytes(ihltest::ratedJpeg("")), 3.0f), IHL_ERR_NOT_FOUND) << "no packet to change";
    answerAs(IHL_KIND_MOVIE);
    EXPECT_EQ(fn<AppendFn>("IHL_AppendXMPRating")(openBytes(ihltest::ratedJpeg("")), 3.0, newStream(), &written, 0,
                                                  nullptr),
              IHL_ERR_NOT_SUPPORTED);
    answerAs(IHL_KIND_TIFF);
    // A minimal little-endian TIFF: the mark, 42, the offset 8 of the first directory, and there a
    // directory with no entries. An append to this kind is answered with not found, whereas the
    // movie kind above is not supported at all.
    const Bytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0};
    EXPECT_EQ(fn<AppendFn>("IHL_AppendXMPRating")(openBytes(tiff), 3.0, newStream(), &written, 0, nullptr),
              IHL_ERR_NOT_FOUND)
        << "the component has no parts of TIFF files";
    EXPECT_EQ(written, 0);
}

}  // namespace
