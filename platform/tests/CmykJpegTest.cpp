// CMYK and YCCK JPEGs (as print workflows write them) are read as colour: the paper's
// white under the four inks, whichever way the file stores the ink amounts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "ImageTestSupport.h"
#include "image/ImageFile.h"

using namespace platform;

namespace {

struct Ink {
    uint8_t c, m, y, k;  // 0 no ink, 255 full
};

// A flat picture of one ink mix from the system's encoder. Adobe's convention, which
// libjpeg follows when it writes its APP14 segment, stores 255 - ink.
bool WriteCmykJpeg(const std::string& path, Ink ink, J_COLOR_SPACE stored, bool adobe)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = 32;
    info.image_height = 16;
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, stored);
    info.write_Adobe_marker = adobe ? TRUE : FALSE;
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(32 * 4);
    for (size_t x = 0; x < 32; ++x) {
        const uint8_t values[4] = {ink.c, ink.m, ink.y, ink.k};
        for (int i = 0; i < 4; ++i)
            row[x * 4 + i] = adobe ? uint8_t(255 - values[i]) : values[i];
    }
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0;
}

class CmykJpeg : public imagetest::ScratchTest {};

TEST_F(CmykJpeg, InksBecomeTheColoursTheyPrint)
{
    struct Case {
        Ink ink;
        uint8_t red, green, blue;  // 255 x (1 - ink) x (1 - black), each channel by its ink
    } cases[] = {
        {{0, 0, 0, 0}, 255, 255, 255},
        {{0, 255, 255, 0}, 255, 0, 0},
        {{255, 255, 0, 0}, 0, 0, 255},
        {{0, 0, 0, 128}, 127, 127, 127},
        {{128, 0, 64, 64}, 95, 191, 143},
    };
    for (J_COLOR_SPACE stored : {JCS_CMYK, JCS_YCCK})
        for (bool adobe : {true, false}) {
            if (stored == JCS_YCCK && !adobe)
                continue;  // YCCK exists only under Adobe's segment
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << (stored == JCS_YCCK ? "YCCK" : "CMYK")
                                                << (adobe ? " Adobe" : " plain") << " ink "
                                                << int(c.ink.c) << "," << int(c.ink.m) << ","
                                                << int(c.ink.y) << "," << int(c.ink.k));
                const std::string path = File("ink.jpg");
                ASSERT_TRUE(WriteCmykJpeg(path, c.ink, stored, adobe));
                ImageFile file;
                ImageStatus read = ReadImageFile(path, file);
                ASSERT_TRUE(read.ok()) << read.reason;
                ASSERT_EQ(file.pixels.width, 32);
                EXPECT_EQ(file.depth.samplesPerPixel, 4);
                const uint8_t* p = file.pixels.pixel(16, 8);
                EXPECT_NEAR(p[2], c.red, 4);
                EXPECT_NEAR(p[1], c.green, 4);
                EXPECT_NEAR(p[0], c.blue, 4);
            }
        }
}

}  // namespace
