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
#include "support/RuntimeList.h"

using qltest::Bytes;
using qltest::MemoryFile;

namespace {

// Runs the parse library over one input, with each helper covering a group of related calls. Most
// helpers wrap the same bytes in new memory streams, while the heap helper copies them into a
// handle-memory block. Most statuses are ignored, because an error is a valid answer to arbitrary
// bytes; they are checked where a later step depends on the result. Blocks that the calls hand out
// are released inside the helper, since the entry point compares the live block count before and
// after and aborts on a difference.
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
    // The second detection below reuses `heap` and `exif`, so the blocks of the first must go now
    // or their pointers would be overwritten and lost.
    qlFreeDetection(&heap, &exif, &payloads);

    qlExtensionInfo extensions{};
    MemoryFile again(data);
    qlParserStreamOnClient(again.stream(), &adapter);
    qlDetectJpegForProperties(&adapter.stream, &kind, &exif, &extensions, &heap, &sof, &jfif);
    // The JPEG detection takes no payload record, so null stands in its place, and the extension
    // data has a free call of its own.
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
    // The second parse passes null for four of the five records, which exercises a caller that
    // wants the full view alone.
    MemoryFile bare(data);
    uint8_t kind = 0;
    QLParseStream2(bare.stream(), nullptr, &full, nullptr, nullptr, nullptr, &kind);
}

