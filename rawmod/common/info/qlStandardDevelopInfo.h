// The develop-information record as the modules of the first camera line lay it out: the same
// heap records in the same order, each into a slot of the module's own record type (its sizes
// and alignment are the module's), so that a module's record type alone gives its request
// template and its layout map. A record type names its slots version, image, r100a, r1814,
// makerModel, r180b, codecId, r102c, wbBlock, cameraInfo, r1028, r1029, shot, cameraSettings,
// r1030, sensor, decoder and developTable; every slot receives at most its own size.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <array>

#include "qlDevelopInfoLayout.h"

enum { QL_STANDARD_DEVELOP_INFO_REQUESTS = 27 };

template <class Info>
constexpr std::array<qlInfoRequest, QL_STANDARD_DEVELOP_INFO_REQUESTS> qlStandardDevelopInfoRequests()
{
#define QL_SLOT(tag, field) {tag, uint32_t(sizeof(Info::field)), int32_t(offsetof(Info, field))}
    // Levels open a sub-heap and the zero entries end one; neither has a slot.
    return {{
        QL_SLOT(0x1803, version),
        QL_SLOT(0x1810, image),
        QL_SLOT(0x100a, r100a),
        {0x3003, 0, -1},
        QL_SLOT(0x1814, r1814),
        {0, 0, -1},
        {0x2807, 0, -1},
        QL_SLOT(0x080a, makerModel),
        {0x3004, 0, -1},
        QL_SLOT(0x180b, r180b),
        {0, 0, -1},
        {0, 0, -1},
        {0x300b, 0, -1},
        QL_SLOT(0x1028, r1028),
        QL_SLOT(0x102c, r102c),
        QL_SLOT(0x0032, wbBlock),
        QL_SLOT(0x0041, cameraInfo),
        QL_SLOT(0x1029, r1029),
        QL_SLOT(0x102a, shot),
        QL_SLOT(0x102d, cameraSettings),
        QL_SLOT(0x1030, r1030),
        QL_SLOT(0x1834, codecId),
        QL_SLOT(0x1031, sensor),
        QL_SLOT(0x1835, decoder),
        QL_SLOT(0x0036, developTable),
        {0, 0, -1},
        {0, 0, -1},
    }};
#undef QL_SLOT
}

// The layout map of such a record over its request template.
template <class Info>
constexpr qlDevelopInfoLayout qlStandardDevelopInfoLayout(std::span<const qlInfoRequest> requests)
{
#define QL_BLOCK(field) {uint32_t(offsetof(Info, field)), uint32_t(sizeof(Info::field))}
    return {
        sizeof(Info),
        requests,
        uint32_t(offsetof(Info, codecId)),
        uint32_t(offsetof(Info, sensor)),
        uint32_t(offsetof(Info, decoder)),
        QL_BLOCK(r1028),
        QL_BLOCK(shot),
        QL_BLOCK(cameraSettings),
        QL_BLOCK(r1030),
        QL_BLOCK(cameraInfo),
        QL_BLOCK(wbBlock),
        QL_BLOCK(developTable),
    };
#undef QL_BLOCK
}
