/*
 * Builds the EC140 file description from a 17-word sensor record, which the EC139 and EC137
 * builders reuse with their own records. The mosaic options come from the same record, so the AWB
 * block's black level matches the plane.
 */
#include "Ec140CameraFile.h"

#include "Ec140DevelopTables.h"
#include "VkfAwbTable.h"
#include "qlEC140Profile.h"

namespace rawtest {

const std::vector<uint16_t> kEc140Sensor = {34, 3160, 2344, 1, 1, 64, 24, 3135, 2327, 36, 24, 39, 2327, 0, 0, 0, 0};

qltest::MosaicOptions ec140Mosaic(const std::vector<uint16_t>& sensor)
{
    qltest::MosaicOptions m;
    m.width = sensor[1];
    m.height = sensor[2];
    m.opticalBlackFirst = sensor[9];
    // The record's last strip column is inclusive: 39 becomes 40, one past the strip.
    m.opticalBlackLast = sensor[11] + 1;
    return m;
}

qltest::VkfRawLayout ec140FileLayout(const std::vector<uint16_t>& sensor)
{
    qltest::VkfRawLayout desc;
    for (int i = 0; i < 17; ++i)
        desc.sensor[i] = sensor[size_t(i)];
    // Both area ends are inclusive: 3135 - 64 + 1 gives 3072 columns.
    desc.imageWidth = uint32_t(sensor[7] - sensor[5] + 1);
    desc.imageHeight = uint32_t(sensor[8] - sensor[6] + 1);
    desc.scrambleKey = kEC140Profile.scrambleKey;
    // Uses the layout's default tableId, as nothing here sets it.
    desc.tableWords = ec140KitTable(desc.tableId).tuningWords();
    desc.awbBlock = AwbTestTable::ForSensor(sensor[1], sensor[2], ec140Mosaic(sensor).blackLevel).Block();
    return desc;
}

qltest::Bytes ec140CameraFile(qltest::VkfRawLayout desc, const qltest::MosaicOptions& mosaic)
{
    qltest::setScenePictures(desc.camera, mosaic, desc.sensor[5], desc.sensor[6], int(desc.imageWidth),
                             int(desc.imageHeight));
    return qltest::buildVkfRawFile(desc, qltest::makeRggbMosaic(mosaic));
}

}  // namespace rawtest
