// The scaler's conversions of movie tiles, watched through the guard bytes after every buffer
// they are handed: the library is not instrumented, so an overrun only shows there.
#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>

#include <string>
#include <vector>

#include "ImageTestSupport.h"
#include "movie/ScalerBuffer.h"
#include "movie/TileCodec.h"

using namespace platform;
using imagetest::MeanDifference;
using imagetest::Panorama;

namespace {

// Counts the buffers that went and the ones whose guards were hit.
class GuardWatch {
public:
    GuardWatch()
    {
        ScalerBuffer::SetGuardObserver([this](bool intact) {
            ++buffers;
            if (!intact)
                ++overrun;
        });
    }
    ~GuardWatch() { ScalerBuffer::SetGuardObserver(nullptr); }
    int buffers = 0;
    int overrun = 0;
};

// A baseline JPEG of the tile with the given sampling of the luma (the chroma is 1 x 1), or grey.
std::vector<uint8_t> JpegWithSampling(const RgbImage& tile, int h, int v, bool grey)
{
    return imagetest::LibjpegEncode(tile, 90, [&](jpeg_compress_struct& info) {
        if (grey) {
            jpeg_set_colorspace(&info, JCS_GRAYSCALE);
        } else {
            info.comp_info[0].h_samp_factor = h;
            info.comp_info[0].v_samp_factor = v;
            for (int c = 1; c < 3; ++c)
                info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
        }
    });
}

// Widths that end mid-block of the scaler's 8 and 16 pixel loops, and heights with a last
// chroma row of its own.
const std::pair<int, int> kSizes[] = {{96, 40}, {97, 41}, {35, 17}, {8, 3}};

}  // namespace

TEST(MovieTileScaler, PhotoJpegTilesOfEveryChromaLayoutStayInsideTheirBuffers)
{
    struct Layout {
        const char* name;
        int h, v;
        bool grey;
    } layouts[] = {{"4:4:4", 1, 1, false}, {"4:2:2", 2, 1, false}, {"4:2:0", 2, 2, false},
                   {"4:4:0", 1, 2, false}, {"grey", 1, 1, true}};
    const TileCodec* jpeg = FindTileCodec("jpeg");
    ASSERT_NE(jpeg, nullptr);
    GuardWatch watch;
    for (const auto& [width, height] : kSizes) {
        const RgbImage tile = Panorama(width, height);
        for (const Layout& layout : layouts) {
            SCOPED_TRACE(std::string(layout.name) + " " + std::to_string(width) + "x" + std::to_string(height));
            RgbImage back;
            const ImageStatus decoded =
                jpeg->decode(JpegWithSampling(tile, layout.h, layout.v, layout.grey), width, height, back);
            ASSERT_TRUE(decoded.ok()) << decoded.reason;
            ASSERT_EQ(back.width, width);
            ASSERT_EQ(back.height, height);
            ASSERT_EQ(back.bgr.size(), size_t(width) * size_t(height) * 3);
            // A tile of a few pixels is mostly edges, where the chroma of a block is shared.
            if (!layout.grey) {
                EXPECT_LE(MeanDifference(back, tile), width >= 64 ? 20.0 : 40.0);
            }
        }
    }
    EXPECT_EQ(watch.buffers, int(std::size(kSizes) * std::size(layouts)));
    EXPECT_EQ(watch.overrun, 0);
}

TEST(MovieTileScaler, EveryCompressorInColourAndGreyStaysInsideItsBuffers)
{
    GuardWatch watch;
    int conversions = 0;
    for (const TileCodec& codec : TileCodecs()) {
        for (const bool grey : {false, true}) {
            if (grey && !codec.greyToo)
                continue;
            for (const auto& [width, height] : kSizes) {
                // libavcodec's Animation encoder takes grey tiles only in multiples of 4 pixels.
                if (grey && std::string(codec.type) == "rle " && width % 4 != 0)
                    continue;
                SCOPED_TRACE(std::string(codec.name) + (grey ? " grey " : " ") + std::to_string(width) + "x" +
                             std::to_string(height));
                const RgbImage tile = Panorama(width, height);
                std::vector<uint8_t> data;
                const ImageStatus encoded = codec.encode(tile, kCodecHighQuality, grey, data);
                ASSERT_TRUE(encoded.ok()) << encoded.reason;
                RgbImage back;
                const ImageStatus decoded = codec.decode(data, width, height, back);
                ASSERT_TRUE(decoded.ok()) << decoded.reason;
                EXPECT_EQ(back.width, width);
                EXPECT_EQ(back.height, height);
                ++conversions;
            }
        }
    }
    EXPECT_GT(watch.buffers, conversions);  // libavcodec's codecs pass through it both ways
    EXPECT_EQ(watch.overrun, 0);
}

TEST(MovieTileScaler, AWriteBeyondTheTailIsSeenByTheGuards)
{
    GuardWatch watch;
    {
        ScalerBuffer fits(10, 4, 3);
        std::fill(fits.data(), fits.data() + fits.size(), 0xFF);  // rows, slack and tail
    }
    {
        ScalerBuffer overrun(10, 4, 3);
        overrun.data()[overrun.size()] = 0;
        EXPECT_FALSE(overrun.GuardsIntact());
    }
    EXPECT_EQ(watch.buffers, 2);
    EXPECT_EQ(watch.overrun, 1);
}
