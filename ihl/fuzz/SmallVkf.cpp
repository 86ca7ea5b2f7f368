/*
 * Builds a small VKF file in memory from a sensor layout and an RGGB mosaic.
 */
#include "SmallVkf.h"

#include "RawMosaic.h"
#include "VkfRawFile.h"

namespace ihlfuzz {

qltest::Bytes SmallVkf()
{
    qltest::VkfRawLayout layout;
    const uint16_t sensor[17] = {34, 96, 40, 1, 1, 16, 4, 79, 35, 4, 4, 7, 35, 0, 0, 0, 0};
    for (int i = 0; i < 17; ++i)
        layout.sensor[i] = sensor[i];
    layout.imageWidth = 64;
    layout.imageHeight = 32;
    qltest::MosaicOptions mosaic;
    // Same 96 x 40 as entries 1 and 2 of the sensor table; change them together.
    mosaic.width = 96;
    mosaic.height = 40;
    mosaic.opticalBlackFirst = 4;
    mosaic.opticalBlackLast = 8;
    return qltest::buildVkfRawFile(layout, qltest::makeRggbMosaic(mosaic));
}

}  // namespace ihlfuzz
