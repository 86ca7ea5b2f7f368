/*
 * Writes an Exif JPEG by sending the picture's JPEG through a hook stream that swaps its first 20
 * bytes for a new head. qlDcfWrite drives one DcfWriter in a fixed order: check the streams, read
 * the records, rotate a source that is not final, build the thumbnail, build the Exif block around
 * it, then encode or copy the picture. Each step leaves its results in members that later steps
 * read. The head must be complete before the picture starts, because the hook writes it with the
 * first chunk.
 */
#include "LbDcfWriter.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "DevJfifHeader.h"
#include "DevStage.h"
#include "LbOutsideCalls.h"
#include "LbPropertyLists.h"
#include "LbStatus.h"
#include "LbStreamCalls.h"
#include "memory/qlHandleMemory.h"
#include "streams/qlStreams.h"

namespace devlibb {

namespace {

// Full size of the thumbnail buffer, property head included, so 115,194 bytes are left for the
// JPEG itself.
constexpr uint32_t kThumbnailBuffer = 115200;
constexpr uint32_t kPadChunk = 512 * 1024;
// Start of image (2 bytes) plus a JFIF APP0 segment without a thumbnail (2 marker bytes and a
// length of 16).
constexpr uint32_t kDroppedHead = 20;
// The dropped head less the 2 bytes of a JPEG's own start of image.
constexpr uint32_t kPad = 18;

// The stream the JPEG goes into: it writes the DCF head in front of the first chunk.
struct HookContext {
    qllStream* target;  // the output's progress stream
    bool headerWritten;
    // Borrowed from the writer's exif_, which must stay alive until the picture has been written.
    const uint8_t* exif;
    uint32_t exifLength;
    // Pointers to the writer's own records; one without data or with length 0 is skipped when the
    // head is written.
    const qlAppMarkerRecord* app[3];  // APP2, APP13, second APP1
    // Start of image, APP1 marker and the segment length, which stays 0 until MakeExifBlock fills
    // it in.
    uint8_t header[6];
};

void HookOpen(void* c, uint16_t mode, qllStatus* s) { qlStreamOpen(static_cast<HookContext*>(c)->target, mode, s); }
void HookClose(void* c, qllStatus* s) { qlStreamClose(static_cast<HookContext*>(c)->target, s); }
void HookRead(void* c, void* b, uint32_t* n, qllStatus* s)
{
    qlReadExact(static_cast<HookContext*>(c)->target, b, *n, kLibraryBase, s);
}
void HookSeek(void* c, uint16_t origin, int32_t offset, qllStatus* s)
{
    *s = 0;
    qllStream* t = static_cast<HookContext*>(c)->target;
    // An output without a seek call counts as a successful seek that moves nothing.
    if (t->seek != nullptr)
        t->seek(t->context, origin, offset, s);
}
uint32_t HookTell(void* c, qllStatus* s)
{
    *s = 0;
    qllStream* t = static_cast<HookContext*>(c)->target;
    return t->tell != nullptr ? t->tell(t->context, s) : 0;
}
void HookProgress(void* c, uint16_t code, qllStatus* s) { qlStreamProgress(static_cast<HookContext*>(c)->target, code, s); }

void HookWrite(void* context, const void* buffer, uint32_t* length, qllStatus* status)
{
    auto* c = static_cast<HookContext*>(context);
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    // Once the head is out, later chunks pass through unchanged.
    if (c->headerWritten) {
        qlWriteExact(c->target, bytes, *length, kLibraryBase, status);
        return;
    }
    // The 20 bytes to drop must all lie in the first chunk, since nothing is carried over to the
    // next call.
    if (*length < kDroppedHead) {
        *status = kErrBadKind;
        return;
    }
    qlWriteExact(c->target, c->header, 6, kLibraryBase, status);
    if (*status == 0)
        qlWriteExact(c->target, c->exif, c->exifLength, kLibraryBase, status);
    // The chunk's first 2 bytes still belong to the APP1 segment: MakeExifBlock counts them in its
    // length, so leaving them out would make a reader run 2 bytes into the next segment.
    if (*status == 0)
        qlWriteExact(c->target, bytes, 2, kLibraryBase, status);
    // These segments follow the Exif segment in array order: APP2, APP13, then the second APP1.
    for (const qlAppMarkerRecord* r : c->app)
        if (*status == 0 && r != nullptr && r->length != 0 && r->data != nullptr)
            qlWriteExact(c->target, r->data, r->length, kLibraryBase, status);
    if (*status == 0)
        qlWriteExact(c->target, bytes + kDroppedHead, *length - kDroppedHead, kLibraryBase, status);
    // Set after the last piece has gone out without error, so a failed head is not taken for a
    // written one.
    if (*status == 0)
        c->headerWritten = true;
}

// The thumbnail JPEG collected behind a 6-byte property head; the encoder's own start of image
// and JFIF segment give way to a bare start of image.
struct ThumbContext {
    uint8_t* buffer;
    bool firstDone;
    // Next free byte in the buffer; it starts behind the property head, so the final length is
    // this value less the head.
    uint32_t offset;
};

// The collecting stream has nothing to open, close, seek or report, so these calls succeed without
// effect; a read gives 0 bytes and the position is reported as 0.
void ThumbOk(void*, uint16_t, qllStatus* s) { *s = 0; }
void ThumbCloseOk(void*, qllStatus* s) { *s = 0; }
void ThumbRead(void*, void*, uint32_t* n, qllStatus* s) { *n = 0, *s = 0; }
void ThumbSeek(void*, uint16_t, int32_t, qllStatus* s) { *s = 0; }
uint32_t ThumbTell(void*, qllStatus* s) { *s = 0; return 0; }
void ThumbProgress(void*, uint16_t, qllStatus* s) { *s = 0; }

// A thumbnail that does not fit the buffer is refused rather than written past it.
void ThumbWrite(void* context, const void* buffer, uint32_t* length, qllStatus* status)
{
    *status = 0;
    auto* c = static_cast<ThumbContext*>(context);
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    uint32_t n = *length;
    if (!c->firstDone) {
        // Two bytes for the new start of image plus what remains of the chunk must fit: with the
        // offset at 6, a first chunk of 1,020 bytes needs 1,002 and moves the offset to 1,008.
        if (n < kDroppedHead || c->offset + 2 + (n - kDroppedHead) > kThumbnailBuffer) {
            *status = kErrBadKind;
            return;
        }
        c->buffer[c->offset] = 0xFF;
        c->buffer[c->offset + 1] = 0xD8;
        std::memcpy(c->buffer + c->offset + 2, bytes + kDroppedHead, n - kDroppedHead);
        c->offset += 2 + (n - kDroppedHead);
        c->firstDone = true;
        return;
    }
    // Summed in 64 bits, so a huge length cannot wrap round and pass the test; filling the buffer
    // to its last byte is allowed.
    if (uint64_t(c->offset) + n > kThumbnailBuffer) {
        *status = kErrBadKind;
        return;
    }
    std::memcpy(c->buffer + c->offset, bytes, n);
    c->offset += n;
}

qllStream Record(void* context, qllOpenProc open, qllCloseProc close, qllReadProc read, qllWriteProc write,
                 qllSeekProc seek, qllTellProc tell, qllProgressProc progress, uint16_t mode)
{
    // The record keeps the bare context pointer, so the context must outlive the stream.
    return qllStream{context, 0, 2, mode, open, close, read, write, seek, tell, progress};
}

// Copies a JPEG into a hooked stream behind 18 zero bytes, so that with the JPEG's own start of
// image they fill the 20 bytes the hook drops and the JPEG passes unchanged.
int32_t qlWriteJpegWithHeaderPad(qllStream* source, qllStream* target)
{
    qllStatus s = 0;
    if (qlStreamOpen(source, QLL_OPEN_READ, &s); s != 0)
        return s;
    uint32_t size = 0;
    // The size is used for percentages alone. A source that cannot seek and tell leaves it at 0,
    // and the copy then runs without progress in mode 3.
    if (source->tell != nullptr && source->seek != nullptr) {
        const uint32_t start = source->tell(source->context, &s);
        source->seek(source->context, QLL_SEEK_END, 0, &s);
        size = source->tell(source->context, &s);
        // Back to where the stream stood, or the copy would start at its end.
        source->seek(source->context, QLL_SEEK_START, int32_t(start), &s);
    }
    std::vector<uint8_t> chunk(kPadChunk, 0);
    qlStreamOpen(target, QLL_OPEN_WRITE, &s);
    uint32_t done = 0;
    bool first = true;
    while (s == 0) {
        // The first read lands behind 18 of the zeros the vector was filled with; later reads use
        // the whole chunk. An empty source sends just those 18 bytes, which both collecting hooks
        // refuse as shorter than 20.
        const uint32_t offset = first ? kPad : 0;
        uint32_t n = kPadChunk - offset;
        qllStatus r = 0;
        source->read(source->context, chunk.data() + offset, &n, &r);
        // End of file is not a failure here: the bytes that came with it are still written, and
        // the short count ends the loop.
        if (r != 0 && r != QL_STREAM_END_OF_FILE) {
            s = r;
            break;
        }
        // A read that reports more than was asked for cannot push the write past the chunk.
        n = std::min(n, kPadChunk - offset);
        if (n + offset > 0)
            qlWriteExact(target, chunk.data(), n + offset, kLibraryBase, &s);
        done += n;
        // The product needs 64 bits: 50,000,000 bytes times 100 is already more than 32 bits hold.
        if (s == 0 && target->progressMode == 3 && size != 0)
            qlStreamProgress(target, uint16_t(std::min<uint64_t>(100, uint64_t(done) * 100 / size)), &s);
        first = false;
        // Less than asked for means the end, so a source has to fill each request until it runs
        // out.
        if (n < kPadChunk - offset)
            break;
    }
    if (s == 0 && target->progressMode == 2)
        qlStreamProgress(target, 100, &s);
    qllStatus closed = 0;
    qlStreamClose(source, &closed);
    qlStreamClose(target, &closed);
    return s;
}

bool Needs(qllStream* s, bool read)
{
    // A null stream counts as lacking its calls, so callers need no null test of their own
    // beforehand.
    return s != nullptr && s->seek != nullptr && s->tell != nullptr && (read ? s->read != nullptr : s->write != nullptr);
}

}  // namespace

bool qlSetApp1Length(uint8_t header[6], uint32_t length)
{
    // Tested before the header is touched, so a refused length leaves it as it was. A length of
    // 1004 (0x03EC) is stored as 03 EC.
    if (length > 0xFFFF)
        return false;
    header[4] = uint8_t(length >> 8);
    header[5] = uint8_t(length);
    return true;
}

int32_t DcfQualityOfCode331(uint32_t code)
{
    constexpr int32_t kQuality[] = {80, 86, 92, 93, 95, 96, 97, 98, 99};
    // Code 1 gives 80 and code 9 gives 99; 0 and anything above 9 give 100.
    return code >= 1 && code <= 9 ? kQuality[code - 1] : 100;
}

float DcfFactorOfCode9(uint16_t code, float otherwise)
{
    return devlib::DevDcfQualityFactor(code, otherwise);
}

namespace {

// One DCF write. What it takes on the way (the output's progress stage, the APP markers, the
// rotated copies, the thumbnail's buffer, the Exif block) is let go on every way out.
class DcfWriter {
public:
    explicit DcfWriter(const DcfRequest& q) : q_(q), list_(q.properties) {}
    ~DcfWriter();
    // A copy would release the same resources twice, and its hookStream_ would still point at the
    // hook_ of the first writer.
    DcfWriter(const DcfWriter&) = delete;
    DcfWriter& operator=(const DcfWriter&) = delete;

