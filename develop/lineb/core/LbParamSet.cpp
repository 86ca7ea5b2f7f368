/*
 * Maps an item to the address of its 32-bit word inside the caller's set. Items are matched whole,
 * step bits included, so 0x643003 finds colourTemperature and 0x3003 gives null, which callers
 * must test for before using the pointer.
 */
#include "LbParamSet.h"

namespace devlibb {

int32_t* ParamSlot(qlDevT_ParamSet& s, uint32_t item)
{
    switch (item) {
    case 0x1001: return &s.whiteBalance;
    case 0x7002: return &s.clickPoint;
    case 0x643003: return &s.colourTemperature;
    case 0x2004: return &s.v2004;
    case 0x2005: return &s.v2005;
    case 0x2006: return &s.v2006;
    case 0x1007: return &s.v1007;
    case 0x2008: return &s.v2008;
    case 0x2009: return &s.v2009;
    case 0x2015: return &s.v2015;
    case 0x1011: return &s.v1011;
    case 0x200A: return &s.v200A;
    case 0x2012: return &s.v2012;
    case 0x100C: return &s.colourSpace;
    case 0x400D: return &s.v400D;
    case 0x4015: return &s.v4015;
    case 0x1019: return &s.v1019;
    case 0x1020: return &s.v1020;
    case 0x1022: return &s.looksetId;
    default: return nullptr;
    }
}

}  // namespace devlibb
