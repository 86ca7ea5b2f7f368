/*
 * Turns a photograph that is not RAW, or the picture embedded in a RAW or movie file, into the
 * output kind asked for. The entry point wraps the output in a progress stage and calls Convert,
 * which parses the source, corrects the full-view record and hands it to qlDevConvertImage. That
 * record is the state the steps share, so a correction has to come before the test that reads it.
 * Statuses come back plain, with a flag saying whether the entry point adds the prefix.
 */
#include "DevPlainDevelop.h"

#include <cstring>

#include "DevBinding.h"
#include "DevConversions.h"
#include "DevPropertyStream.h"
#include "DevStage.h"
#include "DevStatus.h"
#include "qlParse.h"

namespace devlib {

namespace {

using ParseThumbnailFn = decltype(&QLParseThumbnailFileStreamEx2);

using ParseJpegInfoFn = decltype(&QLParseGetJPEGInfo);

constexpr int32_t kMissingCallbacks = 101;
constexpr uint8_t kKindNone = 0;
constexpr uint8_t kKindVkf = 1;
constexpr uint8_t kKindJpeg = 2;
constexpr uint8_t kKindExifJpeg = 5;
constexpr uint8_t kKindTiff = 8;
constexpr uint8_t kKindTiff16 = 9;
constexpr uint8_t kKind16Bit = 7;

// One parse call fills all five. They start empty, so a record the parser leaves alone keeps image
// kind 0, which Convert reads as "no such image".
struct Parsed {
    qlBaseViewProperties view{};
    qlBaseFullViewProperties full{};
    qlBaseMovieProperties movie{};
    qlBasePictureProperties picture{};
    qlBaseShootingProperties shooting{};
};

// Takes image kinds and output formats alike: 7 and 9 answer true, 8 answers false.
bool SixteenBit(uint8_t kind)
{
    return kind == kKind16Bit || kind == kKindTiff16;
}

// The embedded image (a RAW file's JPEG, a movie's thumbnail) stands for the file.
void DescribeByEmbeddedImage(Parsed& p)
{
    const qlBaseViewProperties view = p.view;
    p.full = {};
    p.full.view = view;
    p.full.storedWidth = view.width;
    p.full.storedHeight = view.height;
    p.full.storedAspectRatio = view.aspectRatio;
    p.full.storedXResolution = view.xResolution;
    p.full.storedYResolution = view.yResolution;
}

// The steps after the progress stage exists; `prefix` says whether a failure takes the library's
// prefix.
int32_t Convert(qllStream* source, uint8_t format, int16_t restrictFlag, qllStream* progress, uint32_t options,
                bool& prefix)
{
    prefix = false;
    if (source->read == nullptr || source->seek == nullptr || source->tell == nullptr)
        return kMissingCallbacks;
    if (restrictFlag != 0 && format != 4)
        return kNotSupported;
    auto parse = ParseFunction<ParseThumbnailFn>(kParseThumbnailFileStreamEx2);
    if (ParseTable().slot[kParseStream] == nullptr || parse == nullptr)
        return kPrefix | kMissing;
    // The parser needs somewhere to write properties, but nothing here reads them, so a local area
    // is enough. It must outlive the stream, which is disposed right after the parse.
    uint8_t area[kPropertyAreaSize] = {};
    qllStream* properties = qlDevCreatePropertyStream(area);
    if (properties == nullptr)
        return kNoPropertyStream;
    Parsed p;
    const int32_t parsed = parse(source, 0, &p.view, &p.full, &p.movie, &p.picture, &p.shooting, properties,
                                 properties, properties, nullptr);
    qlDevDisposePropertyStream(properties);

    qlBaseFullViewProperties& f = p.full;
    // Has to run before `kind` is taken: a 16-bit TIFF becomes 9 and then passes the depth test
    // with format 7 but fails it with format 3.
    if (f.view.imageKind == kKindTiff && f.view.bitsPerSample == 16)
        f.view.imageKind = p.view.imageKind = kKindTiff16;
    const uint8_t kind = f.view.imageKind;
    // Runs even after a failed parse, because the fallback below also passes these sizes on. If
    // the call is absent or fails, the sizes stay as they were.
    if (kind == kKindNone || kind == kKindJpeg || kind == kKindExifJpeg) {
        auto info = ParseFunction<ParseJpegInfoFn>(kParseGetJPEGInfo);
        qlJpegBasicInfo jpeg{};
        if (info != nullptr && info(source, &jpeg) == 0) {
            f.view.width = f.storedWidth = jpeg.width;
            f.view.height = f.storedHeight = jpeg.height;
        }
    }
    if (parsed != 0) {
        // Whatever the parse library could not describe, the codec may still decode.
        f.view.bitsPerSample = format == kKind16Bit ? 16 : 8;
        f.view.bitsPerPixel = format == kKind16Bit ? 48 : 24;
        f.view.isColour = 1;
        return qlDevConvertImage(source, format, progress, options, f);
    }
    if (SixteenBit(kind) != SixteenBit(format))
        return kPrefix | 0x60;
    if (kind == kKindVkf) {
        if (p.view.imageKind == kKindNone)
            return kNotSupported;
        DescribeByEmbeddedImage(p);
    } else if (kind == kKindNone && (p.movie.view.imageKind == 10 || p.movie.view.imageKind == 16) &&
               p.view.imageKind != kKindNone) {
        DescribeByEmbeddedImage(p);
    }
    // Reads the record again instead of `kind`, since the embedded image may have replaced it: a
    // RAW file of kind 1 holding a kind 2 picture is converted as 2.
    switch (f.view.imageKind) {
    case kKindNone:
        return kNotSupported;
    case 2: case 3: case 5: case 6: case 8: case 9:
        prefix = true;
        return qlDevConvertImage(source, format, progress, options, f);
    default:
        prefix = true;
        return kNotSupported;
    }
}

}  // namespace

int32_t qlDevDevelopPlainImage(qllStream* source, uint8_t format, int16_t restrictFlag, qllStream* output,
                               uint32_t options)
{
    if (source == nullptr || output == nullptr)
        return kErrNullPointer;
    int32_t status = 0;
    qllStream* progress = qlDevCreateProgressStage(nullptr, output, 1, &status);
    if (progress == nullptr)
        return status;
    if (format == 8)
        format = 3;
    bool prefix = false;
    status = Convert(source, format, restrictFlag, progress, options, prefix);
    // Convert leaves only by returning, so the stage is disposed once, whatever the status.
    qlDevDisposeProgressStage(progress);
    return prefix ? Prefixed(status) : status;
}

}  // namespace devlib