    int32_t CheckStreams();
    bool Start(int32_t* status);
    int32_t CheckPixels();
    void ReadRecords();
    int32_t RotateUnlessFinal();
    int32_t WriteThumbnailProperty();
    int32_t MakeExifBlock();
    int32_t EncodePicture();

private:
    int32_t EncodeThumbnail(qllStream* into, qlBaseFullViewProperties& description);
    void UpdateSizeRecords();

    // A reference, so the caller's request must live as long as the writer.
    const DcfRequest& q_;
    qlRuntimeTypeProperty* const* list_;
    int32_t thumbWidth_ = 160, thumbHeight_ = 120;
    // Working copy of the description; the geometry and kind changes made for encoding go here and
    // not into the caller's record.
    qlBaseFullViewProperties copy_{};
    uint8_t sourceKind_ = 0;
    bool jpegSource_ = false;
    qlBaseFullViewProperties jpegInfo_{};
    qllStream* progress_ = nullptr;
    qlAppMarkerRecord app2_{0xFF, 0xE2, 0, nullptr}, app13_{0xFF, 0xED, 0, nullptr}, app1_{0xFF, 0xE1, 0, nullptr};
    HookContext hook_{};
    qllStream hookStream_{};
    std::vector<qllStream*> rewritten_, rewrittenProgress_;
    uint8_t* thumbBuffer_ = nullptr;
    qlExifPropBuffer exif_{};
    size_t count_ = 0;
    std::vector<qlRuntimeTypeProperty*> props_;
    // -1 means that no record asked for a quality; EncodePicture tests for it.
    int32_t code9_ = -1, quality331_ = -1;
    uint8_t thumbKind_ = 0;
    qllStream* thumbnail_ = nullptr;
    qllStream* pixels_ = nullptr;
};

DcfWriter::~DcfWriter()
{
    // Start makes the progress stage before it takes anything else, so without one there is
    // nothing to release.
    if (progress_ == nullptr)
        return;
    ParseFreeAppMarkerData(&app2_);
    ParseFreeAppMarkerData(&app13_);
    ParseFreeAppMarkerData(&app1_);
    // These stages write into the memory streams and were created on progress_, so they go before
    // both.
    for (qllStream* p : rewrittenProgress_)
        devlib::qlDevDisposeProgressStage(p);
    for (qllStream* m : rewritten_)
        qlDisposeMemStream(m, 1);
    qlFreeMem(thumbBuffer_);
    if (exif_.block != nullptr)
        ParseFreeExifBuffer(&exif_);
    devlib::qlDevDisposeProgressStage(progress_);
}

// Every stream the write reads or writes has the calls it needs, and the output can be opened.
int32_t DcfWriter::CheckStreams()
{
    // Property 333 holds the thumbnail's width in its first word and the height in its second;
    // without it the size stays 160 x 120.
    if (const qlRuntimeTypeProperty* p = qlFindLastRuntimeProperty(list_, 333); p != nullptr && RecordLength(p) >= 4)
        thumbWidth_ = Get16(p, 0), thumbHeight_ = Get16(p, 2);
    if (!Needs(q_.pixels, true) || !Needs(q_.output, false) || (q_.thumbnail != nullptr && !Needs(q_.thumbnail, true)) ||
        q_.description == nullptr)
        return kErrStreamLacksCallback;
    qllStatus s = 0;
    // A trial open, so that an output that cannot be opened ends the write before any work is
    // done.
    qlStreamOpen(q_.output, QLL_OPEN_READ_WRITE, &s);
    if (s != 0)
        return s;
    qlStreamClose(q_.output, &s);
    return s;
}

// The source's description, the output's progress stage, the APP markers and the stream that
// puts the DCF head in front of the JPEG. False when the progress stage cannot be made.
bool DcfWriter::Start(int32_t* status)
{
    copy_ = *q_.description;
    sourceKind_ = copy_.view.imageKind;
    jpegSource_ = sourceKind_ == 2 || sourceKind_ == 5;
    if (jpegSource_) {
        // Opened just to have the JPEG's real dimensions filled in; EncodePicture takes them over
        // later.
        uintptr_t handle = 0;
        if (CodeOpen(q_.pixels, QLL_OPEN_READ, &jpegInfo_, &handle) == 0)
            CodeClose(handle);
    }
    *status = 0;
    progress_ = devlib::qlDevCreateProgressStage(nullptr, q_.output, 7, status);
    if (progress_ == nullptr)
        return false;
    ParseCreateAppMarkerDataEx(q_.sourceFile, q_.description, q_.picture, q_.shooting, list_, &app2_, q_.app2Mode);
    ParseCreateAppMarkerDataEx(q_.sourceFile, q_.description, q_.picture, q_.shooting, list_, &app13_, q_.app13Mode);
    ParseCreateAppMarkerDataEx(q_.sourceFile, q_.description, q_.picture, q_.shooting, list_, &app1_, q_.app1Mode);
    // The hook is given addresses of members. The Exif pointer and both length bytes are still
    // empty, so nothing may be written through it before MakeExifBlock has succeeded.
    hook_ = HookContext{progress_, false, nullptr, 0, {&app2_, &app13_, &app1_}, {0xFF, 0xD8, 0xFF, 0xE1, 0, 0}};
    // Takes on the progress mode of the stage behind it, because qlWriteJpegWithHeaderPad decides
    // by its target's mode whether to report.
    hookStream_ = Record(&hook_, HookOpen, HookClose, HookRead, HookWrite, HookSeek, HookTell, HookProgress,
                         progress_->progressMode);
    return true;
}

// A picture whose stored geometry is its own takes the view's; the pixels must open.
int32_t DcfWriter::CheckPixels()
{
    // Has to run before ReadRecords, whose portrait test compares the stored sides.
    if ((copy_.rawLayout & 2) == 0) {
        copy_.storedWidth = copy_.view.width;
        copy_.storedHeight = copy_.view.height;
        copy_.storedAspectRatio = copy_.view.aspectRatio;
        copy_.storedXResolution = copy_.view.xResolution;
        copy_.storedYResolution = copy_.view.yResolution;
    }
    qllStatus s = 0;
    qlStreamOpen(q_.pixels, QLL_OPEN_READ, &s);
    if (s == 0)
        qlStreamClose(q_.pixels, &s);
    return s;
}

// The quality the records ask for, and the thumbnail's kind with its portrait flag.
void DcfWriter::ReadRecords()
{
    while (list_ != nullptr && list_[count_] != nullptr)
        ++count_;
    props_.assign(list_, list_ + count_);
    for (qlRuntimeTypeProperty* p : props_) {
        // A code with either bit of 0x5000 set is kept whole in code9_, and the caller's record is
        // rewritten in place to 2 or 3. For example 0x5003 leaves 3 and becomes 2, while 0x5008
        // leaves 8 and becomes 3. The Exif block and the factor lookup in EncodePicture then see
        // the plain value.
        if (RecordId(p) == 9 && RecordLength(p) >= 2 && (Get16(p, 0) & 0x5000) != 0) {
            code9_ = Get16(p, 0);
            const uint16_t plain = uint16_t(code9_ ^ 0x5000);
            Set16(p, 0, plain <= 5 ? 2 : 3);
        }
        // With several such records the last one wins, as it does for property 9 above.
        if (RecordId(p) == 331 && RecordLength(p) >= 2)
            quality331_ = DcfQualityOfCode331(Get16(p, 0));
    }
    // Portrait: by property 32779, else by the second size group.
    bool portrait = copy_.storedWidth < copy_.storedHeight;
    // Two 32-bit sides, copied out because record data need not be aligned. They overrule the
    // stored size, and equal sides are not portrait.
    if (const qlRuntimeTypeProperty* p = qlFindLastRuntimeProperty(list_, 32779); p != nullptr && RecordLength(p) >= 8) {
        uint32_t w, h;
        std::memcpy(&w, RecordData(p), 4);
        std::memcpy(&h, RecordData(p) + 4, 4);
        portrait = w < h;
    }
    const qlRuntimeTypeProperty* p332 = qlFindLastRuntimeProperty(list_, 332);
    // Eight bytes are compared, the closing zero among them, so a longer text that merely begins
    // the same way does not match. Such a source with property 333 never gets the portrait flag,
    // and its thumbnail size is used unswapped.
    const bool rawdesk = p332 != nullptr && RecordLength(p332) >= 8 && std::memcmp(RecordData(p332), "Rawdesk", 8) == 0 &&
                         qlFindLastRuntimeProperty(list_, 333) != nullptr;
    thumbKind_ = q_.thumbnailKind;
    if (!rawdesk && portrait)
        thumbKind_ |= 0x80;
}

// A source that is not final has its JPEG thumbnail and JPEG pixels rotated into memory first.
int32_t DcfWriter::RotateUnlessFinal()
{
    thumbnail_ = q_.thumbnail;
    pixels_ = q_.pixels;
    // A final source is used as it stands, with no copy in memory.
    if (q_.sourceFinal)
        return 0;
    auto rewrite = [&](qllStream* from, uint32_t capacity, const char* name, qllStream** to) {
        qllStream* m = qlCreateGrowMemStream(capacity, QLL_PROGRESS_EVERY_STEP, nullptr, name);
        if (m == nullptr)
            return kNoMemStream;
        // Recorded as soon as it exists, so the destructor frees it even if a later step fails.
        rewritten_.push_back(m);
        int32_t e = 0;
        qllStream* p = devlib::qlDevCreateProgressStage(progress_, m, 7, &e);
        if (p == nullptr)
            return e;
        rewrittenProgress_.push_back(p);
        if (int32_t r = CodeRotateJPEG(from, p, 0, 0); r != 0)
            return r;
        *to = m;
        return 0;
    };
    // The low four bits are compared, so the portrait flag 0x80 does not hide a JPEG kind.
    if (thumbnail_ != nullptr && ((thumbKind_ & 0xF) == 2 || (thumbKind_ & 0xF) == 5))
        if (int32_t r = rewrite(thumbnail_, kThumbnailBuffer, "RotThumbStrm", &thumbnail_); r != 0)
            return r;
    if (jpegSource_)
        if (int32_t r = rewrite(pixels_, kPadChunk, "RotFullStrm", &pixels_); r != 0)
            return r;
    return 0;
}

// The thumbnail's JPEG into the stream that collects it: a JPEG thumbnail as it is, any other
// encoded from its rows.
int32_t DcfWriter::EncodeThumbnail(qllStream* into, qlBaseFullViewProperties& description)
{
    const uint8_t plainKind = thumbKind_ & 0x7F;
    // These kinds are copied as they are; the padding gives ThumbWrite the 20 bytes it drops.
    if (plainKind == 2 || plainKind == 5 || plainKind == 6)
        return qlWriteJpegWithHeaderPad(thumbnail_, into);
    qllStatus s = 0;
    uintptr_t handle = 0;
    int32_t status = CodeOpen(into, QLL_OPEN_WRITE, &description, &handle);
    // One row at 3 bytes per pixel; 160 pixels take 480 bytes.
    std::vector<uint8_t> row(size_t(thumbWidth_) * 3);
    qlStreamOpen(thumbnail_, QLL_OPEN_READ, &s);
    for (int32_t y = 0; y < thumbHeight_ && status == 0; ++y) {
        qlReadExact(thumbnail_, row.data(), uint32_t(row.size()), kLibraryBase, &s);
        status = s != 0 ? s : CodeTransferData(handle, row.data(), 1);
    }
    qlStreamClose(thumbnail_, &s);
    // An opened encoder is closed even after an error, but its closing status counts only if
    // nothing failed earlier.
    if (handle != 0) {
        const int32_t closed = CodeClose(handle);
        if (status == 0)
            status = closed;
    }
    return status;
}

// The thumbnail as property 5, in a buffer of its own behind its 6-byte property head.
int32_t DcfWriter::WriteThumbnailProperty()
{
    // The request check lets a null thumbnail through, but the write ends here without one.
    if (thumbnail_ == nullptr)
        return kErrNullArgument;
    qllStatus s = 0;
    qlStreamOpen(thumbnail_, QLL_OPEN_READ, &s);
    qlStreamClose(thumbnail_, &s);
    // A portrait thumbnail of 160 x 120 is described, read and encoded as 120 x 160, so the swap
    // comes before the description is filled.
    if (thumbKind_ & 0x80)
        std::swap(thumbWidth_, thumbHeight_);
    qlBaseFullViewProperties thumbD{};
    thumbD.view = {{}, 2, 8, 24, 1, uint16_t(thumbWidth_), uint16_t(thumbHeight_), 1.0f, 180, 180};
    thumbD.fileBitsPerPixel = 4.0f;
    thumbD.storedWidth = uint16_t(thumbWidth_), thumbD.storedHeight = uint16_t(thumbHeight_);
    thumbD.storedAspectRatio = 1.0f, thumbD.storedXResolution = 180, thumbD.storedYResolution = 180;
    if ((thumbBuffer_ = static_cast<uint8_t*>(qlAllocMem(kThumbnailBuffer))) == nullptr)
        return kErrNoMemory;
    // Collection starts behind the room for the property head, which can be filled in only when
    // the length is known. Context and stream are locals and serve this one encode.
    ThumbContext thumbContext{thumbBuffer_, false, QL_PROPERTY_HEADER_SIZE};
    qllStream thumbStream = Record(&thumbContext, ThumbOk, ThumbCloseOk, ThumbRead, ThumbWrite, ThumbSeek, ThumbTell,
                                   ThumbProgress, QLL_PROGRESS_NONE);
    if (const int32_t status = EncodeThumbnail(&thumbStream, thumbD); status != 0)
        return status;
    const uint16_t id5 = 5;
    // The offset counts the head as well: 5,006 means 5,000 bytes of JPEG.
    const uint32_t thumbLength = thumbContext.offset - QL_PROPERTY_HEADER_SIZE;
    std::memcpy(thumbBuffer_, &id5, 2);
    std::memcpy(thumbBuffer_ + 2, &thumbLength, 4);
    // Has to happen before MakeExifBlock, which hands these same records to the parse library.
    UpdateSizeRecords();
    return 0;
}

// The stored size into property 135, and property 327's word into property 10.
void DcfWriter::UpdateSizeRecords()
{
    if (qlRuntimeTypeProperty* p = qlFindLastRuntimeProperty(list_, 135); p != nullptr && RecordLength(p) >= 8) {
        // Bytes 4 to 7 of the caller's record are overwritten; a record shorter than 8 bytes is
        // left alone.
        Set16(p, 4, q_.description->storedWidth);
        Set16(p, 6, q_.description->storedHeight);
    }
    qlRuntimeTypeProperty* p327 = qlFindLastRuntimeProperty(list_, 327);
    qlRuntimeTypeProperty* p10 = qlFindLastRuntimeProperty(list_, 10);
    if (p327 != nullptr && p10 != nullptr && RecordLength(p327) >= 2 && RecordLength(p10) >= 4)
        Set16(p10, 2, Get16(p327, 0));
}

// The Exif block of the records with the thumbnail among them, as the head's APP1 segment.
int32_t DcfWriter::MakeExifBlock()
{
    // The buffer begins with an id and a length like any record, so it can join the list. The null
    // ends the list for the builders.
    props_.push_back(reinterpret_cast<qlRuntimeTypeProperty*>(thumbBuffer_));
    props_.push_back(nullptr);
    int32_t status = 0;
    if (q_.recordsComplete) {
        status = q_.sourceFinal ? ParseGetExifPropBufferWithReplace(q_.sourceFile, q_.description, props_.data(), &exif_)
                                : ParseCreateExifPropBuffer(q_.description, q_.picture, q_.shooting, props_.data(),
                                                            &exif_, true);
    } else {
        qlBaseShootingProperties unknown{-1.0f, 100.0f, 100.0f, -1.0f, -1, 0xFF, 0};
        qlBasePictureProperties picture = q_.picture != nullptr ? *q_.picture : qlBasePictureProperties{};
        status = q_.sourceFinal ? ParseGetExifPropBufferWithReplace(q_.sourceFile, q_.description, props_.data(), &exif_)
                                : ParseCreateExifPropBuffer(q_.description, &picture, &unknown, props_.data(), &exif_,
                                                            false);
    }
    qlFreeMem(thumbBuffer_);
    thumbBuffer_ = nullptr;
    // EncodePicture walks this list again and would otherwise read the freed buffer through its
    // last entry. The closing null goes as well.
    props_.resize(count_);  // property 5 went with its buffer
    if (status != 0)
        return status;
    hook_.exif = exif_.block;
    hook_.exifLength = exif_.length;
    // An Exif block too long for one segment is refused, not wrapped.
    if (exif_.block == nullptr || !qlSetApp1Length(hook_.header, exif_.length + 4))
        return kErrBadKind;
    return 0;
}

// The picture itself behind the head: a plain source encoded at the quality its records ask
// for, a JPEG source copied as it is.
int32_t DcfWriter::EncodePicture()
{
    if (jpegSource_) {
        copy_.view.width = copy_.storedWidth = jpegInfo_.view.width;
        copy_.view.height = copy_.storedHeight = jpegInfo_.view.height;
    }
    copy_.view.imageKind = 2;
    // Zero means that no rate was given; 1.9 then stands unless a property 9 changes it.
    if (copy_.fileBitsPerPixel == 0.0f)
        copy_.fileBitsPerPixel = 1.9f;
    for (const qlRuntimeTypeProperty* p : props_) {
        if (p != nullptr && RecordId(p) == 9 && RecordLength(p) >= 2) {
            copy_.fileBitsPerPixel = DcfFactorOfCode9(Get16(p, 0), copy_.fileBitsPerPixel);
            // Here the first property 9 of sufficient length decides.
            break;
        }
    }
    if (sourceKind_ == 4) {
        // Property 331 goes before a flagged property 9. With neither, the encoder works from the
        // description alone.
        if (quality331_ >= 0)
            return CodeEncodeViewWithQ(pixels_, &copy_, &hookStream_, quality331_);
        if (code9_ >= 0)
            return CodeEncodeViewWithQ(pixels_, &copy_, &hookStream_, code9_ ^ 0x5000);
        return CodeEncodeView(pixels_, &copy_, &hookStream_);
    }
    if (jpegSource_)
        return qlWriteJpegWithHeaderPad(pixels_, &hookStream_);
    // Other source kinds end here, before anything has gone through the hook.
    return kErrNotSupported;
}

}  // namespace

int32_t qlDcfWrite(const DcfRequest& q)
{
    DcfWriter write(q);
    if (const int32_t s = write.CheckStreams(); s != 0)
        return s;
    int32_t status = 0;
    if (!write.Start(&status))
        return status;
    if ((status = write.CheckPixels()) != 0)
        return status;
    // Settles the thumbnail's kind and portrait flag, which the rotation and the thumbnail step
    // both depend on.
    write.ReadRecords();
    // The order is binding: the thumbnail is encoded from the rotated copy, and the Exif block
    // takes in the finished thumbnail. On failure the status is returned and the writer's
    // destructor cleans up.
    if ((status = write.RotateUnlessFinal()) != 0 || (status = write.WriteThumbnailProperty()) != 0 ||
        (status = write.MakeExifBlock()) != 0)
        return status;
    return write.EncodePicture();
}

}  // namespace devlibb
