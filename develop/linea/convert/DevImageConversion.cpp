// Photographs that are not RAW files in the output kind a client asked for: a JPEG that stays a
// JPEG is copied, anything else is decoded by the codec into a stage that writes the kind.
#include <initializer_list>

#include "DevBmpStages.h"
#include "DevCodecCalls.h"
#include "DevConversions.h"
#include "DevStage.h"
#include "DevStatus.h"
#include "DevStreamCalls.h"
#include "DevWriterStages.h"
#include "memory/qlHandleMemory.h"

namespace devlib {

namespace {

// Turns one photograph into the requested output kind, either by copying it byte for byte or by
// decoding it through a chain of stages. The copy is taken only for JPEG to JPEG with no raw
// layout and no coding option. Otherwise an output stage is made for the kind, a widening stage
// goes in front of it for 16-bit Exif-TIFF, and the codec decodes into the front one. The chain is
// then taken down from front to back, and the status of that disposal counts because it finishes
// the file.
constexpr uint32_t kCodingOptions = 0xF00;
// Compared with the whole masked field, so 0x100 is refused while 0x300 is not; any nonzero value
// in the field rules out the plain copy.
constexpr uint32_t kOptionRefused = 0x100;
constexpr uint32_t kCopyChunk = 2000;
constexpr int32_t kMissingCallbacks = 101;
constexpr int32_t kCopyReadFailed = 0x050000A7;
constexpr int32_t kCopyWriteFailed = 0x050000A8;
constexpr int32_t kProgressStep = 7;

bool IsExifTiff(uint8_t kind)
{
    return kind == 3 || kind == 9;
}

bool IsBmp(uint8_t kind)
{
    return kind == 13 || kind == 14;
}

// Has to match qlDevMakeOutputStage kind for kind. For other kinds that function makes no stage,
// so there is nothing to dispose of.
int32_t DisposeOutputStage(uint8_t kind, qllStream* stage)
{
    if (IsJpeg(kind))
        return qlDevDisposeJpegWriterChain(stage);
    if (IsExifTiff(kind))
        return qlDevDisposeCodecWriterStage(stage);
    if (IsBmp(kind))
        return qlDevDisposeBmpWriterStage(stage);
    return 0;
}

// Reports to the destination, then to the source, each only in the modes that take the report.
int32_t ReportBoth(qllStream* destination, qllStream* source, uint16_t percent, bool final)
{
    for (qllStream* s : {destination, source}) {
        const int32_t status = final ? qllReportCompletion(s) : qllReportProgress(s, percent);
        if (status != 0)
            return status;
    }
    return 0;
}

}  // namespace

// Measures by seeking to the end and then back to where the stream stood. A failed measurement
// gives 0, the same as an empty stream, so only the status tells them apart; if just the seek back
// fails, the size is still returned along with that status.
uint32_t qlDevStreamSize(qllStream* stream, int32_t* status)
{
    int32_t ignored = 0;
    if (status == nullptr)
        status = &ignored;
    const uint32_t here = StreamTell(stream, *status);
    if (*status != 0 || (*status = StreamSeek(stream, QLL_SEEK_END, 0)) != 0)
        return 0;
    const uint32_t size = StreamTell(stream, *status);
    if (*status != 0)
        return 0;
    *status = StreamSeek(stream, QLL_SEEK_START, static_cast<int32_t>(here));
    return size;
}

// Both streams need open and seek, the source also read and the destination write. The source's
// tell may be missing, at the cost of the running percentages.
int32_t qlDevPassThroughCopy(qllStream* source, qllStream* destination)
{
    if (source == nullptr)
        return kNotSupported;
    if (destination == nullptr || source->open == nullptr || source->seek == nullptr || source->read == nullptr ||
        destination->open == nullptr || destination->seek == nullptr || destination->write == nullptr)
        return kMissingCallbacks;
    int32_t status = StreamOpen(source, QLL_OPEN_READ);
    if (status != 0)
        return status;
    // The source is rewound before the destination is opened, so a source that cannot seek fails
    // without the destination being opened for writing.
    if ((status = StreamSeek(source, QLL_SEEK_START, 0)) != 0 || (status = StreamOpen(destination, QLL_OPEN_WRITE)) != 0) {
        StreamClose(source);
        return status;
    }
    if ((status = StreamSeek(destination, QLL_SEEK_START, 0)) != 0) {
        StreamClose(source);
        StreamClose(destination);
        return status;
    }
    auto* buffer = static_cast<uint8_t*>(qlAllocMem(kCopyChunk));
    if (buffer == nullptr) {
        StreamClose(source);
        StreamClose(destination);
        return kNoMemory;
    }
    int32_t sized = 0;
    const uint32_t size = source->tell != nullptr ? qlDevStreamSize(source, &sized) : 0;
    uint64_t total = 0;
    int32_t lastReport = 0;
    for (;;) {
        uint32_t got = kCopyChunk;
        qllStatus read = 0;
        // The callback is called directly because a short read is normal near the end; zero bytes
        // with a zero status ends the copy. A count above the chunk size is refused, since the
        // buffer holds no more.
        source->read(source->context, buffer, &got, &read);
        if (read != 0 || got > kCopyChunk) {
            status = kCopyReadFailed;
            break;
        }
        if (got == 0) {
            status = ReportBoth(destination, source, 100, true);
            break;
        }
        total += got;
        // A source whose size cannot be told reports only its end.
        const auto percent = size != 0 ? static_cast<int32_t>(total * 100 / size) : 0;
        // For a source of 100000 bytes each full chunk adds 2 percent, so reports go out at 8, 16,
        // 24 and so on. The cap at 100 covers a source that yields more than was measured.
        if (percent > lastReport + kProgressStep) {
            lastReport = percent;
            if ((status = ReportBoth(destination, source, static_cast<uint16_t>(percent > 100 ? 100 : percent), false)) != 0)
                break;
        }
        // Whatever stops the write, the copy answers its one write failure.
        if (qlWriteAll(destination, buffer, got, kCopyWriteFailed, kCopyWriteFailed) != 0) {
            status = kCopyWriteFailed;
            break;
        }
    }
    StreamClose(source);
    StreamClose(destination);
    qlFreeMem(buffer);
    return status;
}

// Works on its own copies of the two descriptions. For a kind without a writer it returns output
// itself, so the caller must compare the result with output before disposing of it.
qllStream* qlDevMakeOutputStage(qllStream* source, qllStream* output, qlBaseFullViewProperties sourceDescription,
                                qlBaseFullViewProperties outputDescription, int32_t* status)
{
    int32_t ignored = 0;
    if (status == nullptr)
        status = &ignored;
    *status = 0;
    qlBaseFullViewProperties& o = outputDescription;
    const uint8_t kind = o.view.imageKind;
    // The codec decodes every picture into rows of 8-bit RGB, whatever the file holds.
    o.view.bitsPerSample = 8;
    o.view.bitsPerPixel = 24;
    o.storedWidth = o.view.width;
    o.storedHeight = o.view.height;
    if (IsJpeg(kind)) {
        o.fileBitsPerPixel = IsJpeg(sourceDescription.view.imageKind) ? sourceDescription.fileBitsPerPixel : 4.0f;
        return qlDevCreateJpegWriterChain(source, output, &o, status);
    }
    if (IsExifTiff(kind)) {
        // The writer is told of 48-bit pixels although the codec delivers 24-bit ones;
        // qlDevConvertImage puts the widening stage between them.
        if (kind == 9) {
            o.view.bitsPerSample = 16;
            o.view.bitsPerPixel = 48;
        }
        return qlDevCreateCodecWriterStage(source, output, &o, status);
    }
    if (IsBmp(kind))
        return qlDevCreateBmpWriterStage(output, &o.view, kind == 14 ? 1 : 0, status, 0);
    return output;
}

int32_t qlDevConvertImage(qllStream* source, uint8_t outputKind, qllStream* output, uint32_t options,
                          qlBaseFullViewProperties sourceDescription)
{
    const uint32_t coding = options & kCodingOptions;
    if (IsJpeg(sourceDescription.view.imageKind) && IsJpeg(outputKind) && sourceDescription.rawLayout == 0 &&
        coding == 0)
        return qlDevPassThroughCopy(source, output);
    if (coding == kOptionRefused)
        return kNotSupported;
    if (source == nullptr || output == nullptr)
        return kBadArgument;
    qlBaseFullViewProperties outputDescription = sourceDescription;
    outputDescription.view.imageKind = outputKind;
    outputDescription.view.width = sourceDescription.storedWidth;
    outputDescription.view.height = sourceDescription.storedHeight;
    if (outputDescription.view.width == 0 || outputDescription.view.height == 0)
        return kErrBadValue;
    int32_t status = 0;
    qllStream* stage = qlDevMakeOutputStage(source, output, sourceDescription, outputDescription, &status);
    if (stage == nullptr)
        return status != 0 ? status : kNoMemory;
    // A 16-bit Exif-TIFF takes 16-bit samples; the codec decodes into 8-bit ones.
    qllStream* front = stage;
    if (outputKind == 9 && (front = qlDevCreate8To16WriteStage(stage, outputDescription.view.width, &status)) == nullptr) {
        DisposeOutputStage(outputKind, stage);
        return status != 0 ? status : kNoMemory;
    }
    status = CodecDecodeView(source, front);
    // The widening stage was created over the output stage, so it is disposed of first.
    if (front != stage)
        qlDevDispose8To16WriteStage(front);
    // The writer stages finish their file when disposed; a file that could not be finished is
    // a failed conversion, not a successful one.
    const int32_t disposed = stage != output ? DisposeOutputStage(outputKind, stage) : 0;
    return status != 0 ? status : disposed;
}

}  // namespace devlib
