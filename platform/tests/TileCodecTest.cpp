// Every tile codec the movie offers gives a tile back within its loss.
#include "ImageTestSupport.h"

#include "movie/TileCodec.h"

using namespace imagetest;
using namespace platform;

TEST(MovieCodecs, EveryOfferedCodecGivesTheTileBack)
{
    RgbImage tile = Panorama(96, 40);
    struct Case {
        const char* type;
        // Zero demands an exact match, as EXPECT_LE then accepts no difference at all; "cvid" may
        // be off by 12 on average.
        double tolerance;  // mean difference per sample
    } cases[] = {{"cvid", 12}, {"jpeg", 15}, {"rle ", 0}, {"rpza", 10}, {"smc ", 20}, {"png ", 0}, {"raw ", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const TileCodec* codec = FindTileCodec(c.type);
        // A failed ASSERT leaves the whole test, so the codecs later in the table are not tried.
        ASSERT_NE(codec, nullptr);
        ASSERT_TRUE(codec->available());
        std::vector<uint8_t> data;
        ImageStatus encoded = codec->encode(tile, kCodecHighQuality, false, data);
        ASSERT_TRUE(encoded.ok()) << encoded.reason;
        RgbImage back;
        ImageStatus decoded = codec->decode(data, tile.width, tile.height, back);
        ASSERT_TRUE(decoded.ok()) << decoded.reason;
        // The sizes must agree before the samples of the two images are compared.
        ASSERT_EQ(back.width, tile.width);
        ASSERT_EQ(back.height, tile.height);
        EXPECT_LE(MeanDifference(back, tile), c.tolerance);
    }
    // An unknown type is answered with null, not with a fallback codec.
    EXPECT_EQ(FindTileCodec("xxxx"), nullptr);
}
