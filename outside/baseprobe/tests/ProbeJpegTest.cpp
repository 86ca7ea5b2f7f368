// The JPEG structure of the XMP component: where a packet is found and put, how its rating is
// read and changed, and the Exif thumbnail.
#include <gtest/gtest.h>

#include <string>

#include "CameraFiles.h"
#include "JpegWriter.h"
#include "ProbeJpeg.h"

namespace {

using probe::Bytes;

Bytes text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// The spaces before the closing xpacket instruction are the padding that lets a rating change its
// length without changing the packet's size.
const std::string kPacket =
    "<?xpacket begin='' id='x'?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF><rdf:Description "
    "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"2\"/></rdf:RDF></x:xmpmeta>          "
    "<?xpacket end='w'?>";

// The Exif segment comes directly after SOI. The tests rely on this when they use segments[0] and
// fixed byte offsets.
Bytes exifJpeg()
{
    qltest::JpegWriter w;
    w.soi().exif(qltest::minimalExifBlock()).frame(16, 8).scan().eoi();
    return w.bytes();
}

}  // namespace

TEST(ProbeJpeg, APacketGoesAfterTheExifSegmentAndIsFoundThere)
{
    Bytes file = exifJpeg();
    auto layout = probe::WalkJpeg(file);
    ASSERT_TRUE(layout && layout->scanStart);
    EXPECT_FALSE(probe::XmpPacket(file, *layout));
    // Computed before the packet is stored, while the layout still describes the file.
    const size_t exifEnd = layout->segments[0].start + layout->segments[0].length;

    ASSERT_TRUE(probe::StorePacket(file, *layout, text(kPacket)));
    // Storing the packet inserted a segment, so the old offsets no longer hold and the file is
    // walked again.
    layout = probe::WalkJpeg(file);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->segments[1].start, exifEnd) << "the packet follows the Exif block";
    EXPECT_EQ(layout->segments[1].marker, 0xE1);
    EXPECT_EQ(probe::XmpPacket(file, *layout), text(kPacket));

    // Without Exif block, right after SOI.
    qltest::JpegWriter plain;
    plain.soi().frame(16, 8).scan().eoi();
    Bytes bare = plain.bytes();
    ASSERT_TRUE(probe::StorePacket(bare, *probe::WalkJpeg(bare), text(kPacket)));
    // SOI takes bytes 0 and 1, so a segment placed right after it has its marker at 2 and 3.
    EXPECT_EQ(bare[2], 0xFF);
    EXPECT_EQ(bare[3], 0xE1);
}

TEST(ProbeJpeg, ARatingIsReadAndChangedAsAttributeOrElementWithoutChangingTheSize)
{
    const Bytes attribute = text(kPacket);
    EXPECT_EQ(probe::RatingOf(attribute), "2");
    // "-1" is one byte longer than "2", so the padding has to give up one byte for the size to
    // stay equal.
    const auto longer = probe::WithRating(attribute, "-1");
    ASSERT_TRUE(longer);
    EXPECT_EQ(longer->size(), attribute.size());
    EXPECT_EQ(probe::RatingOf(*longer), "-1");

    const Bytes element = text("<?xpacket begin=''?><rdf:Description><xmp:Rating> 10 </xmp:Rating>"
                               "</rdf:Description>  <?xpacket end='w'?>");
    // The spaces around the number in the element are not part of the rating. Replacing "10" by
    // "3" then frees a byte that the padding must take up.
    EXPECT_EQ(probe::RatingOf(element), "10");
    const auto shorter = probe::WithRating(element, "3");
    ASSERT_TRUE(shorter);
    EXPECT_EQ(shorter->size(), element.size());
    EXPECT_EQ(probe::RatingOf(*shorter), "3");

    // There is neither a rating nor padding here, so the rating must be added to the description
    // and the size is not compared.
    const Bytes none = text("<rdf:Description rdf:about=\"\"/>");
    const auto added = probe::WithRating(none, "4");
    ASSERT_TRUE(added);
    EXPECT_EQ(probe::RatingOf(*added), "4");
}

TEST(ProbeJpeg, TheExifThumbnailIsTheSecondIfdsJpeg)
{
    const Bytes file = exifJpeg();
    const auto thumbnail = probe::ExifThumbnail(file, *probe::WalkJpeg(file));
    ASSERT_TRUE(thumbnail);
    // Asserted rather than expected, so that the indexing below cannot run outside a shorter
    // result.
    ASSERT_GE(thumbnail->size(), 4u);
    EXPECT_EQ((*thumbnail)[0], 0xFF);
    EXPECT_EQ((*thumbnail)[1], 0xD8);
}

TEST(ProbeJpeg, DamagedSegmentsAreNoLayout)
{
    // After SOI and the two marker bytes, bytes 4 and 5 hold the big-endian segment length.
    // Setting both to 0xFF makes it 65535.
    Bytes file = exifJpeg();
    file[5] = 0xFF;  // the Exif segment's length now runs past the end
    file[4] = 0xFF;
    EXPECT_FALSE(probe::WalkJpeg(file));
    EXPECT_FALSE(probe::WalkJpeg(text("not a jpeg")));
}
