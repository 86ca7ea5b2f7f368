#include "P04CameraFile.h"

#include "Ec140CameraFile.h"
#include "P03CameraFile.h"
#include "P03DevelopTables.h"
#include "P04AwbTable.h"
#include "qlP04Profile.h"

namespace rawtest {

const std::vector<uint16_t> kP04Sensor = {34, 2672, 1968, 1, 1, 24, 14, 2615, 1957, 2640, 14, 2643, 1957, 0, 0, 0, 0};

qltest::MosaicOptions p04Mosaic()
{
    return ec140Mosaic(kP04Sensor);
}

qltest::VkfRawLayout p04FileLayout(uint32_t codecId)
{
    qltest::VkfRawLayout desc = ec140FileLayout(kP04Sensor);
    desc.codecId = codecId;
    desc.camera.modelName = codecId == p04::kEC129 ? "Orvan EC129" : "Orvan EC131";
    desc.scrambleKey = 0;  // these cameras write their blocks in the clear
    // The white sample these cameras take: 1320 x 986 pixels of 12 bits.
    desc.whiteSampleWidth = 1320;
    desc.whiteSampleHeight = 986;
    desc.whiteSampleBits = 12;
    // The camera's parameter table, with the id and version of its model.
    const KitTableImage table = p04KitTable(codecId);
    desc.tableId = table.words()[0];
    desc.tableVersion = table.words()[1];
    desc.tableBytes = table.words()[2];
    desc.tableWords = table.tuningWords();
    // The white-balance adjustment block of these cameras' library, for the kit's simple camera,
    // and a white sample of a grey at half the range, in the form of the generation.
    const qltest::MosaicOptions mosaic = p04Mosaic();
    desc.awbBlock = p04AwbBlock(mosaic.blackLevel);
    p03PutWhiteSample(desc, mosaic, 0.5);
    return desc;
}

}  // namespace rawtest
