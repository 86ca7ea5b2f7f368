// Small helpers that put builder output where the library expects it.
#pragma once

#include <cstring>

#include "ByteWriter.h"
#include "jpeg/JpegScanner.h"
#include "memory/qlHandleMemory.h"
#include "qlParseRecords.h"
#include "stream/ParserStream.h"
#include "support/ClientStreams.h"

namespace qltest {

// An Exif buffer over a copy of an APP1 Exif payload ("Exif\0\0" + TIFF), as the JPEG walk makes.
inline qlExifPropBuffer exifBufferOf(const Bytes& payload)
{
    qlExifPropBuffer b{};
    b.data = static_cast<uint8_t*>(qlAllocBlock(static_cast<uint32_t>(payload.size())));
    std::memcpy(b.data, payload.data(), payload.size());
    if (qlCheckExifApp1(&b) != 0) {
        qlFreeMem(b.data);
        b = qlExifPropBuffer{};
    }
    return b;
}

// A parser stream over a memory file, living as long as the object.
class ParserOver {
public:
    explicit ParserOver(Bytes data) : file(std::move(data)) { qlParserStreamOnClient(file.stream(), &adapter); }
    qlParserStream* stream() { return &adapter.stream; }
    MemoryFile file;
    qlClientAdapter adapter;
};

}  // namespace qltest
