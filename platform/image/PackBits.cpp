/*
 * Packs bytes into runs and literal stretches, and unpacks them again for units of one or two
 * bytes. Both public unpackers share one loop that differs just in the unit size, while packing
 * works on single bytes.
 */
#include "image/PackBits.h"

#include <cstring>

namespace platform {

namespace {

bool Unpack(const uint8_t* packed, size_t packedSize, uint8_t* out, size_t size, size_t unit)
{
    size_t in = 0, done = 0;
    while (in < packedSize) {
        uint8_t flag = packed[in++];
        if (flag == 128)
            continue;
        if (flag < 128) {
            size_t bytes = (size_t(flag) + 1) * unit;
            // Comparing with what is left, rather than adding to the positions, cannot overflow,
            // since neither position passes its end.
            if (bytes > packedSize - in || bytes > size - done)
                return false;
            std::memcpy(out + done, packed + in, bytes);
            in += bytes, done += bytes;
        } else {
            // Flag 255 repeats the unit twice and flag 129 repeats it 128 times.
            size_t times = 257 - size_t(flag);
            if (unit > packedSize - in || times * unit > size - done)
                return false;
            for (size_t i = 0; i < times; ++i, done += unit)
                std::memcpy(out + done, packed + in, unit);
            in += unit;
        }
    }
    return done == size;
}

}  // namespace

void PackBits(const uint8_t* data, size_t size, std::vector<uint8_t>& out)
{
    // Earlier contents are dropped, so a caller can reuse one vector for row after row.
    out.clear();
    size_t i = 0;
    while (i < size) {
        size_t run = 1;
        // Stopping at 128 keeps the flag at 129 or above, clear of the no-operation value; 300
        // equal bytes become runs of 128, 128 and 44.
        while (i + run < size && run < 128 && data[i + run] == data[i])
            ++run;
        if (run >= 2) {
            out.push_back(uint8_t(257 - run));
            out.push_back(data[i]);
            i += run;
            continue;
        }
        // A literal stretch ends where a run of at least two begins.
        size_t start = i, count = 0;
        // The bytes A A A B C pack to 254, A, 1, B, C.
        while (i < size && count < 128 && !(i + 1 < size && data[i + 1] == data[i]))
            ++i, ++count;
        if (count == 0)
            ++i, ++count;
        out.push_back(uint8_t(count - 1));
        out.insert(out.end(), data + start, data + start + count);
    }
}

bool UnpackBits(const uint8_t* packed, size_t packedSize, uint8_t* out, size_t size)
{
    return Unpack(packed, packedSize, out, size, 1);
}

bool UnpackBits16(const uint8_t* packed, size_t packedSize, uint8_t* out, size_t size)
{
    return Unpack(packed, packedSize, out, size, 2);
}

}  // namespace platform
