#include "qlEC137DevelopInfo.h"

namespace ec137 {

namespace {

#define QL_SLOT(field) static_cast<int32_t>(offsetof(qlVKFdevelopInfo, field))
#define QL_BLOCK(field) {uint32_t(offsetof(qlVKFdevelopInfo, field)), uint32_t(sizeof(qlVKFdevelopInfo::field))}

// The parse library's list: the records of the top level, of its sub-heaps, and their ends.
constexpr qlInfoRequest kRequests[] = {
    {0x1803, 8, QL_SLOT(version)},
    {0x1810, 28, QL_SLOT(image)},
    {0x100a, 2, QL_SLOT(r100a)},
    {0x3003, 0, -1},
    {0x1814, 4, QL_SLOT(r1814)},
    {0, 0, -1},
    {0x2807, 0, -1},
    {0x080a, 64, QL_SLOT(makerModel)},
    {0x3004, 0, -1},
    {0x180b, 4, QL_SLOT(r180b)},
    {0, 0, -1},
    {0, 0, -1},
    {0x300b, 0, -1},
    {0x1028, 8, QL_SLOT(r1028)},
    {0x102c, 256, QL_SLOT(r102c)},
    {0x0032, 4096, QL_SLOT(wbBlock)},
    {0x1029, 8, QL_SLOT(r1029)},
    {0x102a, 66, QL_SLOT(shot)},
    {0x102d, 92, QL_SLOT(cameraSettings)},
    {0x1030, 118, QL_SLOT(r1030)},
    {0x1834, 4, QL_SLOT(codecId)},
    {0x1031, 34, QL_SLOT(sensor)},
    {0x1835, 16, QL_SLOT(decoder)},
    {0x0036, 5752, QL_SLOT(developTable)},
    {0x10b4, 2, QL_SLOT(matrixOption)},
    {0, 0, -1},
    {0, 0, -1},
};

}  // namespace

const qlDevelopInfoLayout kDevelopInfoLayout = {
    sizeof(qlVKFdevelopInfo),
    kRequests,
    uint32_t(QL_SLOT(codecId)),
    uint32_t(QL_SLOT(sensor)),
    uint32_t(QL_SLOT(decoder)),
    QL_BLOCK(r1028),
    QL_BLOCK(shot),
    QL_BLOCK(cameraSettings),
    QL_BLOCK(r1030),
    {kNoInfoField, 0},
    QL_BLOCK(wbBlock),
    QL_BLOCK(developTable),
    uint32_t(QL_SLOT(matrixOption)),
};

#undef QL_BLOCK
#undef QL_SLOT

}  // namespace ec137
