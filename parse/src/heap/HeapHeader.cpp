/*
 * Checks the header in front of a heap, then either describes a heap image in memory or opens a
 * heap stored in a stream. Opening loads only the validated, little-endian directory; record data
 * is read later, on request, through the same stream, which must therefore stay usable until then.
 * Directory offsets count from the end of the header, so the header length is added for each
 * stream position. Closing releases the directory.
 */
#include "heap/HeapHeader.h"

#include <cstring>

#include "heap/ByteAccess.h"
#include "memory/qlHandleMemory.h"
#include "bytes/qlByteOrder.h"

using namespace qlheap;

namespace {

struct HeaderFields {
    bool bigEndian;
    uint32_t headerLength;
    uint32_t version;
    char type[4];
};

// The parts of the header both the in-memory check and the file's root share.
qlInternalStatus readHeader(const uint8_t* h, const char* type, HeaderFields* out)
{
    // The mark is read big-endian whatever the heap's order, because it decides how the header's
    // numbers are read.
    const uint16_t mark = qlLoadBE16(h);
    if (mark != kMarkBig && mark != kMarkLittle)
        return qlstatus::kBadFormat;
    out->bigEndian = mark == kMarkBig;
    if (std::memcmp(h + 6, "HEAP", 4) != 0)
        return qlstatus::kBadFormat;
    // A null type accepts a heap of any type.
    if (type && std::memcmp(h + 10, type, 4) != 0)
        return qlstatus::kBadFormat;
    std::memcpy(out->type, h + 10, 4);
    out->headerLength = qlLoad32(h + 2, out->bigEndian);
    // A longer header is allowed, as the data is located by this length rather than by the fixed
    // size.
    if (out->headerLength < kHeaderSize)
        return qlstatus::kBadFormat;
    out->version = qlLoad32(h + 14, out->bigEndian);
    return 0;
}

}  // namespace

qlInternalStatus qlCheckHeapHeader(qlPropHeapObject* heap, const char* type)
{
    const uint32_t size = qlMemSize(heap->image);
    if (!heap->image || size < kHeaderSize)
        return qlstatus::kBadFormat;
    HeaderFields f{};
    if (const qlInternalStatus s = readHeader(heap->image, type, &f))
        return s;
    // Keeps the data pointer inside the image and the heap length below from wrapping. The heap
    // descriptor is filled only after this last check.
    if (f.headerLength > size)
        return qlstatus::kBadFormat;
    heap->byteOrder = f.bigEndian ? 1 : 0;
    std::memcpy(heap->heapType, f.type, 4);
    heap->heapType[4] = '\0';
    heap->headerLength = f.headerLength;
    heap->version = f.version;
    // This points into the image and owns nothing, so it is valid only as long as the image.
    heap->heapData = heap->image + f.headerLength;
    heap->heapLength = size - f.headerLength;
    return 0;
}

qlInternalStatus qlReadAtOffset(qlParserStream* stream, uint32_t offset, void* destination, uint32_t length)
{
    uint16_t err = 0;
    // The seek takes a signed 32-bit position, so a larger offset would turn negative.
    if (offset > 0x7FFFFFFF)
        return qlstatus::kBadFormat;
    qlParserStreamSeek(stream, qlparser::kFromStart, static_cast<int32_t>(offset), &err);
    if (err)
        return err;
    const uint32_t got = qlParserStreamReadAll(stream, destination, length, &err);
    if (err)
        return err;
    // A short read counts as a bad format even when the stream reports no error.
    return got == length ? 0 : qlstatus::kBadFormat;
}

