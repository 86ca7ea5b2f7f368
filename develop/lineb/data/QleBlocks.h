// The kinds of block a QLE file lists and the manager holds: each kind's id in the file, the
// element type and size a new block reports, and the bytes it holds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CCodecMng.h"

namespace devlibb {

struct BlockKind {
    uint16_t id;
    uint16_t elementType;
    uint32_t size;      // the size a new block reports
    size_t capacity;    // the bytes it holds
};

constexpr BlockKind kModelIdBlock{4097, 4, 4, 4};
constexpr BlockKind kCaptionBlock{4098, 2, 1, kCaptionSize};
constexpr BlockKind kAppAreaBlock{4099, 0xFFFF, kAppAreaSize, kAppAreaSize};
constexpr BlockKind kRdkGammaBlock{4100, 4, kRdkGammaSize, kRdkGammaSize};
constexpr BlockKind kRdkLutBlock{4101, 4, kRdkLutSize, kRdkLutSize};
constexpr BlockKind kLuckyBlock{4102, 4, kLuckyTableSize, kLuckyTableSize};
constexpr BlockKind kAngelBlock{4103, 3, kAngelRegSize, kAngelRegSize};
// The work data takes the size it is given.
constexpr uint16_t kWorkDataBlockId = 4104;
constexpr BlockKind kPCsetBlock{4105, 3, 2, 2};
// Held by the manager only, never listed in a file.
constexpr BlockKind kUsersetBlock{0, 0, 0, 2};
// The id that ends a file's list.
constexpr uint16_t kEndBlockId = 0xFFFF;

}  // namespace devlibb
