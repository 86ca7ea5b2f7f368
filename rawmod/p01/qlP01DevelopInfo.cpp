/*
 * Ties the heap records of a file to the fields of one flat struct, and decides whether a filled
 * struct belongs to a supported camera. The request list, the layout map and the expected values
 * all address the struct by field offset, so they follow it when a field moves. The check reads
 * bytes already in place, so the record must be filled before it runs. Values shared by both
 * cameras are tested first, then those of the model whose id the record carries.
 */
#include "qlP01DevelopInfo.h"

#include <array>
#include <bit>
#include <cstring>
#include <span>

#include "module/qlCreationChecks.h"
#include "qlP01Status.h"

namespace p01 {

namespace {

// Signed, because the same slot holds -1 in entries that have no destination field.
#define P01_SLOT(field) int32_t(offsetof(qlP01DevelopInfo, field))
#define P01_PUT(tag, field) qlInfoRequest{tag, uint32_t(sizeof(qlP01DevelopInfo::field)), P01_SLOT(field)}
// Tag 0 ends a level: four sub-heaps are opened in the list and five ends follow, the last one
// closing the top level.
#define P01_LEVEL(tag) qlInfoRequest{tag, 0, -1}

// The heap's top level, its sub-heaps and their ends, in the order the parse library walks them.
constexpr std::array<qlInfoRequest, 26> kRequests = {
    P01_PUT(0x1803, imageFormat),   P01_PUT(0x1810, imageInfo),      P01_PUT(0x100a, targetType),
    P01_LEVEL(0x3003),              P01_PUT(0x1814, r1814),          P01_LEVEL(0),
    P01_LEVEL(0x2807),              P01_PUT(0x080a, makeModel),      P01_LEVEL(0x3004),
    P01_PUT(0x180b, r180b),         P01_LEVEL(0),                    P01_LEVEL(0),
    P01_LEVEL(0x300b),              P01_PUT(0x1028, flash),          P01_PUT(0x102c, cameraInfo),
    P01_PUT(0x0032, wbAdjust),      P01_PUT(0x1029, r1029),          P01_PUT(0x102a, shot),
    P01_PUT(0x102d, cameraSettings), P01_PUT(0x1030, whiteSample),   P01_PUT(0x1834, modelId),
    P01_PUT(0x1031, sensor),        P01_PUT(0x1835, decoder),        P01_PUT(0x0036, cameraParams),
    P01_LEVEL(0),                   P01_LEVEL(0),
};

#define P01_BLOCK(field) qlInfoBlock{uint32_t(offsetof(qlP01DevelopInfo, field)), uint32_t(sizeof(qlP01DevelopInfo::field))}

using V = qlFixedValue;
// The index i counts elements of the field, not bytes. The cast to 16 bits would silently wrap an
// offset above 65535, so the struct has to stay smaller than that.
#define P01_U16(tag, field, i, value) V{tag, uint16_t(offsetof(qlP01DevelopInfo, field)), i, V::U16, V::Equal, value}
#define P01_U32(tag, field, i, value) V{tag, uint16_t(offsetof(qlP01DevelopInfo, field)), i, V::U32, V::Equal, value}
#define P01_MOST(tag, field, i, value) V{tag, uint16_t(offsetof(qlP01DevelopInfo, field)), i, V::U32, V::AtMost, value}
// The expected float is stored as its bit pattern, 10.0f as 0x41200000, so one integer member
// serves every kind of value.
#define P01_F32(tag, field, i, value) \
    V{tag, uint16_t(offsetof(qlP01DevelopInfo, field)), i, V::F32, V::Equal, std::bit_cast<uint32_t>(value)}

// What every file of the two cameras carries. Floats are compared by their bits, so a value
// near 10.0 (or one that is not a number) fails as it must.
constexpr V kCommonValues[] = {
    P01_U32(0x1803, imageFormat, 0, 0x20001),  P01_F32(0x1803, imageFormat, 1, 10.0f),
    P01_F32(0x1810, imageInfo, 2, 1.0f),       P01_U32(0x1810, imageInfo, 4, 8),
    P01_U32(0x1810, imageInfo, 5, 24),         P01_U32(0x1810, imageInfo, 6, 0x101),
    P01_U16(0x100a, targetType, 0, 0),         P01_U32(0x180b, r180b, 0, 0),
    P01_U16(0x102a, shot, 0, 52),              P01_U16(0x102d, cameraSettings, 0, 70),
    P01_U16(0x1030, whiteSample, 0, 102),      P01_U16(0x1030, whiteSample, 1, 8),
    P01_U16(0x1030, whiteSample, 2, 8),        P01_U16(0x1030, whiteSample, 5, 10),
    P01_U16(0x1030, whiteSample, 46, 4),       P01_MOST(0x1835, decoder, 0, 2),
    P01_U32(0x1835, decoder, 1, 0),            P01_U32(0x1835, decoder, 2, 514),
    P01_MOST(0x1835, decoder, 3, 0x1E00000),   P01_U16(0x1029, r1029, 0, 2),
};

struct Model {
    uint32_t id;
    // All four entries are tested, so none may be left empty.
    V values[4];  // image size, white-sample origin
    qlcImgLayout sensor;
};

// The numbers of a model agree with each other: for the first, 2071 - 24 + 1 = 2048 and 1550 - 15
// + 1 = 1536, and the white-sample origin is 24 + 1024 = 1048 and 15 + 768 = 783.
constexpr Model kModels[] = {
    {kModelEC404,
     {P01_U32(0x1810, imageInfo, 0, 2048), P01_U32(0x1810, imageInfo, 1, 1536), P01_U16(0x1030, whiteSample, 3, 1048),
      P01_U16(0x1030, whiteSample, 4, 783)},
     {34, 2144, 1560, 1, 1, 24, 15, 2071, 1550, 2108, 15, 2111, 1550, {0, 0, 0, 0}}},
    {kModelEC301,
     {P01_U32(0x1810, imageInfo, 0, 1856), P01_U32(0x1810, imageInfo, 1, 1392), P01_U16(0x1030, whiteSample, 3, 952),
      P01_U16(0x1030, whiteSample, 4, 709)},
     {34, 1944, 1416, 1, 1, 24, 13, 1879, 1404, 1912, 13, 1915, 1404, {0, 0, 0, 0}}},
};

}  // namespace

// The initialisers are positional and the blocks share one type, so two swapped blocks would still
// compile.
const qlDevelopInfoLayout kDevelopInfoLayout{sizeof(qlP01DevelopInfo),
                                             kRequests,
                                             uint32_t(P01_SLOT(modelId)),
                                             uint32_t(P01_SLOT(sensor)),
                                             uint32_t(P01_SLOT(decoder)),
                                             P01_BLOCK(flash),
                                             P01_BLOCK(shot),
                                             P01_BLOCK(cameraSettings),
                                             P01_BLOCK(whiteSample),
                                             P01_BLOCK(cameraInfo),
                                             P01_BLOCK(wbAdjust),
                                             P01_BLOCK(cameraParams)};

// A record the file lacks is all zero, so it fails wherever a nonzero value is expected, but
// passes an expected 0 such as targetType.
int32_t VkfPlay_CheckDevelopInfo(const qlP01DevelopInfo* info)
{
    const std::span<const uint8_t> record(reinterpret_cast<const uint8_t*>(info), sizeof *info);
    for (const V& v : kCommonValues)
        if (!qlFixedValueHolds(v, record))
            return P01_NOT_OUR_CAMERA;
    for (const Model& m : kModels) {
        if (m.id != info->modelId)
            continue;
        for (const V& v : m.values)
            if (!qlFixedValueHolds(v, record))
                return P01_NOT_OUR_CAMERA;
        // The matching id settles the result; the sensor layout must agree in every byte, its
        // trailing zeros included.
        return std::memcmp(&info->sensor, &m.sensor, sizeof m.sensor) == 0 ? 0 : P01_NOT_OUR_CAMERA;
    }
    return P01_NOT_OUR_CAMERA;
}

}  // namespace p01