qlInternalStatus qlOpenVkfRoot(qlParserStream* stream, const char* type, qlVkfRoot* out)
{
    // Zeroing first leaves the directory null on every failure, so closing the root afterwards has
    // no directory block to release.
    std::memset(out, 0, sizeof *out);
    out->stream = stream;
    uint16_t err = 0;
    const uint32_t fileLength = qlParserStreamLength(stream, &err);
    if (err)
        return err;
    if (fileLength < kHeaderSize)
        return qlstatus::kBadFormat;
    uint8_t header[kHeaderSize];
    if (const qlInternalStatus s = qlReadAtOffset(stream, 0, header, kHeaderSize))
        return s;
    HeaderFields f{};
    if (const qlInternalStatus s = readHeader(header, type, &f))
        return s;
    if (f.headerLength > fileLength)
        return qlstatus::kBadFormat;
    out->fileLength = fileLength;
    out->headerLength = f.headerLength;
    out->version = f.version;
    out->byteOrder = f.bigEndian ? 1 : 0;

    const uint32_t heapLength = fileLength - f.headerLength;
    // Too short for a count and an offset word, the heap is accepted as having no directory; later
    // requests are then all not found.
    if (heapLength <= 5)
        return 0;
    uint8_t word[4];
    if (const qlInternalStatus s = qlReadAtOffset(stream, fileLength - 4, word, 4))
        return s;
    const uint32_t directoryOffset = qlLoad32(word, f.bigEndian);
    // With 1000 bytes in the file and a 100-byte header, the heap has 900 bytes and the directory
    // may start at 894 at the latest. With five entries, 52 bytes, it must start by 844.
    if (directoryOffset > heapLength - 6)
        return qlstatus::kBadFormat;
    uint8_t countBytes[2];
    if (const qlInternalStatus s = qlReadAtOffset(stream, f.headerLength + directoryOffset, countBytes, 2))
        return s;
    const uint16_t count = qlLoad16(countBytes, f.bigEndian);
    const uint32_t tableSize = qlHeapTableSize(count);
    // The directory has to end before the directory-offset word.
    if (uint64_t(directoryOffset) + tableSize > heapLength - 4)
        return qlstatus::kBadFormat;
    auto* directory = static_cast<uint8_t*>(qlAllocBlock(tableSize));
    if (!directory)
        return qlstatus::kNoMemory;
    if (const qlInternalStatus s = qlReadAtOffset(stream, f.headerLength + directoryOffset, directory, tableSize)) {
        qlFreeMem(directory);
        return s;
    }
    qlHeapDirectory h{directory, directoryOffset, 0};
    // The table was read again after its count, so this also checks that both counts agree before
    // any entry is converted.
    qlInternalStatus s = qlHeapDirAttach(&h, out->byteOrder, 0, tableSize);
    if (s == 0)
        s = qlHeapDirValidate(&h, directoryOffset);
    if (s != 0) {
        qlFreeMem(directory);
        return s;
    }
    // Ownership passes to the root only here; until then each failure path frees the block itself.
    out->directory = directory;
    out->directoryOffset = directoryOffset;
    out->count = count;
    return 0;
}

qlInternalStatus qlReadVkfRootRecords(qlVkfRoot* root, qlVkfRootRequest* list)
{
    // All requests are cleared before any is served, so the cleanup at the end cannot free an
    // uninitialised pointer.
    for (qlVkfRootRequest* r = list; r->type != 0; ++r) {
        r->found = 0;
        r->data = nullptr;
    }
    qlInternalStatus status = 0;
    for (qlVkfRootRequest* r = list; r->type != 0 && status == 0; ++r) {
        if (!root->directory)
            continue;
        qlHeapDirectory h{root->directory, root->directoryOffset, 0};
        const uint16_t set[] = {1, r->type};
        uint16_t index = 0;
        qlHeapEntryInfo info{};
        const qlInternalStatus found = qlHeapDirFind(&h, 1, set, &index, &info);
        if (found == qlstatus::kNotFound)
            continue;
        if (found != 0) {
            status = found;
            break;
        }
        // The 64-bit sum keeps offset plus header length, and then the record length, from
        // wrapping before the comparison with the file length.
        const uint64_t offset = uint64_t(info.offset) + root->headerLength;
        if (offset + info.length > root->fileLength) {
            status = qlstatus::kBadDirectory;
            break;
        }
        r->found = 1;
        r->offset = static_cast<uint32_t>(offset);
        r->size = info.length;
        if (r->wantData) {
            // On success the caller owns this block.
            r->data = static_cast<uint8_t*>(qlAllocBlock(info.length));
            if (!r->data) {
                status = qlstatus::kNoMemory;
                break;
            }
            status = qlReadAtOffset(root->stream, r->offset, r->data, r->size);
        }
    }
    // One failure withdraws the data of every request, including those already read. Their found,
    // offset and size values remain, so the caller must go by the status.
    if (status != 0) {
        for (qlVkfRootRequest* r = list; r->type != 0; ++r) {
            qlFreeMem(r->data);
            r->data = nullptr;
        }
    }
    return status;
}

void qlCloseVkfRoot(qlVkfRoot* root)
{
    // Neither the stream nor record blocks already handed out are released here.
    qlFreeMem(root->directory);
    std::memset(root, 0, sizeof *root);
}
