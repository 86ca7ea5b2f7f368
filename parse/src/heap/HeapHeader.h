// The 26-byte VKF heap header (byte-order mark, header length, "HEAP", heap type, version) and the
// root directory of a heap file read through a stream.
#pragma once

#include <cstdint>

#include "heap/HeapDirectory.h"
#include "qlParseRecords.h"
#include "stream/ParserStream.h"

namespace qlheap {
constexpr uint32_t kHeaderSize = 26;
constexpr uint16_t kMarkBig = 0x4D4D;
constexpr uint16_t kMarkLittle = 0x4949;
}  // namespace qlheap

// Checks the header at the start of heap->image (a handle-memory block) and fills the other fields.
qlInternalStatus qlCheckHeapHeader(qlPropHeapObject* heap, const char* type);

struct qlVkfRoot {
    qlParserStream* stream;
    uint32_t fileLength;
    uint32_t headerLength;
    uint32_t version;
    uint16_t byteOrder;
    uint16_t count;
    uint8_t* directory;  // handle-memory block, little-endian once open
    uint32_t directoryOffset;
};

struct qlVkfRootRequest {
    uint16_t type;  // 0 ends a list
    uint32_t found;
    uint32_t offset;  // absolute, in the file
    uint32_t size;
    uint32_t wantData;
    uint8_t* data;  // handle-memory block when wanted
};

qlInternalStatus qlOpenVkfRoot(qlParserStream* stream, const char* type, qlVkfRoot* out);
qlInternalStatus qlReadVkfRootRecords(qlVkfRoot* root, qlVkfRootRequest* list);
void qlCloseVkfRoot(qlVkfRoot* root);
// Seek from the start, then read exactly `length` bytes (a short read is not this format).
qlInternalStatus qlReadAtOffset(qlParserStream* stream, uint32_t offset, void* destination, uint32_t length);

// Closes the root when the scope ends.
class qlVkfRootScope {
public:
    explicit qlVkfRootScope(qlVkfRoot& root) : root_(root) {}
    ~qlVkfRootScope() { qlCloseVkfRoot(&root_); }
    qlVkfRootScope(const qlVkfRootScope&) = delete;
    qlVkfRootScope& operator=(const qlVkfRootScope&) = delete;

private:
    qlVkfRoot& root_;
};