void embeddedImages(const Bytes& data)
{
    // Both streams are created inside the loop, so the second value does not start at the
    // position, or with the output, that the first one left.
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
        // These calls work on parser streams, so the input and the sink each need an adapter over
        // their client stream first.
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
    // The branches below trust `kind` and the records only after a zero status, but the free at
    // the end runs either way.
    if (qlDetectFile(&adapter.stream, &kind, &heap, &exif, &sof, &jfif, &raw, &payloads) == 0) {
        // The walk reads 271, goes down through 34665 to read 36867 and locate 37500, comes back
        // up, and steps to the next IFD for 513. Each descent needs its matching leave before the
        // chain can go on.
        qlExifPropRequest list[] = {qlExifRead(271, 2, 0),   qlExifKind(QL_EXIF_ENTER_SUB_IFD, 34665),
                                    qlExifRead(36867, 2, 0), qlExifKind(QL_EXIF_LOCATE, 37500),
                                    qlExifKind(QL_EXIF_LEAVE_SUB_IFD), qlExifKind(QL_EXIF_NEXT_IFD),
                                    qlExifRead(513, 4, 0),   qlExifKind(QL_EXIF_END)};
        if (kind == qlkind::kExifJpeg) {
            // The lengths are unsigned, so a TIFF part of 8 bytes or fewer must give 0; 5 minus 8
            // would wrap to 4294967293.
            qlLocateExifProperties(&exif, list, 8, exif.tiffLength > 8 ? exif.tiffLength - 8 : 0);
        } else if (kind == qlkind::kExifTiff) {
            qlBufReader reader;
            if (qlBufReaderOpen(&adapter.stream, 1024, &reader) == 0) {
                // The byte order and IFD0 offset come from the detection above, so `exif` has to
                // stay alive until this walk is over.
                qlExifStreamContext context{&adapter.stream, &reader, nullptr, 0, exif.byteOrder, 0, exif.ifd0Offset};
                qlLocateExifPropertiesInStream(&context, list, 64);
                // Reads that were found carry handle-memory blocks which belong to the caller now.
                // The kind check leaves out the located entry, whose data is not freed here.
                for (const qlExifPropRequest& r : list)
                    if (r.kind == QL_EXIF_READ && r.found)
                        qlFreeMem(r.data);
                qlBufReaderClose(&reader);
            }
        } else if (heap.image) {
            // The writer gets its own file, while `heap` still describes what detection found in
            // the same bytes. An image found under any other kind goes through neither rewrite.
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

// The VK2 header, its chain and the second-generation module's kind of request list.
void vk2Module(MemoryFile& file, qlVK2BaseInfo& info, uint8_t& order)
{
    // A failure alone does not end the walk: if the chain broke later on, IFD0 may already be
    // known and is still worth parsing.
    if (qlParseGetVK2BaseInfo(file.stream(), &info, &order, 1) != 0 && info.ifdOffset[0] == 0)
        return;
    uint8_t block[4096];
    uint32_t word = 0;
    // Two sub-IFDs are entered one inside the other, so two leaves are needed to return to IFD0.
    // Two steps then reach IFD2 for 256 and 273, and one more reaches IFD3 for 50752.
    qlExifPropRequest list[] = {qlExifRead(274, 3, 2),          qlExifKind(QL_EXIF_ENTER_SUB_IFD, 34665),
                                qlExifRead(34855, 3, 2),        qlExifKind(QL_EXIF_ENTER_SUB_IFD, 37500),
                                qlExifRead(16, 4, 4),           qlExifRead(41, 1, 692),
                                qlExifRead(224, 3, 34),         qlExifKind(QL_EXIF_LEAVE_SUB_IFD),
                                qlExifKind(QL_EXIF_LEAVE_SUB_IFD), qlExifKind(QL_EXIF_NEXT_IFD),
                                qlExifKind(QL_EXIF_NEXT_IFD),   qlExifRead(256, 3, 2),
                                qlExifRead(273, 4, 4),          qlExifKind(QL_EXIF_NEXT_IFD),
                                qlExifRead(50752, 3, 6),        qlExifKind(QL_EXIF_END)};
    // Reads of up to 4 bytes share `word` and the larger ones share `block`, whose 4096 bytes
    // cover the largest request of 692. Later reads overwrite earlier ones, which does not matter
    // because nothing looks at the values.
    for (qlExifPropRequest& r : list)
        if (r.kind == QL_EXIF_READ)
            r.data = r.capacity <= 4 ? static_cast<void*>(&word) : static_cast<void*>(block);
    qlParseVK2Property(file.stream(), info.ifdOffset[0], order, list);
}

// The property writer on a copy of the input: its locating walks over every file kind, the
// write-back rules with every record and a few runtime properties, and the single replace.
void propertyWriter(const Bytes& data)
{
    qlBaseFullViewProperties full{};
    full.view.imageKind = 2;
    full.view.width = 640;
    full.view.height = 480;
    // The 11 bytes are the ten characters and the terminating zero; the owner name below likewise
    // copies 5 plus 1.
    std::memcpy(full.view.modelName, "Fuzz Model", 11);
    qlBaseMovieProperties movie{};
    movie.view = full.view;
    qlBasePictureProperties picture{};
    picture.shootingTime = 1600000000;
    std::memcpy(picture.ownerName, "Owner", 6);
    qlBaseShootingProperties shooting{1.5f, 2.5f, 0.5f, 1.0f, 0x1234, 1, 0};
    qltest::RuntimeList list;
    // The first element equals the size of the whole array in bytes, 12 times 2.
    const uint16_t shorts[12] = {24, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // Eight bytes of character code come first, then the number 8 in little-endian order, then
    // that many characters, which makes 20.
    const uint8_t comment[20] = {'A', 'S', 'C', 'I', 'I', 0, 0, 0, 8, 0, 0, 0, 'c', 'o', 'm', 'm', 'e', 'n', 't', '!'};
    list.add(1, "comment", 8).add(2, shorts, 4).add(4, shorts, 8).add(7, qlOrientationInfo{90, 0});
    list.add(10, shorts).add(11, comment).add(12, uint16_t{160}).add(20, shorts, 6).add(22, shorts, 6);
    list.add(131, int32_t{270}).add(143, uint32_t{5}).add(144, uint32_t{6}).add(152, shorts, 8);
    list.add(350, 3.0f).add(47, shorts, 8).add(51, shorts, 4).add(266, shorts, 2);
    {
        MemoryFile file(data);
        QLParseReplaceProperties2(file.stream(), &full, &movie, &picture, &shooting, list.list());
    }
    // Twenty values are given for 24 bytes, so the last four are zero.
    const uint8_t source[24] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    // Each selector starts from the unchanged input, because an earlier replace may already have
    // written into its file.
    for (uint32_t selector : {0x00030112u, 0x01129003u, 0x00440008u, 0x00010805u, 0x1100180eu, 0x00521029u}) {
        MemoryFile file(data), from(Bytes(source, source + sizeof source));
        uint8_t kind = 0;
        QLParseReplaceSingleProperty(file.stream(), &kind, selector, from.stream());
    }
    {
        qltest::RuntimeList thumbnail;
        // The leading 8 in little-endian order counts the bytes after it, which open with the JPEG
        // start and end markers; 4 plus 8 gives 12.
        const uint8_t newThumb[12] = {8, 0, 0, 0, 0xFF, 0xD8, 0xFF, 0xD9, 0, 0, 0, 0};
        thumbnail.add(5, newThumb).add(7, qlOrientationInfo{180, 1});
        MemoryFile a(data), b(data);
        qlExifPropBuffer buffer{};
        if (qlParseGetExifPropBufferWithReplace(a.stream(), &full, &picture, &shooting, thumbnail.list(), &buffer) == 0)
            qlParseFreeExifBuffer(&buffer);
        qlApp1Info app1{};
        qlExtensionInfo extensions{};
        if (qlParseExifJpegMakeImageProperty(b.stream(), &full, &picture, &shooting, thumbnail.list(), &app1,
                                             &extensions) == 0)
            qlParseFreeApp1Info(&app1);
        // This runs even when the call failed, so the record has to start out zeroed.
        qlParseFreeExtensionInfo(&extensions);
    }
}

// The checks and small readers that take a whole stream: conformance check, trailer, frame
// header copy, sound, VK2 and IIM.
void checksAndReaders(const Bytes& data)
{
    {
        MemoryFile file(data);
        uint16_t tag = 0;
        int16_t rotated = 0;
        QLParseJpegCheck(file.stream(), 0, &tag, &rotated);
    }
    {
        // The four calls share one stream and nothing rewinds it between them, so each meets the
        // position the one before left.
        MemoryFile file(data), out;
        int16_t flag = 0;
        QLParseHasOrvanOptionalData(file.stream(), &flag);
        QLParseGetSOFData(file.stream(), out.stream());
        qlWaveInfo wave{};
        QLParseGetWAVEInfo(file.stream(), &wave);
        qlSoundProperties sound{};
        QLParseSoundProperties(file.stream(), &sound);
    }
    {
        MemoryFile file(data);
        // Zeroed so that vk2Module can recognise a missing IFD0 by its offset of 0.
        qlVK2BaseInfo info{};
        uint8_t order = 0;
        vk2Module(file, info, order);
    }
    {
        MemoryFile file(data), out, container, out2, copy(data);
        QLParseGetIIMInfo(file.stream(), out.stream());
        QLParseReadPreserveIIMInfo(copy.stream(), out2.stream());
        MemoryFile iim(data), preserved;
        QLParseMakePreserveIIMInfo(1, iim.stream(), preserved.stream());
        // Six bytes hold the fields before `data` in qlIimRecord, and four hold the data. The
        // length sits at byte 2, so it is copied in bytewise instead of being stored through a
        // pointer.
        qltest::Bytes record(6 + 4);
        record[0] = 2;
        record[1] = 120;
        const uint32_t length = 4;
        std::memcpy(record.data() + 2, &length, 4);
        // The null entry marks the end of the list.
        qlIimRecord* records[] = {reinterpret_cast<qlIimRecord*>(record.data()), nullptr};
        MemoryFile writable(data);
        QLParseReplaceIIMInfo(writable.stream(), records);
    }
}

// The input as a heap image: walk it with nested requests and merge nothing into it.
void heapImage(const Bytes& data)
{
    // Besides skipping inputs too short to matter, this keeps the read of data[0] below in range.
    if (data.size() < 2)
        return;
    auto* block = static_cast<uint8_t*>(qlAllocBlock(static_cast<uint32_t>(data.size())));
    if (!block)
        return;
    std::memcpy(block, data.data(), data.size());
    qlPropHeapObject heap{};
    // No file header precedes the heap here, so both pointers name the same byte and headerLength
    // stays 0.
    heap.image = heap.heapData = block;
    heap.heapLength = static_cast<uint32_t>(data.size());
    // The low bit of the first byte picks the byte order, so inputs reach both: 0x1A gives 0 and
    // 0x1B gives 1. The byte remains part of the heap as well.
    heap.byteOrder = data[0] & 1;
    uint8_t buffer[64];
    void* copy = nullptr;
    void* copy2 = nullptr;
    // Requests with a size copy into `buffer`, and those with size 0 and a destination receive a
    // new block. 0x3002 contains 0x2804, so the first zero entry closes 0x2804, the second closes
    // 0x3002, and the last ends the list.
    qlHeapRequest list[] = {{0x0815, 0, buffer, 64}, {0x1803, 0, &copy, 0},  {0x3002, 0, nullptr, 0},
                            {0x1010, 0, buffer, 4},  {0x2804, 0, nullptr, 0}, {0x102A, 0, &copy2, 0},
                            {0, 0, nullptr, 0},      {0, 0, nullptr, 0},      {0x0810, 0, buffer, 3},
                            {0, 0, nullptr, 0}};
    qlParseHeapObject(heap, list);
    // Both pointers stay null if their record was not found, which qlFreeMem accepts.
    qlFreeMem(copy);
    qlFreeMem(copy2);
    qlHeapRequest locate[] = {{0x0815, 1, nullptr, 0}, {0x3002, 1, nullptr, 0}, {0x1010, 1, nullptr, 0},
                              {0x2804, 1, nullptr, 0}, {0x102A, 1, nullptr, 0}, {0, 0, nullptr, 0},
                              {0, 0, nullptr, 0},      {0x0810, 0, nullptr, 0}, {0, 0, nullptr, 0}};
    // The call takes the address of a pointer so that it can move it along, and an array name
    // cannot be moved.
    qlHeapRequest* cursor = locate;
    _GetHeapRecordEntryPtr(heap, &cursor);
    // A list holding only the end entry asks for no changes, so the merge has just the source to
    // work from.
    qlHeapRequest none[] = {{0, 0, nullptr, 0}};
    qlPropHeapObject merged{};
    qlParseMergePropertiesIntoHeapObject(&heap, none, &merged);
    qlParseFreeHeapObject(merged);
    // Freed last, because `heap` points into this block during all the calls above.
    qlFreeMem(block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    // The shift binds before the comparison, so inputs up to and including 1048576 bytes run. The
    // limit also keeps the casts of the size to 32 bits exact.
    if (size > 1 << 20)
        return 0;
    const Bytes data(bytes, bytes + size);
    // Comparing with this starting value instead of zero keeps blocks that were already live from
    // counting as leaks.
    const uint32_t live = qlMemTestLiveBlocks();
    detectAndFree(data);
    parseAll(data);
    embeddedImages(data);
    walksAndWriters(data);
    propertyWriter(data);
    checksAndReaders(data);
    heapImage(data);
    // A handle-memory block the library kept is a leak even when the allocator cannot tell.
    if (qlMemTestLiveBlocks() != live)
        std::abort();
    return 0;
}
