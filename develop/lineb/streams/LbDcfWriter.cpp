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

constexpr uint32_t kThumbnailBuffer = 115200;
constexpr uint32_t kPadChunk = 512 * 1024;
constexpr uint32_t kDroppedHead = 20;
constexpr uint32_t kPad = 18;

// The stream the JPEG goes into: it writes the DCF head in front of the first chunk.
struct HookContext {
    qllStream* target;  // the output's progress stream
    bool headerWritten;
    const uint8_t* exif;
    uint32_t exifLength;
    const qlAppMarkerRecord* app[3];  // APP2, APP13, second APP1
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
    if (c->headerWritten) {
        qlWriteExact(c->target, bytes, *length, kLibraryBase, status);
        return;
    }
    if (*length < kDroppedHead) {
        *status = kErrBadKind;
        return;
    }
    qlWriteExact(c->target, c->header, 6, kLibraryBase, status);
    if (*status == 0)
        qlWriteExact(c->target, c->exif, c->exifLength, kLibraryBase, status);
    if (*status == 0)
        qlWriteExact(c->target, bytes, 2, kLibraryBase, status);
    for (const qlAppMarkerRecord* r : c->app)
        if (*status == 0 && r != nullptr && r->length != 0 && r->data != nullptr)
            qlWriteExact(c->target, r->data, r->length, kLibraryBase, status);
    if (*status == 0)
        qlWriteExact(c->target, bytes + kDroppedHead, *length - kDroppedHead, kLibraryBase, status);
    if (*status == 0)
        c->headerWritten = true;
}

// The thumbnail JPEG collected behind a 6-byte property head; the encoder's own start of image
// and JFIF segment give way to a bare start of image.
struct ThumbContext {
    uint8_t* buffer;
    bool firstDone;
    uint32_t offset;
};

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
    if (source->tell != nullptr && source->seek != nullptr) {
        const uint32_t start = source->tell(source->context, &s);
        source->seek(source->context, QLL_SEEK_END, 0, &s);
        size = source->tell(source->context, &s);
        source->seek(source->context, QLL_SEEK_START, int32_t(start), &s);
    }
    std::vector<uint8_t> chunk(kPadChunk, 0);
    qlStreamOpen(target, QLL_OPEN_WRITE, &s);
    uint32_t done = 0;
    bool first = true;
    while (s == 0) {
        const uint32_t offset = first ? kPad : 0;
        uint32_t n = kPadChunk - offset;
        qllStatus r = 0;
        source->read(source->context, chunk.data() + offset, &n, &r);
        if (r != 0 && r != QL_STREAM_END_OF_FILE) {
            s = r;
            break;
        }
        n = std::min(n, kPadChunk - offset);
        if (n + offset > 0)
            qlWriteExact(target, chunk.data(), n + offset, kLibraryBase, &s);
        done += n;
        if (s == 0 && target->progressMode == 3 && size != 0)
            qlStreamProgress(target, uint16_t(std::min<uint64_t>(100, uint64_t(done) * 100 / size)), &s);
        first = false;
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
    return s != nullptr && s->seek != nullptr && s->tell != nullptr && (read ? s->read != nullptr : s->write != nullptr);
}

}  // namespace

bool qlSetApp1Length(uint8_t header[6], uint32_t length)
{
    if (length > 0xFFFF)
        return false;
    header[4] = uint8_t(length >> 8);
    header[5] = uint8_t(length);
    return true;
}

int32_t DcfQualityOfCode331(uint32_t code)
{
    constexpr int32_t kQuality[] = {80, 86, 92, 93, 95, 96, 97, 98, 99};
    return code >= 1 && code <= 9 ? kQuality[code - 1] : 100;
}

float DcfFactorOfCode9(uint16_t code, float otherwise)
{
    return devlib::DevDcfQualityFactor(code, otherwise);
}

