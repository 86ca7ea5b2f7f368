// What the colour and luminance stages share: the develop's settings as a copy of its parameter
// body, the request, the module table words and the white-balance result of the RAW object, the
// brightness factor up to a doubling, and the input that a later slot of a kind overrides.
#pragma once

#include <stdint.h>

#include <cstring>
#include <memory>

#include "develop/qlDevelopRequest.h"
#include "memory/qlHandleMemory.h"
#include "module/qlcRawInfo.h"
#include "qlRawModProfile.h"
#include "stages/qlcImgProc.h"

enum { QL_BRIGHTNESS_LIMIT = 64 };

// The block as the stage sees it: the first six bytes zero, then the 300-byte body of the develop
// (zero when the stage has no RAW object).
inline qlcDevelopParams qlBodyOf(const qlcRawInfo* raw)
{
    qlcDevelopParams block{};
    if (raw && raw->parameterBody)
        std::memcpy(reinterpret_cast<uint8_t*>(&block) + QL_PARAMS_BODY_OFFSET, raw->parameterBody,
                    QL_PARAMETER_BODY_BYTES);
    return block;
}

inline qlcDevelopRequest qlRequestOf(const qlcRawInfo* raw)
{
    qlcDevelopRequest r{};
    r.kind = 0;
    r.scale = 4096;
    if (raw && raw->request)
        std::memcpy(&r, raw->request, sizeof r);
    return r;
}

inline bool qlReducedPath(const qlcRawInfo* raw)
{
    return qlRequestOf(raw).kind == 1;
}

// A signed word of the module table by its byte offset.
inline int16_t qlTableWordAt(const qlcRawInfo* raw, int byteOffset)
{
    if (!raw || byteOffset < 0 || byteOffset + 1 >= QL_DEVELOP_TABLE_BYTES)
        return 0;
    return int16_t(raw->context.developTable[byteOffset / 2]);
}

// Where the stages treat the codecs differently, the way of the develop's codec (the
// framework's way when the stage has no RAW object or the module does not know the codec).
inline qlCodecSwitches qlSwitchesOf(const qlcRawInfo* raw)
{
    const qlRawModCodec* codec = raw && raw->context.profile ? qlCodecOf(*raw->context.profile, raw->info.codecId) : nullptr;
    return codec ? codec->switches : qlCodecSwitches{};
}

inline int16_t qlAwbWord(const qlcRawInfo* raw, int index)
{
    return raw && index >= 0 && index < QL_WB_RESULT_VALUES ? raw->wbResult[index] : 0;
}

inline bool qlBrightnessInRange(int32_t p)
{
    return p >= -QL_BRIGHTNESS_LIMIT && p <= QL_BRIGHTNESS_LIMIT;
}

// The part of the brightness up to a factor of 2; the white-balance stage applies the rest.
double qlBrightnessUpToTwo(int32_t p);
// What the two white-balance stages require of the block: given gains and a brightness in
// range (96 otherwise); then *f is the rest of the brightness, the part above a factor of 2
// (p = 32), 1 up to it.
int32_t qlWhiteBalanceBrightness(const qlcDevelopParams& block, double* f);

// The input of that kind in the highest slot that holds one.
qlcImgProc* qlLastInputOfKind(const qlcImgProc& stage, int32_t kind);

// A zero-filled table from the handle memory helpers, freed with it.
struct qlBlockFree {
    void operator()(void* p) const { qlFreeMem(p); }
};
template <typename T>
using qlTable = std::unique_ptr<T[], qlBlockFree>;

template <typename T>
bool qlAllocTable(qlTable<T>& table, size_t count)
{
    table.reset();
    table.reset(static_cast<T*>(qlAllocBlock(uint32_t(count * sizeof(T)))));
    return table != nullptr;
}

inline int32_t qlClamp(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// Products of table words and picture values from a damaged file may exceed 32 bits; they are
// clamped to the word's range before the conversion, which would otherwise be undefined; a
// quotient of zeros gives 0.
inline int32_t qlTruncate(double v)
{
    if (v != v)
        return 0;
    return int32_t(v < -2147483648.0 ? -2147483648.0 : v > 2147483647.0 ? 2147483647.0 : v);
}
