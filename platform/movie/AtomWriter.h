// Classic QuickTime atoms (size, type, payload) written into a byte buffer, nested by
// opening an atom and closing it once its content is known.
#pragma once

#include <cstdint>
#include <vector>

#include "bytes/ByteBuffer.h"

namespace platform {

class AtomWriter : public ByteWriter {
public:
    // Starts an atom; returns where its size goes, for Close.
    size_t Open(const char* type)
    {
        size_t at = size();
        BE32(0);
        Code(type);
        return at;
    }
    // A full atom: version and 24 flag bits after the type.
    size_t OpenFull(const char* type, uint32_t version = 0, uint32_t flags = 0)
    {
        size_t at = Open(type);
        BE32(version << 24 | (flags & 0xFFFFFF));
        return at;
    }
    void Close(size_t at) { PatchBE32(at, uint32_t(size() - at)); }
};

}  // namespace platform