int32_t qlDcfWrite(const DcfRequest& q)
{
    qlRuntimeTypeProperty* const* list = q.properties;
    int32_t thumbWidth = 160, thumbHeight = 120;
    if (const qlRuntimeTypeProperty* p = qlFindLastRuntimeProperty(list, 333); p != nullptr && RecordLength(p) >= 4)
        thumbWidth = Get16(p, 0), thumbHeight = Get16(p, 2);
    if (!Needs(q.pixels, true) || !Needs(q.output, false) || (q.thumbnail != nullptr && !Needs(q.thumbnail, true)) ||
        q.description == nullptr)
        return kErrStreamLacksCallback;
    qllStatus s = 0;
    qlStreamOpen(q.output, QLL_OPEN_READ_WRITE, &s);
    if (s != 0)
        return s;
    qlStreamClose(q.output, &s);
    if (s != 0)
        return s;

    qlBaseFullViewProperties copy = *q.description;
    const uint8_t sourceKind = copy.view.imageKind;
    const bool jpegSource = sourceKind == 2 || sourceKind == 5;
    qlBaseFullViewProperties jpegInfo{};
    if (jpegSource) {
        uintptr_t handle = 0;
        if (CodeOpen(q.pixels, QLL_OPEN_READ, &jpegInfo, &handle) == 0)
            CodeClose(handle);
    }
    int32_t status = 0;
    qllStream* progress = devlib::qlDevCreateProgressStage(nullptr, q.output, 7, &status);
    if (progress == nullptr)
        return status;
    qlAppMarkerRecord app2{0xFF, 0xE2, 0, nullptr}, app13{0xFF, 0xED, 0, nullptr}, app1{0xFF, 0xE1, 0, nullptr};
    ParseCreateAppMarkerDataEx(q.sourceFile, q.description, q.picture, q.shooting, list, &app2, q.app2Mode);
    ParseCreateAppMarkerDataEx(q.sourceFile, q.description, q.picture, q.shooting, list, &app13, q.app13Mode);
    ParseCreateAppMarkerDataEx(q.sourceFile, q.description, q.picture, q.shooting, list, &app1, q.app1Mode);
    HookContext hook{progress, false, nullptr, 0, {&app2, &app13, &app1}, {0xFF, 0xD8, 0xFF, 0xE1, 0, 0}};
    qllStream hookStream =
        Record(&hook, HookOpen, HookClose, HookRead, HookWrite, HookSeek, HookTell, HookProgress, progress->progressMode);

    std::vector<qllStream*> rewritten, rewrittenProgress;
    uint8_t* thumbBuffer = nullptr;
    qlExifPropBuffer exif{};
    auto release = [&](int32_t result) {
        ParseFreeAppMarkerData(&app2);
        ParseFreeAppMarkerData(&app13);
        ParseFreeAppMarkerData(&app1);
        for (qllStream* p : rewrittenProgress)
            devlib::qlDevDisposeProgressStage(p);
        for (qllStream* m : rewritten)
            qlDisposeMemStream(m, 1);
        qlFreeMem(thumbBuffer);
        if (exif.block != nullptr)
            ParseFreeExifBuffer(&exif);
        devlib::qlDevDisposeProgressStage(progress);
        return result;
    };

    if ((copy.rawLayout & 2) == 0) {
        copy.storedWidth = copy.view.width;
        copy.storedHeight = copy.view.height;
        copy.storedAspectRatio = copy.view.aspectRatio;
        copy.storedXResolution = copy.view.xResolution;
        copy.storedYResolution = copy.view.yResolution;
    }
    qlStreamOpen(q.pixels, QLL_OPEN_READ, &s);
    if (s == 0)
        qlStreamClose(q.pixels, &s);
    if (s != 0)
        return release(s);

    size_t count = 0;
    while (list != nullptr && list[count] != nullptr)
        ++count;
    std::vector<qlRuntimeTypeProperty*> props(list, list + count);
    int32_t code9 = -1, quality331 = -1;
    for (qlRuntimeTypeProperty* p : props) {
        if (RecordId(p) == 9 && RecordLength(p) >= 2 && (Get16(p, 0) & 0x5000) != 0) {
            code9 = Get16(p, 0);
            const uint16_t plain = uint16_t(code9 ^ 0x5000);
            Set16(p, 0, plain <= 5 ? 2 : 3);
        }
        if (RecordId(p) == 331 && RecordLength(p) >= 2)
            quality331 = DcfQualityOfCode331(Get16(p, 0));
    }
    // Portrait: by property 32779, else by the second size group.
    bool portrait = copy.storedWidth < copy.storedHeight;
    if (const qlRuntimeTypeProperty* p = qlFindLastRuntimeProperty(list, 32779); p != nullptr && RecordLength(p) >= 8) {
        uint32_t w, h;
        std::memcpy(&w, RecordData(p), 4);
        std::memcpy(&h, RecordData(p) + 4, 4);
        portrait = w < h;
    }
    const qlRuntimeTypeProperty* p332 = qlFindLastRuntimeProperty(list, 332);
    const bool rawdesk = p332 != nullptr && RecordLength(p332) >= 8 && std::memcmp(RecordData(p332), "Rawdesk", 8) == 0 &&
                         qlFindLastRuntimeProperty(list, 333) != nullptr;
    uint8_t thumbKind = q.thumbnailKind;
    if (!rawdesk && portrait)
        thumbKind |= 0x80;

    qllStream* thumbnail = q.thumbnail;
    qllStream* pixels = q.pixels;
    if (!q.sourceFinal) {
        auto rewrite = [&](qllStream* from, uint32_t capacity, const char* name, qllStream** to) {
            qllStream* m = qlCreateGrowMemStream(capacity, QLL_PROGRESS_EVERY_STEP, nullptr, name);
            if (m == nullptr)
                return kNoMemStream;
            rewritten.push_back(m);
            int32_t e = 0;
            qllStream* p = devlib::qlDevCreateProgressStage(progress, m, 7, &e);
            if (p == nullptr)
                return e;
            rewrittenProgress.push_back(p);
            if (int32_t r = CodeRotateJPEG(from, p, 0, 0); r != 0)
                return r;
            *to = m;
            return 0;
        };
        if (thumbnail != nullptr && ((thumbKind & 0xF) == 2 || (thumbKind & 0xF) == 5))
            if (int32_t r = rewrite(thumbnail, kThumbnailBuffer, "RotThumbStrm", &thumbnail); r != 0)
                return release(r);
        if (jpegSource)
            if (int32_t r = rewrite(pixels, kPadChunk, "RotFullStrm", &pixels); r != 0)
                return release(r);
    }

    // The thumbnail as property 5.
    if (thumbnail == nullptr)
        return release(kErrNullArgument);
    qlStreamOpen(thumbnail, QLL_OPEN_READ, &s);
    qlStreamClose(thumbnail, &s);
    if (thumbKind & 0x80)
        std::swap(thumbWidth, thumbHeight);
    qlBaseFullViewProperties thumbD{};
    thumbD.view = {{}, 2, 8, 24, 1, uint16_t(thumbWidth), uint16_t(thumbHeight), 1.0f, 180, 180};
    thumbD.fileBitsPerPixel = 4.0f;
    thumbD.storedWidth = uint16_t(thumbWidth), thumbD.storedHeight = uint16_t(thumbHeight);
    thumbD.storedAspectRatio = 1.0f, thumbD.storedXResolution = 180, thumbD.storedYResolution = 180;
    if ((thumbBuffer = static_cast<uint8_t*>(qlAllocMem(kThumbnailBuffer))) == nullptr)
        return release(kErrNoMemory);
    ThumbContext thumbContext{thumbBuffer, false, QL_PROPERTY_HEADER_SIZE};
    qllStream thumbStream = Record(&thumbContext, ThumbOk, ThumbCloseOk, ThumbRead, ThumbWrite, ThumbSeek, ThumbTell,
                                   ThumbProgress, QLL_PROGRESS_NONE);
    const uint8_t plainKind = thumbKind & 0x7F;
    if (plainKind == 2 || plainKind == 5 || plainKind == 6) {
        status = qlWriteJpegWithHeaderPad(thumbnail, &thumbStream);
    } else {
        uintptr_t handle = 0;
        status = CodeOpen(&thumbStream, QLL_OPEN_WRITE, &thumbD, &handle);
        std::vector<uint8_t> row(size_t(thumbWidth) * 3);
        qlStreamOpen(thumbnail, QLL_OPEN_READ, &s);
        for (int32_t y = 0; y < thumbHeight && status == 0; ++y) {
            qlReadExact(thumbnail, row.data(), uint32_t(row.size()), kLibraryBase, &s);
            status = s != 0 ? s : CodeTransferData(handle, row.data(), 1);
        }
        qlStreamClose(thumbnail, &s);
        if (handle != 0) {
            const int32_t closed = CodeClose(handle);
            if (status == 0)
                status = closed;
        }
    }
    if (status != 0)
        return release(status);
    const uint16_t id5 = 5;
    const uint32_t thumbLength = thumbContext.offset - QL_PROPERTY_HEADER_SIZE;
    std::memcpy(thumbBuffer, &id5, 2);
    std::memcpy(thumbBuffer + 2, &thumbLength, 4);

    if (qlRuntimeTypeProperty* p = qlFindLastRuntimeProperty(list, 135); p != nullptr && RecordLength(p) >= 8) {
        Set16(p, 4, q.description->storedWidth);
        Set16(p, 6, q.description->storedHeight);
    }
    qlRuntimeTypeProperty* p327 = qlFindLastRuntimeProperty(list, 327);
    qlRuntimeTypeProperty* p10 = qlFindLastRuntimeProperty(list, 10);
    if (p327 != nullptr && p10 != nullptr && RecordLength(p327) >= 2 && RecordLength(p10) >= 4)
        Set16(p10, 2, Get16(p327, 0));

    props.push_back(reinterpret_cast<qlRuntimeTypeProperty*>(thumbBuffer));
    props.push_back(nullptr);
    if (q.recordsComplete) {
        status = q.sourceFinal ? ParseGetExifPropBufferWithReplace(q.sourceFile, q.description, props.data(), &exif)
                               : ParseCreateExifPropBuffer(q.description, q.picture, q.shooting, props.data(), &exif,
                                                           true);
    } else {
        qlBaseShootingProperties unknown{-1.0f, 100.0f, 100.0f, -1.0f, -1, 0xFF, 0};
        qlBasePictureProperties picture = q.picture != nullptr ? *q.picture : qlBasePictureProperties{};
        status = q.sourceFinal ? ParseGetExifPropBufferWithReplace(q.sourceFile, q.description, props.data(), &exif)
                               : ParseCreateExifPropBuffer(q.description, &picture, &unknown, props.data(), &exif,
                                                           false);
    }
    qlFreeMem(thumbBuffer);
    thumbBuffer = nullptr;
    props.resize(count);  // property 5 went with its buffer
    if (status != 0)
        return release(status);
    hook.exif = exif.block;
    hook.exifLength = exif.length;
    // An Exif block too long for one segment is refused, not wrapped.
    if (exif.block == nullptr || !qlSetApp1Length(hook.header, exif.length + 4))
        return release(kErrBadKind);

    if (jpegSource) {
        copy.view.width = copy.storedWidth = jpegInfo.view.width;
        copy.view.height = copy.storedHeight = jpegInfo.view.height;
    }
    copy.view.imageKind = 2;
    if (copy.fileBitsPerPixel == 0.0f)
        copy.fileBitsPerPixel = 1.9f;
    for (const qlRuntimeTypeProperty* p : props) {
        if (p != nullptr && RecordId(p) == 9 && RecordLength(p) >= 2) {
            copy.fileBitsPerPixel = DcfFactorOfCode9(Get16(p, 0), copy.fileBitsPerPixel);
            break;
        }
    }
    if (sourceKind == 4) {
        if (quality331 >= 0)
            status = CodeEncodeViewWithQ(pixels, &copy, &hookStream, quality331);
        else if (code9 >= 0)
            status = CodeEncodeViewWithQ(pixels, &copy, &hookStream, code9 ^ 0x5000);
        else
            status = CodeEncodeView(pixels, &copy, &hookStream);
    } else if (jpegSource) {
        status = qlWriteJpegWithHeaderPad(pixels, &hookStream);
    } else {
        status = kErrNotSupported;
    }
    return release(status);
}

}  // namespace devlibb
