/*
 * Copies parameter values between byte blocks at the offsets its tables give; each value passes
 * through a 32-bit integer, which store cuts to the target width.
 */
#include "develop/qlParamFields.h"

#include <cstring>

namespace {

// Little-endian on every platform the modules run on: the bytes as the caller laid them.
int32_t widened(const uint8_t* at, uint8_t bytes, bool isSigned)
{
    uint32_t v = 0;
    std::memcpy(&v, at, bytes);
    // Four bytes already fill the integer, so a sign of 0 skips the fill. Signed 2-byte 0xFFFE has
    // sign 0x8000 set and becomes -2.
    const uint32_t sign = bytes < 4 ? 1u << (8 * bytes - 1) : 0;
    if (isSigned && sign && (v & sign))
        v |= ~((sign << 1) - 1);
    return int32_t(v);
}

void store(uint8_t* at, uint8_t bytes, int32_t value)
{
    std::memcpy(at, &value, bytes);
}

}  // namespace

void qlCopyParamFields(std::span<const qlParamField> fields, const uint8_t* from, uint8_t* to)
{
    for (const qlParamField& f : fields)
        store(to + f.to, f.toBytes, widened(from + f.from, f.fromBytes, f.isSigned));
}

void qlSetParamConstants(std::span<const qlParamConstant> constants, uint8_t* to)
{
    for (const qlParamConstant& c : constants)
        store(to + c.to, c.bytes, c.value);
}
