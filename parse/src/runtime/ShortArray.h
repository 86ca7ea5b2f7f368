// Maker-note and heap arrays of 16-bit values that carry their own length: element 0 is the
// array's length in bytes, and element i is used only when that length reaches 2(i + 1). The
// length is never trusted beyond the bytes actually read.
#pragma once

#include <cstdint>
#include <cstring>

struct qlShortArray {
    const uint8_t* bytes = nullptr;
    uint32_t stored = 0;  // bytes actually held

    qlShortArray() = default;
    qlShortArray(const void* data, uint32_t storedBytes) : bytes(static_cast<const uint8_t*>(data)), stored(storedBytes) {}

    bool present() const { return bytes && stored >= 2; }
    uint32_t length() const
    {
        if (!present())
            return 0;
        const uint32_t claimed = raw(0);
        return claimed < stored ? claimed : stored;
    }
    bool atLeast(uint32_t n) const { return present() && length() >= n; }
    bool has(uint32_t i) const { return atLeast(2 * (i + 1)); }
    uint16_t at(uint32_t i) const { return has(i) ? raw(i) : 0; }
    int16_t signedAt(uint32_t i) const { return static_cast<int16_t>(at(i)); }
    // Elements from i on, as stored in memory (host order).
    const uint8_t* from(uint32_t i) const { return bytes + 2 * i; }

private:
    uint16_t raw(uint32_t i) const
    {
        uint16_t v;
        std::memcpy(&v, bytes + 2 * i, 2);
        return v;
    }
};
