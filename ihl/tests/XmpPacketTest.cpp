// The rating packet the library writes and its in-place change.
#include <gtest/gtest.h>

#include <string>

#include "ihlXmpPacket.h"

namespace {

std::string asText(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The layout as the XMP standard's wrapper spells it, written out independently of the library.
const std::string kHeader =
    "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
    "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"><xmp:Rating>";
const std::string kClosing = "</xmp:Rating></rdf:Description></rdf:RDF></x:xmpmeta>";
const std::string kTrailer = "<?xpacket end='w'?>";

// The newline test counts from one, so newlines land at zero-based indexes 100, 201 and 302.
std::string padding(size_t count)
{
    std::string p;
    for (size_t i = 0; i < count; ++i)
        p += (i + 1) % 101 == 0 ? '\n' : ' ';
    return p;
}

}  // namespace

TEST(XmpPacket, ThePacketIsByteExact)
{
    // With a one-digit rating the fixed parts take 237 + 1 + 53 + 19 = 310 bytes, which leaves
    // 2250 bytes of padding in a packet of 2560.
    ASSERT_EQ(kHeader.size(), 237u);
    ASSERT_EQ(kClosing.size(), 53u);
    const std::vector<uint8_t> packet = ihl::RatingPacket(3.0, 2560);
    ASSERT_EQ(packet.size(), 2560u);
    EXPECT_EQ(asText(packet), kHeader + "3" + kClosing + padding(2250) + kTrailer);
    const std::string text = asText(packet);
    // Checks the newline positions directly as well, because a mistake in padding() could
    // otherwise hide the same mistake in the library.
    for (size_t at : {100u, 201u, 302u})
        EXPECT_EQ(text[237 + 1 + 53 + at], '\n') << at;
    EXPECT_EQ(text[237 + 1 + 53 + 99], ' ');
}

TEST(XmpPacket, SizesThatCannotHoldTheRatingAreRefused)
{
    uint8_t buffer[400];
    // 310 bytes is the exact fit with no padding at all. One byte less fails, and so does "-3" at
    // 310, because its sign needs a 311th byte.
    EXPECT_EQ(ihl::WriteRatingPacket(3.0, 310, buffer), 0) << "309 fixed bytes and one digit";
    EXPECT_EQ(ihl::WriteRatingPacket(3.0, 309, buffer), 96);
    EXPECT_EQ(ihl::WriteRatingPacket(-3.0, 310, buffer), 96);
    EXPECT_EQ(ihl::WriteRatingPacket(3.0, 400, nullptr), 98);
}

TEST(XmpPacket, RatingsRoundHalfAwayFromZero)
{
    // The row for -0.4 also fixes that a negative value rounding to zero is written without a
    // minus sign.
    const struct {
        double rating;
        const char* text;
    } cases[] = {{-0.4, "0"}, {2.5, "3"}, {-2.5, "-3"}, {4.0, "4"}, {4.49, "4"}};
    for (const auto& c : cases)
        EXPECT_EQ(ihl::RatingText(c.rating), c.text) << c.rating;
}

TEST(XmpPacket, ChangingTheRatingKeepsTheSizeThroughThePadding)
{
    std::vector<uint8_t> packet = ihl::RatingPacket(5.0, 2560);
    ASSERT_EQ(ihl::ReplacePacketRating(packet.data(), 2560, 10.0), 0);
    EXPECT_EQ(asText(packet), kHeader + "10" + kClosing + padding(2249) + kTrailer) << "one padding byte less";

    // Going back to one digit frees a byte, so the padding grows to 2250. The comparison below
    // covers its first 2249 bytes; the last one sits at index 2540, just before the trailer at
    // 2541.
    ASSERT_EQ(ihl::ReplacePacketRating(packet.data(), 2560, 5.0), 0);
    const std::string text = asText(packet);
    EXPECT_EQ(text.substr(0, 238 + 53), kHeader + "5" + kClosing);
    EXPECT_EQ(text.substr(238 + 53, 2249), padding(2249)) << "the padding rule starts again after the text";
    EXPECT_EQ(text.size(), 2560u);
    EXPECT_EQ(text.substr(text.size() - 19), kTrailer);
}

TEST(XmpPacket, OnlyTheLibrarysOwnPacketsAreEditedInPlace)
{
    std::vector<uint8_t> packet = ihl::RatingPacket(5.0, 400);
    // Index 20 is the quote that closes the begin attribute, right after the three byte order mark
    // bytes at 17 to 19. One changed byte in the fixed header is enough for a refusal.
    packet[20] = 'X';
    EXPECT_EQ(ihl::ReplacePacketRating(packet.data(), 400, 1.0), 7);

    // At 310 bytes the packet has no padding. "10" would need one byte more, while "7" has the
    // length of "5" and still fits.
    std::vector<uint8_t> tight = ihl::RatingPacket(5.0, 310);
    EXPECT_EQ(ihl::ReplacePacketRating(tight.data(), 310, 10.0), 7) << "no padding to absorb a longer text";
    EXPECT_EQ(ihl::ReplacePacketRating(tight.data(), 310, 7.0), 0);
}
