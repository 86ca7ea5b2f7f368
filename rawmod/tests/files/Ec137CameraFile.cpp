#include "Ec137CameraFile.h"

#include "Ec140CameraFile.h"
#include "Ec140DevelopTables.h"
#include "LocusAwbTable.h"
#include "VkfAwbTable.h"
#include "qlEC137Profile.h"

namespace rawtest {

const std::vector<uint16_t> kEc137Sensor = {34, 3344, 2484, 1, 1, 16, 18, 3279, 2465, 3318, 18, 3321, 2465, 0, 0, 0, 0};

qltest::MosaicOptions ec137Mosaic()
{
    return ec140Mosaic(kEc137Sensor);
}

qltest::VkfRawLayout ec137FileLayout()
{
    qltest::VkfRawLayout desc;
    for (int i = 0; i < 17; ++i)
        desc.sensor[i] = kEc137Sensor[size_t(i)];
    desc.imageWidth = 3264;
    desc.imageHeight = 2448;
    desc.codecId = 0x1370000;
    desc.tableId = 311;
    desc.tableBytes = 5752;
    desc.camera.modelName = "Orvan EC137";
    desc.whiteSampleWidth = 1648;
    desc.whiteSampleHeight = 1242;
    desc.withCameraInfo = false;
    desc.matrixOption = 1;
    desc.scrambleKey = kEC137Profile.scrambleKey;
    desc.tableWords = ec137KitTable().tuningWords();
    // The EC137 white balance reads the plane's rows themselves, in groups of six.
    // The integration window counts one row for every three plane rows.
    const LocusAwbTestTable awb(kEc137Sensor[1], (kEc137Sensor[2] - 6) / 3, ec137Mosaic().blackLevel);
    desc.awbBlock = awb.Block();
    return desc;
}

qltest::Bytes ec137CameraFile(qltest::VkfRawLayout desc, const qltest::MosaicOptions& mosaic)
{
    return ec140CameraFile(std::move(desc), mosaic);
}

}  // namespace rawtest
