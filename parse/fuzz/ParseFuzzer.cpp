// Feeds arbitrary bytes to the detection and parse entry points as a camera file. Every entry
// point must answer with a status, read nothing outside the data and give back all the memory it
// took.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "detect/FileDetection.h"
#include "embedded/EmbeddedImages.h"
#include "exif/ExifRequests.h"
#include "heap/HeapContainer.h"
#include "stream/BufReader.h"
#include "tiff/TiffAccess.h"
#include "memory/qlHandleMemory.h"
#include "qlParse.h"
#include "support/ClientStreams.h"

using qltest::Bytes;
using qltest::MemoryFile;

namespace {

void detectAndFree(const Bytes& data)
{
    MemoryFile file(data);
    qlClientAdapter adapter;
    qlParserStreamOnClient(file.stream(), &adapter);
    uint16_t kind = 0;
    qlPropHeapObject heap{};
    qlExifPropBuffer exif{};
    qlSofInfo sof{};
    qlJfifInfo jfif{};
    qlTiffRawInfo raw{};
    qlOutputInfo payloads{};
    qlDetectFile(&adapter.stream, &kind, &heap, &exif, &sof, &jfif, &raw, &payloads);
    qlFreeDetection(&heap, &exif, &payloads);

    qlExtensionInfo extensions{};
    MemoryFile again(data);
    qlParserStreamOnClient(again.stream(), &adapter);
    qlDetectJpegForProperties(&adapter.stream, &kind, &exif, &extensions, &heap, &sof, &jfif);
    qlFreeDetection(&heap, &exif, nullptr);
    qlParseFreeExtensionInfo(&extensions);
}

void parseAll(const Bytes& data)
{
    MemoryFile file(data), out1, out2, out3, thumbnail;
    qlBaseViewProperties view;
    qlBaseFullViewProperties full;
    qlBaseMovieProperties movie;
    qlBasePictureProperties picture;
    qlBaseShootingProperties shooting;
    QLParseThumbnailFileStreamEx2(file.stream(), static_cast<uint32_t>(data.size()), &view, &full, &movie, &picture,
                                  &shooting, out1.stream(), out2.stream(), out3.stream(), thumbnail.stream());
    MemoryFile bare(data);
    uint8_t kind = 0;
    QLParseStream2(bare.stream(), nullptr, &full, nullptr, nullptr, nullptr, &kind);
}

void embeddedImages(const Bytes& data)
{
    for (uint8_t which : {1, 2}) {
        MemoryFile file(data), out;
        qlParseGetJpegDataFromQlRAW(file.stream(), which, out.stream());
    }
    int16_t w = 0, h = 0;
    MemoryFile a(data), outA, b(data), outB, c(data), outC;
    qlParseGetLCDDataFromTiffRAW(a.stream(), &w, &h, outA.stream());
    qlParseGetTWAINThumbnailDataFromTiffRAW(b.stream(), &w, &h, outB.stream());
    qlMakerNoteInfo info{};
    qlParseGetDCFMakerNote(c.stream(), &info, outC.stream());
}

// The smaller walks, the locating readers and the in-place writers (on a copy of the input).
void walksAndWriters(const Bytes& data)
{
    {
        MemoryFile file(data), out;
        qlClientAdapter in, to;
        qlParserStreamOnClient(file.stream(), &in);
        qlParserStreamOnClient(out.stream(), &to);
        qlJpegInfo info{};
        qlJpegInfoEx infoEx{};
        qlGetJpegInfo(&in.stream, &info);
        qlGetJpegInfoEx(&in.stream, &infoEx);
        qlCopyJpegFrameHeader(&in.stream, &to.stream);
        char model[32], maker[32];
        qlReadTiffMakeModel(&in.stream, model, sizeof model, maker, sizeof maker);
    }
    MemoryFile file(data);
    qlClientAdapter adapter;
    qlParserStreamOnClient(file.stream(), &adapter);
    uint16_t kind = 0;
    qlPropHeapObject heap{};
    qlExifPropBuffer exif{};
    qlSofInfo sof{};
    qlJfifInfo jfif{};
    qlTiffRawInfo raw{};
    qlOutputInfo payloads{};
    if (qlDetectFile(&adapter.stream, &kind, &heap, &exif, &sof, &jfif, &raw, &payloads) == 0) {
        qlExifPropRequest list[] = {qlExifRead(271, 2, 0),   qlExifKind(QL_EXIF_ENTER_SUB_IFD, 34665),
                                    qlExifRead(36867, 2, 0), qlExifKind(QL_EXIF_LOCATE, 37500),
                                    qlExifKind(QL_EXIF_LEAVE_SUB_IFD), qlExifKind(QL_EXIF_NEXT_IFD),
                                    qlExifRead(513, 4, 0),   qlExifKind(QL_EXIF_END)};
        if (kind == qlkind::kExifJpeg) {
            qlLocateExifProperties(&exif, list, 8, exif.tiffLength > 8 ? exif.tiffLength - 8 : 0);
        } else if (kind == qlkind::kExifTiff) {
            qlBufReader reader;
            if (qlBufReaderOpen(&adapter.stream, 1024, &reader) == 0) {
                qlExifStreamContext context{&adapter.stream, &reader, nullptr, 0, exif.byteOrder, 0, exif.ifd0Offset};
                qlLocateExifPropertiesInStream(&context, list, 64);
                for (const qlExifPropRequest& r : list)
                    if (r.kind == QL_EXIF_READ && r.found)
                        qlFreeMem(r.data);
                qlBufReaderClose(&reader);
            }
        } else if (heap.image) {
            MemoryFile copy(data);
            qlClientAdapter writer;
            qlParserStreamOnClient(copy.stream(), &writer);
            if (kind == qlkind::kHeapFile)
                qlRewriteVkfImageProps(&writer.stream, &heap);
            else if (kind == qlkind::kTiffRaw)
                qlRewriteTiffRawHeap(&writer.stream, &heap);
        }
    }
    qlFreeDetection(&heap, &exif, &payloads);
}

// The input as a heap image: walk it with nested requests and merge nothing into it.
void heapImage(const Bytes& data)
{
    if (data.size() < 2)
        return;
    auto* block = static_cast<uint8_t*>(qlAllocBlock(static_cast<uint32_t>(data.size())));
    if (!block)
        return;
    std::memcpy(block, data.data(), data.size());
    qlPropHeapObject heap{};
    heap.image = heap.heapData = block;
    heap.heapLength = static_cast<uint32_t>(data.size());
    heap.byteOrder = data[0] & 1;
    uint8_t buffer[64];
    void* copy = nullptr;
    void* copy2 = nullptr;
    qlHeapRequest list[] = {{0x0815, 0, buffer, 64}, {0x1803, 0, &copy, 0},  {0x3002, 0, nullptr, 0},
                            {0x1010, 0, buffer, 4},  {0x2804, 0, nullptr, 0}, {0x102A, 0, &copy2, 0},
                            {0, 0, nullptr, 0},      {0, 0, nullptr, 0},      {0x0810, 0, buffer, 3},
                            {0, 0, nullptr, 0}};
    qlParseHeapObject(heap, list);
    qlFreeMem(copy);
    qlFreeMem(copy2);
    qlHeapRequest none[] = {{0, 0, nullptr, 0}};
    qlPropHeapObject merged{};
    qlParseMergePropertiesIntoHeapObject(&heap, none, &merged);
    qlParseFreeHeapObject(merged);
    qlFreeMem(block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size > 1 << 20)
        return 0;
    const Bytes data(bytes, bytes + size);
    const uint32_t live = qlMemTestLiveBlocks();
    detectAndFree(data);
    parseAll(data);
    embeddedImages(data);
    walksAndWriters(data);
    heapImage(data);
    // A handle-memory block the library kept is a leak even when the allocator cannot tell.
    if (qlMemTestLiveBlocks() != live)
        std::abort();
    return 0;
}
