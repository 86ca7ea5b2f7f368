/*
 * Copies strings and bytes into fixed-size fields, cutting what does not fit. The int32_t
 * functions return 0 in every case, so neither a cut nor a refused argument is reported.
 */
#include "stream/CopyHelpers.h"

#include <cstring>

int32_t qlCopyStringN(char* destination, int32_t destinationSize, const char* source, int32_t n)
{
    if (!destination || !source || destinationSize <= 0 || n <= 0)
        return 0;
    const int32_t limit = n < destinationSize ? n : destinationSize;
    int32_t i = 0;
    for (; i < limit && source[i] != '\0'; ++i)
        destination[i] = source[i];
    // Pads only up to limit. With n 4, "AB" becomes "AB" and two zeros, but "ABCDEF" becomes
    // "ABCD" with no terminator.
    for (; i < limit; ++i)
        destination[i] = '\0';
    return 0;
}

int32_t qlCopyString(char* destination, int32_t destinationSize, const char* source)
{
    if (!destination || !source || destinationSize <= 0)
        return 0;
    int32_t i = 0;
    // One byte is held back for the terminator: size 4 turns "ABCDEF" into "ABC".
    for (; i < destinationSize - 1 && source[i] != '\0'; ++i)
        destination[i] = source[i];
    destination[i] = '\0';
    return 0;
}

int32_t qlCopyBytes(void* destination, int32_t destinationSize, const void* source, int32_t n)
{
    if (!destination || !source || destinationSize <= 0 || n <= 0)
        return 0;
    std::memcpy(destination, source, static_cast<size_t>(n < destinationSize ? n : destinationSize));
    return 0;
}

void qlCopyTextField(char* destination, uint32_t capacity, const void* source, uint32_t available)
{
    if (!destination || capacity == 0)
        return;
    uint32_t n = 0;
    const auto* s = static_cast<const char*>(source);
    // The test against available comes before s[n] is read, so an unterminated source is not
    // overrun.
    if (s)
        while (n + 1 < capacity && n < available && s[n] != '\0')
            ++n;
    if (n)
        std::memcpy(destination, s, n);
    // Zeroing the whole rest terminates the text and clears old contents; a null source gives an
    // all-zero field.
    std::memset(destination + n, 0, capacity - n);
}
