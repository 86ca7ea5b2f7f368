#include "P03CameraFile.h"

#include "CompactAwbTable.h"
#include "Ec140CameraFile.h"
#include "VkfSensorEncoder.h"
#include "qlCompactAwb.h"
#include "qlCompactDevelopTables.h"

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
    uint8_t table[compact::kCameraTableBytes];
    compact::qlMakeCompareTable(table);
    desc.tableId = compact::kCameraTableId;
    desc.tableVersion = compact::kCameraTableVersion;
    desc.tableBytes = compact::kCameraTableBytes;
    desc.tableWords.clear();
    for (uint16_t w = 4; w < compact::kCameraTableBytes / 2; ++w)
        if (const uint16_t v = uint16_t(table[2 * w] | table[2 * w + 1] << 8))
            desc.tableWords.push_back({w, v});
    // The white-balance adjustment block of this generation's library, for the kit's simple
    // camera.
    desc.awbBlock = CompactAwbTestTable(p03Mosaic(sensor).blackLevel).Block();
    return desc;
}

void p03PutWhiteSample(qltest::VkfRawLayout& desc, const qltest::MosaicOptions& mosaic, double level)
{
    // Rows and columns of the patch from its phase words (3 and 4); the site of (row, column) is
    // red at even, even, blue at odd, odd, green otherwise.
    const int colPhase = desc.whiteSampleWidth, rowPhase = desc.whiteSampleHeight;
    const double range = 4095.0 - mosaic.blackLevel;
    uint16_t s[8][8];
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            const int rr = (r + rowPhase) % 2, cc = (c + colPhase) % 2;
            const int colour = rr == 0 && cc == 0 ? 0 : rr == 1 && cc == 1 ? 2 : 1;
            s[r][c] = uint16_t(mosaic.blackLevel + level * range * mosaic.response[colour] + 0.5);
        }
    qltest::Bytes data(96);
    auto put = [&data](int word, uint16_t v) {
        data[size_t(2 * word)] = uint8_t(v);
        data[size_t(2 * word + 1)] = uint8_t(v >> 8);
    };
    for (int r = 0; r < 8; ++r)
        for (int half = 0; half < 2; ++half) {
            const uint16_t* q = &s[r][4 * half];
            const int w = 6 * r + 3 * half;
            put(w, uint16_t(q[0] << 4 | q[1] >> 8));
            put(w + 1, uint16_t((q[1] & 0xFF) << 8 | q[2] >> 4));
            put(w + 2, uint16_t((q[2] & 0xF) << 12 | q[3]));
        }
    data = qltest::scrambleBlock(data, kCompactWhiteSampleKey);
    desc.whiteSampleWords.clear();
    for (int w = 0; w < 48; ++w)
        desc.whiteSampleWords.push_back({uint16_t(6 + w), uint16_t(data[size_t(2 * w)] | data[size_t(2 * w + 1)] << 8)});
    for (int k = 0; k < 4; ++k)
        desc.whiteSampleWords.push_back({uint16_t(55 + k), uint16_t(mosaic.blackLevel / 4)});
}

}  // namespace rawtest
