// The develop-information record as the modules of the first camera line lay it out: the same
// heap records in the same order, each into a slot of the module's own record type (its sizes
// and alignment are the module's; every slot receives at most its own size). The slots carry the
// same names and every record begins with the same head; the parse library's request template,
// the layout map and the fixed values follow from the type, so a module names only what its
// record has or lacks (a camera-information slot, a matrix option at capture) and the values its
// sensor is checked against.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <array>

#include "qlDevelopInfoLayout.h"
#include "qlRawModProfile.h"

// The slots every record begins with: 0x1803 format version and a float, 0x1810 width, height,
// float aspect, -, 8, 24, 257, 0x100a, 0x1814, 0x080a maker and model, 0x180b, 0x1834 codec id,
// 0x102c, and the 0x0032 white-balance block (scrambled in the file).
#define QL_VKF_INFO_HEAD_SLOTS \
    uint32_t version[2];       \
    uint32_t image[7];         \
    uint16_t r100a;            \
    uint32_t r1814;            \
    char makerModel[64];       \
    uint32_t r180b;            \
    uint32_t codecId;          \
    uint16_t r102c[128];       \
    uint8_t wbBlock[4096]

template <class Info>
constexpr bool kVkfHasCameraInfo = requires { &Info::cameraInfo; };
template <class Info>
constexpr bool kVkfHasMatrixOption = requires { &Info::matrixOption; };

template <class Info>
constexpr size_t kVkfRequestCount = 26 + (kVkfHasCameraInfo<Info> ? 1 : 0) + (kVkfHasMatrixOption<Info> ? 1 : 0);

#define QL_VKF_SLOT(field) int32_t(offsetof(Info, field))
#define QL_VKF_PUT(tag, field) r[n++] = {tag, uint32_t(sizeof(Info::field)), QL_VKF_SLOT(field)}
#define QL_VKF_LEVEL(tag) r[n++] = {tag, 0, -1}

// The parse library's list: the records of the top level, of its sub-heaps, and their ends.
template <class Info>
constexpr std::array<qlInfoRequest, kVkfRequestCount<Info>> qlStandardDevelopInfoRequests()
{
    std::array<qlInfoRequest, kVkfRequestCount<Info>> r{};
    size_t n = 0;
    QL_VKF_PUT(0x1803, version);
    QL_VKF_PUT(0x1810, image);
    QL_VKF_PUT(0x100a, r100a);
    QL_VKF_LEVEL(0x3003);
    QL_VKF_PUT(0x1814, r1814);
    QL_VKF_LEVEL(0);
    QL_VKF_LEVEL(0x2807);
    QL_VKF_PUT(0x080a, makerModel);
    QL_VKF_LEVEL(0x3004);
    QL_VKF_PUT(0x180b, r180b);
    QL_VKF_LEVEL(0);
    QL_VKF_LEVEL(0);
    QL_VKF_LEVEL(0x300b);
    QL_VKF_PUT(0x1028, r1028);
    QL_VKF_PUT(0x102c, r102c);
    QL_VKF_PUT(0x0032, wbBlock);
    if constexpr (kVkfHasCameraInfo<Info>)
        QL_VKF_PUT(0x0041, cameraInfo);
    QL_VKF_PUT(0x1029, r1029);
    QL_VKF_PUT(0x102a, shot);
    QL_VKF_PUT(0x102d, cameraSettings);
    QL_VKF_PUT(0x1030, r1030);
    QL_VKF_PUT(0x1834, codecId);
    QL_VKF_PUT(0x1031, sensor);
    QL_VKF_PUT(0x1835, decoder);
    QL_VKF_PUT(0x0036, developTable);
    if constexpr (kVkfHasMatrixOption<Info>)
        QL_VKF_PUT(0x10b4, matrixOption);
    QL_VKF_LEVEL(0);
    QL_VKF_LEVEL(0);
    return r;
}

#define QL_VKF_BLOCK(field) qlInfoBlock{uint32_t(offsetof(Info, field)), uint32_t(sizeof(Info::field))}

