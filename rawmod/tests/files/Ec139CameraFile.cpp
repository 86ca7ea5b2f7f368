#include "Ec139CameraFile.h"

#include "Ec140CameraFile.h"
#include "Ec140DevelopTables.h"
#include "VkfAwbTable.h"

namespace rawtest {

const std::vector<uint16_t> kEc139Sensor = {34, 2672, 1968, 1, 1, 24, 14, 2615, 1957, 2640, 14, 2643, 1957, 0, 0, 0, 0};

qltest::MosaicOptions ec139Mosaic(const std::vector<uint16_t>& sensor)
{
    return ec140Mosaic(sensor);
}

qltest::VkfRawLayout ec139FileLayout(const std::vector<uint16_t>& sensor)
{
    qltest::VkfRawLayout desc = ec140FileLayout(sensor);
    desc.codecId = 0x1390000;
    desc.camera.modelName = "Orvan EC139";
    desc.whiteSampleWidth = 1320;
    desc.whiteSampleHeight = 986;
    desc.tableId = 313;
    desc.tableWords = ec139KitTable().tuningWords();
    // The camera's table has no flash record of light code 140 (words 116 to 119 of the EC140
    // layout): the file's words from 120 on lie four lower.
    desc.awbBlock =
        AwbTestTable::ForSensorRows(sensor[1], sensor[2], ec139Mosaic(sensor).blackLevel).BlockWithout(116, 4);
    return desc;
}

}  // namespace rawtest
