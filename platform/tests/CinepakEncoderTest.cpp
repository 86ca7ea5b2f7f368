// Our Cinepak coder, read back by libavcodec's decoder, which knows nothing of how we code:
// flat colours, tiles of every size around the block grid (as faithful as libavcodec's own
// coder), tiles of several strips, and the quality's trade of size for error.
#include "ImageTestSupport.h"

#include <cmath>
#include <cstring>

#include "movie/AvTileCodec.h"
#include "movie/CinepakEncoder.h"
#include "movie/TileCodec.h"

using namespace imagetest;
using namespace platform;

namespace {

RgbImage Decoded(const RgbImage& tile, uint32_t quality, size_t* bytes = nullptr)
{
    std::vector<uint8_t> data;
    ImageStatus coded = EncodeCinepakTile(tile, quality, data);
    EXPECT_TRUE(coded.ok()) << coded.reason;
    if (bytes)
        *bytes = data.size();
    RgbImage back;
    ImageStatus decoded = AvDecodeTile("cvid", data, tile.width, tile.height, back);
    EXPECT_TRUE(decoded.ok()) << decoded.reason;
    return back;
}

double Psnr(const RgbImage& a, const RgbImage& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.bgr.size(); ++i) {
        const double d = double(a.bgr[i]) - double(b.bgr[i]);
        sum += d * d;
    }
    return 10 * std::log10(255.0 * 255.0 * double(a.bgr.size()) / std::max(sum, 1.0));
}

TEST(CinepakEncoder, FlatColoursComeBackWithinTheColourSpacesRounding)
{
    // The codec's colour space keeps a sample to within a few levels: y is a seventh-weighted
    // sum and u, v halves of differences, all rounded to whole levels.
    const struct {
        uint8_t b, g, r;
    } colours[] = {{0, 0, 0}, {255, 255, 255}, {128, 128, 128}, {0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {40, 160, 220}};
    for (const auto& c : colours) {
        SCOPED_TRACE(std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b));
        RgbImage tile;
        tile.Resize(24, 16);
        for (size_t i = 0; i < tile.bgr.size(); i += 3)
            tile.bgr[i] = c.b, tile.bgr[i + 1] = c.g, tile.bgr[i + 2] = c.r;
        const RgbImage back = Decoded(tile, kCodecHighQuality);
        ASSERT_EQ(back.bgr.size(), tile.bgr.size());
        int worst = 0;
        for (size_t i = 0; i < tile.bgr.size(); ++i)
            worst = std::max(worst, std::abs(int(back.bgr[i]) - int(tile.bgr[i])));
        EXPECT_LE(worst, 4);
    }
}

TEST(CinepakEncoder, TilesOfEverySizeAroundTheBlockGridDecodeAtTheirOwnSize)
{
    const struct {
        int width, height;
    } sizes[] = {{4, 4}, {1, 1}, {5, 3}, {97, 41}, {100, 96}, {1040, 93}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
        const RgbImage tile = Panorama(s.width, s.height);
        const RgbImage back = Decoded(tile, kCodecHighQuality);
        ASSERT_EQ(back.width, s.width);
        ASSERT_EQ(back.height, s.height);
        // The scene drawn this small is all fine texture, which no Cinepak keeps: measured
        // against libavcodec's own coder of the format, ours must lose nothing.
        std::vector<uint8_t> theirs;
        ASSERT_TRUE(AvEncodeTile("cvid", tile, false, theirs).ok());
        RgbImage theirBack;
        ASSERT_TRUE(AvDecodeTile("cvid", theirs, tile.width, tile.height, theirBack).ok());
        EXPECT_GE(Psnr(back, tile), Psnr(theirBack, tile) - 0.25);
    }
}

TEST(CinepakEncoder, ALargeTileIsCodedInSeveralStripsThatDecodeWhole)
{
    // 2000 x 400 pixels are 50,000 blocks: more than one strip's size field holds.
    const RgbImage tile = Panorama(2000, 400);
    std::vector<uint8_t> data;
    ASSERT_TRUE(EncodeCinepakTile(tile, kCodecHighQuality, data).ok());
    ASSERT_GE(data.size(), 10u);
    EXPECT_GT(int(data[8]) << 8 | data[9], 1);  // the frame's strip count
    EXPECT_EQ(size_t(data[1]) << 16 | size_t(data[2]) << 8 | data[3], data.size());
    RgbImage back;
    ASSERT_TRUE(AvDecodeTile("cvid", data, tile.width, tile.height, back).ok());
    // Every strip in its place: the bottom rows as good as the top ones.
    auto band = [](const RgbImage& image, int from) {
        RgbImage rows;
        rows.Resize(image.width, 100);
        std::memcpy(rows.bgr.data(), image.row(from), rows.bgr.size());
        return rows;
    };
    EXPECT_LE(MeanDifference(band(back, 0), band(tile, 0)), 8.0);
    EXPECT_LE(MeanDifference(band(back, 300), band(tile, 300)), 8.0);
}

TEST(CinepakEncoder, HigherQualityCostsBytesAndBuysFidelity)
{
    const RgbImage tile = Panorama(400, 96);
    size_t low = 0, high = 0, best = 0;
    const double lowPsnr = Psnr(Decoded(tile, kCodecLowQuality, &low), tile);
    const double highPsnr = Psnr(Decoded(tile, kCodecHighQuality, &high), tile);
    const double bestPsnr = Psnr(Decoded(tile, kCodecMaxQuality, &best), tile);
    EXPECT_LT(low, high);
    EXPECT_LE(high, best);
    EXPECT_LT(lowPsnr, highPsnr);
    EXPECT_LE(highPsnr, bestPsnr + 0.01);
    EXPECT_GT(highPsnr, 26.0);
}

TEST(CinepakEncoder, RefusesWhatOneFrameCannotHold)
{
    std::vector<uint8_t> data;
    EXPECT_FALSE(EncodeCinepakTile(RgbImage(), kCodecHighQuality, data).ok());
    RgbImage wide;
    wide.Resize(70000, 4);
    EXPECT_FALSE(EncodeCinepakTile(wide, kCodecHighQuality, data).ok());
}

}  // namespace
