/*
 * Copies, appends and formats C strings within a stated capacity, and scales four integers in
 * place. The copy and append calls measure first, then write with a single memcpy that carries the
 * terminator along.
 */
#include "strings/qlStringHelpers.h"

#include <cstdio>
#include <cstring>

extern "C" int qlStrCopy(char* dst, uint32_t capacity, const char* src)
{
    if (dst == nullptr || src == nullptr)
        return QL_STR_NULL_POINTER;
    const size_t length = std::strlen(src);
    // Equality is refused because the terminator needs a byte too: "abc" takes a capacity of 4.
    if (length >= capacity)
        return QL_STR_DOES_NOT_FIT;
    std::memcpy(dst, src, length + 1);
    return QL_STR_OK;
}

extern "C" int qlStrAppend(char* dst, uint32_t capacity, const char* src)
{
    if (dst == nullptr || src == nullptr)
        return QL_STR_NULL_POINTER;
    // A destination without a terminator inside its capacity cannot be measured safely.
    const size_t used = strnlen(dst, capacity);
    // strnlen answers capacity when it meets no terminator; a capacity of 0 ends here too.
    if (used == capacity)
        return QL_STR_DOES_NOT_FIT;
    const size_t added = std::strlen(src);
    if (used + added + 1 > capacity)
        return QL_STR_DOES_NOT_FIT;
    std::memcpy(dst + used, src, added + 1);
    return QL_STR_OK;
}

extern "C" int qlIntToStr(int32_t value, char* buffer, uint32_t /*unused*/, uint32_t size)
{
    if (buffer == nullptr)
        return QL_STR_NULL_POINTER;
    if (size < 2 || size > 36)
        return QL_STR_BAD_SIZE;
    // snprintf cuts and still terminates: -123 with size 3 gives "-1".
    std::snprintf(buffer, size, "%d", static_cast<int>(value));
    return QL_STR_OK;
}

extern "C" int qlScaleRect4(int32_t rect[4])
{
    if (rect == nullptr)
        return 0;
    // Unsigned shift, so that negative and large fields wrap as 32-bit arithmetic does.
    for (int i = 0; i < 4; ++i)
        rect[i] = static_cast<int32_t>(static_cast<uint32_t>(rect[i]) << 2);
    return 0;
}
