#include "P03CameraFile.h"

#include "CompactAwbTable.h"
#include "Ec140CameraFile.h"
#include "qlP03DevelopTables.h"

namespace rawtest {

const std::vector<uint16_t> kP03Sensor = {34, 2376, 1728, 1, 1, 32, 14, 2303, 1717, 2340, 14, 2343, 1717, 0, 0, 0, 0};

qltest::MosaicOptions p03Mosaic(const std::vector<uint16_t>& sensor)
{
    return ec140Mosaic(sensor);
}

qltest::VkfRawLayout p03FileLayout(uint32_t codecId, const std::vector<uint16_t>& sensor)
{
    qltest::VkfRawLayout desc = ec140FileLayout(sensor);
    desc.codecId = codecId;
    desc.camera.modelName = codecId == 0x1210000 ? "Orvan EC121" : "Orvan EC119";
    desc.scrambleKey = 0;  // these cameras write their blocks in the clear
    // The white sample: an 8 x 8 patch of 12-bit samples at the middle of the frame.
    desc.whiteSampleWidth = uint16_t(sensor[1] / 2);
    desc.whiteSampleHeight = uint16_t(sensor[2] / 2);
    desc.whiteSampleBits = 12;
    // The camera table of the version-3 cameras, id 281: the module's own copy of it.
    uint8_t table[p03::kCameraTableBytes];
    p03::qlMakeCompareTable(table);
    desc.tableId = p03::kCameraTableId;
    desc.tableVersion = p03::kCameraTableVersion;
    desc.tableBytes = p03::kCameraTableBytes;
    desc.tableWords.clear();
    for (uint16_t w = 4; w < p03::kCameraTableBytes / 2; ++w)
        if (const uint16_t v = uint16_t(table[2 * w] | table[2 * w + 1] << 8))
            desc.tableWords.push_back({w, v});
    // The white-balance adjustment block of this generation's library, for the kit's simple
    // camera.
    desc.awbBlock = CompactAwbTestTable(p03Mosaic(sensor).blackLevel).Block();
    return desc;
}

}  // namespace rawtest