// The layout map of the record over its request list (which must outlive it).
template <class Info>
constexpr qlDevelopInfoLayout qlStandardDevelopInfoLayout(std::span<const qlInfoRequest> requests)
{
    qlDevelopInfoLayout l{sizeof(Info),
                          requests,
                          uint32_t(QL_VKF_SLOT(codecId)),
                          uint32_t(QL_VKF_SLOT(sensor)),
                          uint32_t(QL_VKF_SLOT(decoder)),
                          QL_VKF_BLOCK(r1028),
                          QL_VKF_BLOCK(shot),
                          QL_VKF_BLOCK(cameraSettings),
                          QL_VKF_BLOCK(r1030),
                          {kNoInfoField, 0},
                          QL_VKF_BLOCK(wbBlock),
                          QL_VKF_BLOCK(developTable)};
    if constexpr (kVkfHasCameraInfo<Info>)
        l.cameraInfo = QL_VKF_BLOCK(cameraInfo);
    if constexpr (kVkfHasMatrixOption<Info>)
        l.matrixOption = uint32_t(QL_VKF_SLOT(matrixOption));
    l.awbReference = uint32_t(QL_VKF_SLOT(r102c));
    return l;
}

#undef QL_VKF_BLOCK
#undef QL_VKF_LEVEL
#undef QL_VKF_PUT
#undef QL_VKF_SLOT

// The values of a sensor that a record must carry: its image size and its white sample's.
struct qlVkfSensorValues {
    uint32_t imageWidth, imageHeight;
    uint16_t sampleWidth, sampleHeight;
};

// The fixed values of the record, in the order the create checks them.
template <class Info>
constexpr std::array<qlFixedValue, 22> qlVkfFixedValues(const qlVkfSensorValues& s)
{
    constexpr uint32_t kTen = 0x41200000;  // 10.0f
    constexpr uint32_t kOne = 0x3F800000;  // 1.0f
    constexpr auto at = [](size_t offset) { return uint16_t(offset); };
    using V = qlFixedValue;
    return {{
        {0x1803, at(offsetof(Info, version)), 0, V::U32, V::Equal, 0x20001},
        {0x1803, at(offsetof(Info, version)), 1, V::F32, V::Equal, kTen},
        {0x1810, at(offsetof(Info, image)), 0, V::U32, V::Equal, s.imageWidth},
        {0x1810, at(offsetof(Info, image)), 1, V::U32, V::Equal, s.imageHeight},
        {0x1810, at(offsetof(Info, image)), 2, V::F32, V::Equal, kOne},
        {0x1810, at(offsetof(Info, image)), 4, V::U32, V::Equal, 8},
        {0x1810, at(offsetof(Info, image)), 5, V::U32, V::Equal, 24},
        {0x1810, at(offsetof(Info, image)), 6, V::U32, V::Equal, 257},
        {0x100a, at(offsetof(Info, r100a)), 0, V::U16, V::Equal, 0},
        {0x1029, at(offsetof(Info, r1029)), 0, V::U16, V::Equal, 2},
        {0x102a, at(offsetof(Info, shot)), 0, V::U16, V::Equal, 68},
        {0x102d, at(offsetof(Info, cameraSettings)), 0, V::U16, V::Equal, 92},
        {0x1030, at(offsetof(Info, r1030)), 0, V::U16, V::Equal, 118},
        {0x1030, at(offsetof(Info, r1030)), 1, V::U16, V::Equal, 8},
        {0x1030, at(offsetof(Info, r1030)), 2, V::U16, V::Equal, 8},
        {0x1030, at(offsetof(Info, r1030)), 3, V::U16, V::Equal, s.sampleWidth},
        {0x1030, at(offsetof(Info, r1030)), 4, V::U16, V::Equal, s.sampleHeight},
        {0x1030, at(offsetof(Info, r1030)), 5, V::U16, V::Equal, 12},
        {0x1030, at(offsetof(Info, r1030)), 54, V::U16, V::Equal, 4},
        {0x1835, at(offsetof(Info, decoder)), 0, V::U32, V::AtMost, 2},
        {0x1835, at(offsetof(Info, decoder)), 1, V::U32, V::Equal, 0},
        {0x1835, at(offsetof(Info, decoder)), 2, V::U32, V::Equal, 514},
    }};
}
