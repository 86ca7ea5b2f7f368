// QLDevelop: any camera file the parse library knows, or a plain JPEG, decoded by the codec
// into pixel rows, a BMP, a JPEG or an Exif-TIFF file, optionally reduced by halving.
#include <cstring>

#include "DevBmpStages.h"
#include "DevScaleStages.h"
#include "DevStage.h"
#include "LbDevelop.h"
#include "LbEmbedded.h"
#include "LbJfifStreams.h"
#include "LbOutsideCalls.h"
#include "LbStatus.h"
#include "memory/qlHandleMemory.h"

namespace devlibb {

namespace {

// The value of the 0xF00 bits of options that asks for a smaller image. The bits are compared as
// one number, not tested as separate flags.
constexpr uint32_t kThinReduction = 0x100;

// The stages one call makes, released on every path.
struct Chain {
    qllStream* progress = nullptr;
    qllStream* jfif = nullptr;
    qllStream* codec = nullptr;
    qllStream* bmp = nullptr;
    qllStream* narrow = nullptr;
    qllStream* halving = nullptr;
    qllStream* expand = nullptr;
    // Releases the stage nearest the decoder first and the progress stage last, because each stage
    // writes into one created before it. Members whose stage was not made are still null here.
    ~Chain()
    {
        devlib::qlDevDisposeGreyToRgbWriteStage(expand);
        devlib::qlDevDisposeHalvingChain(halving);
        devlib::qlDevDisposeSimpleStage(narrow);
        devlib::qlDevDisposeBmpWriterStage(bmp);
        qlDisposeCodecWriteStream(codec);
        qlDisposeJfifCodecStream(jfif);
        devlib::qlDevDisposeProgressStage(progress);
    }
};

// Doubles f until the deciding side falls below its limit: width below 720 for images no wider
// than 3:2, height below 480 for wider ones. A 6000 x 4000 image is exactly 3:2, so width decides:
// 720 * 8 = 5760 still fits, f becomes 16 and the result is 375 x 250.
void ThinFactorSize(int32_t w, int32_t h, int32_t* tw, int32_t* th)
{
    int32_t f = 1;
    if (int64_t(w) * 240 <= int64_t(h) * 360) {
        while (int64_t(720) * f <= w)
            f *= 2;
    } else {
        while (int64_t(480) * f <= h)
            f *= 2;
    }
    *tw = w / f;
    *th = h / f;
}

}  // namespace

// Builds the write stages backwards, from the output towards the decoder, then lets CodeDecodeView
// push the rows through them. Errors from building or decoding pass through Prefixed for a parsed
// camera file and are returned unchanged for a plain JPEG.
int32_t DevelopFile(qllStream* source, uint8_t format, int16_t flag, qllStream* output, uint32_t options)
{
    Chain chain;
    int32_t status = 0;
    if ((chain.progress = devlib::qlDevCreateProgressStage(nullptr, output, 1, &status)) == nullptr)
        return status;
    if (format == 8)
        format = 3;
    const uint32_t sizeOption = options & 0xF0;
    const uint32_t reduction = options & 0xF00;
    if (source == nullptr || source->read == nullptr || source->seek == nullptr || source->tell == nullptr)
        return kErrStreamLacksCallback;
    if ((sizeOption == 0 || sizeOption == 0x20) &&
        (output == nullptr || output->seek == nullptr || output->tell == nullptr || output->write == nullptr))
        return kErrStreamLacksCallback;
    if (flag != 0 && format != 4)
        return kErrNotSupported;
    // Without a callback on the output there is nobody to report to, so the stage's own reporting
    // is switched off.
    if (chain.progress->progressMode != QLL_PROGRESS_NONE && output->progress == nullptr)
        chain.progress->progressMode = QLL_PROGRESS_NONE;

    // The records of the source; a file the parse library does not know is taken as a plain JPEG.
    qlBaseViewProperties view{};
    qlBaseFullViewProperties full{};
    qlBaseMovieProperties movie{};
    qlBasePictureProperties picture{};
    qlBaseShootingProperties shooting{};
    // The table only gives the collector somewhere to write during the parse. It is freed right
    // afterwards, since the rest of the call works from the property records.
    auto* headers = static_cast<HeaderRecordTable*>(qlAllocMem(sizeof(HeaderRecordTable)));
    qllStream* collector = headers != nullptr ? qlCreateHeaderCollector(headers) : nullptr;
    if (collector == nullptr) {
        qlFreeMem(headers);
        return kNoWorkStream;
    }
    const int32_t parsed = ParseThumbnailFileStreamEx2(source, 0, &view, &full, &movie, &picture, &shooting,
                                                       collector, collector, collector, nullptr);
    qlDisposeHeaderCollector(collector);
    qlFreeMem(headers);
    // Any parse error leads to the plain JPEG path, where CodeOpen then decides whether the source
    // is usable at all.
    const bool plain = parsed != 0;

    qlBaseFullViewProperties d{};
    uint8_t sourceKind = 0;
    int32_t width = 0, height = 0;
    if (!plain) {
        sourceKind = full.view.imageKind;
        const uint8_t movieKind = movie.view.imageKind;
        if ((sourceKind == 1 && view.imageKind != 0) ||
            (sourceKind == 0 && (movieKind == 10 || movieKind == 16) && view.imageKind != 0)) {
            // The smaller view record takes the place of the full one: its bytes go over the
            // front, then 12 bytes from offset 36 go to offset 54. These raw offsets depend on the
            // layout of both records and must change with them.
            full = {};
            std::memcpy(&full, &view, sizeof view);
            std::memcpy(reinterpret_cast<uint8_t*>(&full) + 54, reinterpret_cast<const uint8_t*>(&view) + 36, 12);
            sourceKind = view.imageKind;
        }
        if (sizeOption == 0x30 || sizeOption == 0x40 || sourceKind == 1 || sourceKind == 11)
            return kErrNotSupported;
        if (sourceKind != 2 && sourceKind != 3 && sourceKind != 5 && sourceKind != 6 && sourceKind != 8 &&
            sourceKind != 9)
            return kErrNotSupported;
        d = full;
        width = full.storedWidth, height = full.storedHeight;
        // When no thin size can be had, the stored size stays, the ratio further down is 1 and no
        // halving stage is made.
        if (reduction == kThinReduction && GetThinImageSize(source, &width, &height) != 0)
            width = full.storedWidth, height = full.storedHeight;
    } else {
        qlBaseFullViewProperties info{};
        uintptr_t handle = 0;
        if ((status = CodeOpen(source, QLL_OPEN_READ, &info, &handle)) != 0)
            return status;
        qllStatus s = 0;
        // Opening the codec reads from the source, so it is rewound for the decode at the end.
        source->seek(source->context, QLL_SEEK_START, 0, &s);
        CodeClose(handle);
        std::memcpy(&d, &info, sizeof(qlBaseViewProperties));
        // Declares the rows as 8-bit colour; with isColour set in full as well, the grey expansion
        // below is skipped for a plain JPEG.
        d.view.bitsPerSample = 8, d.view.bitsPerPixel = 24, d.view.isColour = 1;
        d.storedWidth = d.view.width, d.storedHeight = d.view.height;
        full = d;
        width = d.view.width, height = d.view.height;
        if (reduction == kThinReduction)
            ThinFactorSize(d.view.width, d.view.height, &width, &height);
        else if (reduction != 0)
            return kNotSupported;
    }
    // From here d describes the output, already at its reduced size, while full keeps describing
    // the source.
    d.view.imageKind = format;
    d.view.width = d.storedWidth = uint16_t(width);
    d.view.height = d.storedHeight = uint16_t(height);

    qllStream* writer = chain.progress;
    int32_t err = 0;
    switch (format) {
    case 2:
    case 5:
        d.fileBitsPerPixel = sourceKind == 2 || sourceKind == 5 ? full.fileBitsPerPixel : 4.0f;
        if ((chain.jfif = writer = qlCreateJfifCodecStream(source, chain.progress, &d, &err)) == nullptr)
            return plain ? err : Prefixed(err);
        break;
    case 3:
    case 9:
        d.view.bitsPerSample = format == 9 ? 16 : 8;
        d.view.bitsPerPixel = format == 9 ? 48 : 24;
        if ((chain.codec = writer = qlCreateCodecWriteStream(source, chain.progress, &d, &err)) == nullptr)
            return plain ? err : Prefixed(err);
        break;
    case 13:
    case 14:
        d.view.bitsPerSample = 8, d.view.bitsPerPixel = 24;
        if ((chain.bmp = writer = devlib::qlDevCreateBmpWriterStage(chain.progress, &d.view, format == 14, &err, 1)) ==
            nullptr)
            return plain ? err : Prefixed(err);
        break;
    case 4:
        // Only 16-bit sources of kind 9 need narrowing for pixel rows; other kinds write straight
        // into the progress stage.
        if (sourceKind == 9 &&
            (chain.narrow = writer = devlib::qlDevCreate16To8WriteStage(source, chain.progress, &d, &err)) == nullptr)
            return Prefixed(err != 0 ? err : kNoMemory);
        break;
    default:
        break;
    }
    qllStream* head = writer;
    const int32_t sourceWidth = full.storedWidth;
    // The division recovers the factor, for example 6000 / 375 = 16. The stage sits in front of
    // the writer, which therefore sees only reduced rows.
    if (reduction == kThinReduction && width > 0 && sourceWidth / width >= 2) {
        if ((chain.halving = head = devlib::qlDevCreateHalvingChain(head, uint32_t(sourceWidth),
                                                                     uint32_t(full.storedHeight),
                                                                     uint32_t(sourceWidth / width))) == nullptr)
            return plain ? kNoWorkStream : Prefixed(kNoWorkStream);
    }
    // Made last so that it comes first in the chain: grey rows become RGB at full source width
    // before halving or writing.
    if (full.view.isColour == 0) {
        if ((chain.expand = head = devlib::qlDevCreateGreyToRgbWriteStage(head, uint16_t(sourceWidth),
                                                                           full.view.bitsPerSample,
                                                                           full.view.bitsPerPixel)) == nullptr)
            return plain ? kNoMemory : Prefixed(kNoMemory);
    }
    status = CodeDecodeView(source, head);
    return plain ? status : Prefixed(status);
}

}  // namespace devlibb
