// The stream entry points through which clients parse a camera file. They check the hooks the
// parse needs, open and close the client's stream around the parse core, and settle which status
// wins: the thumbnail and get-file forms let a failing close replace their result, the full-view
// forms only a zero result.
#include "bundle/BundleExport.h"
#include "core/ParseCore.h"
#include "stream/ClientStream.h"
#include "stream/Status.h"

namespace {

// Only the read hooks are asked for. parseOpenedByHook treats open and close as optional, and
// parseOpenStream uses neither.
bool hasParseHooks(const qllStream* file)
{
    return qlHasReadHooks(file);
}

// Open hook with mode 1, the core, close hook; a failing close replaces the core's result.
int32_t parseOpenedByHook(qllStream* file, uint32_t fileLength, const qlParseOutputs& out)
{
    if (!hasParseHooks(file))
        return qlstatus::kExportBadArgument;
    // Without an open hook the parse starts directly. When the hook reports a failure, its status
    // is returned at once, with no parse and no close.
    if (file->open) {
        qllStatus status = 0;
        file->open(file->context, 1, &status);
        if (status != 0)
            return status;
    }
    // The length is passed on as the caller gave it, not measured. The null last argument means
    // that these forms do not report the image kind.
    int32_t result = qlParseCore(file, fileLength, out, nullptr);
    // Runs after a failed parse as well. If the core returns 5 and the close reports 7, the caller
    // gets 7; a close status of 0 leaves the 5.
    if (file->close) {
        qllStatus status = 0;
        file->close(file->context, &status);
        if (status != 0)
            result = status;
    }
    return result;
}

// Open with mode 1, measure the file, the core, close; the core's status wins over the close.
int32_t parseMeasured(qllStream* file, const qlParseOutputs& out)
{
    if (!hasParseHooks(file))
        return qlstatus::kExportBadArgument;
    uint32_t err = 0;
    QllStream_Open(file, 1, &err);
    if (err)
        return static_cast<int32_t>(err);
    // The stream is already open here, so a failed measurement must still close it. The status of
    // that close is dropped in favour of the length error.
    const uint32_t length = QllStream_Length(file, &err);
    if (err) {
        uint32_t ignored = 0;
        QllStream_Close(file, &ignored);
        return static_cast<int32_t>(err);
    }
    const int32_t result = qlParseCore(file, length, out, nullptr);
    QllStream_Close(file, &err);
    // The reverse of parseOpenedByHook: 5 from the core and 7 from the close give 5, and the 7
    // shows only when the core returned 0.
    return result != 0 ? result : static_cast<int32_t>(err);
}

// The core on a stream the caller has opened, with the image kind reported.
int32_t parseOpenStream(qllStream* file, const qlParseOutputs& out, uint8_t* kind)
{
    // Cleared before the hook check, so a refused call leaves 0 rather than the caller's old
    // value.
    if (kind)
        *kind = 0;
    if (!hasParseHooks(file))
        return qlstatus::kExportBadArgument;
    uint8_t found = 0;
    // The length goes in as 0, because this form neither receives nor measures one. The stream is
    // not closed afterwards; that stays with the caller.
    const int32_t result = qlParseCore(file, 0, out, &found);
    // Stored whatever the result was, so a failed parse also overwrites *kind with what the core
    // left in found.
    if (kind)
        *kind = found;
    return result;
}

// Gathers the output pointers into the struct that qlParseCore takes. Argument order needs care:
// the last four share one type, so two swapped streams would still compile and each would receive
// the other's data.
qlParseOutputs outputs(qlBaseViewProperties* view, qlBaseFullViewProperties* fullView, qlBaseMovieProperties* movie,
                       qlBasePictureProperties* picture, qlBaseShootingProperties* shooting, qllStream* out1,
                       qllStream* out2, qllStream* out3, qllStream* thumbnail)
{
    // Pointers are copied as they come, null included, which is how the shorter exports below
    // leave an output out.
    qlParseOutputs o;
    o.view = view;
    o.fullView = fullView;
    o.movie = movie;
    o.picture = picture;
    o.shooting = shooting;
    o.propertyOut1 = out1;
    o.propertyOut2 = out2;
    o.propertyOut3 = out3;
    o.thumbnailOut = thumbnail;
    return o;
}

}  // namespace

// The fullest form: it passes on every output that the struct assembled by outputs can carry,
// movie properties and thumbnail stream included.
PANOQUILT_EXPORT int32_t QLParseThumbnailFileStreamEx2(qllStream* file, uint32_t fileLength,
                                                        qlBaseViewProperties* view,
                                                        qlBaseFullViewProperties* fullView,
                                                        qlBaseMovieProperties* movie,
                                                        qlBasePictureProperties* picture,
                                                        qlBaseShootingProperties* shooting, qllStream* out1,
                                                        qllStream* out2, qllStream* out3, qllStream* thumbnail)
{
    return parseOpenedByHook(file, fileLength,
                             outputs(view, fullView, movie, picture, shooting, out1, out2, out3, thumbnail));
}

// Makes the same call with the same arguments as QLParseThumbnailFileStreamEx2, so a change to
// parseOpenedByHook reaches both.
PANOQUILT_EXPORT int32_t QLParseGetFileStream2(qllStream* file, uint32_t fileLength, qlBaseViewProperties* view,
                                                qlBaseFullViewProperties* fullView, qlBaseMovieProperties* movie,
                                                qlBasePictureProperties* picture, qlBaseShootingProperties* shooting,
                                                qllStream* out1, qllStream* out2, qllStream* out3,
                                                qllStream* thumbnail)
{
    return parseOpenedByHook(file, fileLength,
                             outputs(view, fullView, movie, picture, shooting, out1, out2, out3, thumbnail));
}

// Differs from the Ex2 form in having no movie parameter; null takes its place.
PANOQUILT_EXPORT int32_t QLParseThumbnailFileStreamEx(qllStream* file, uint32_t fileLength,
                                                       qlBaseViewProperties* view,
                                                       qlBaseFullViewProperties* fullView,
                                                       qlBasePictureProperties* picture,
                                                       qlBaseShootingProperties* shooting, qllStream* out1,
                                                       qllStream* out2, qllStream* out3, qllStream* thumbnail)
{
    return parseOpenedByHook(file, fileLength,
                             outputs(view, fullView, nullptr, picture, shooting, out1, out2, out3, thumbnail));
}

// Matches QLParseThumbnailFileStreamEx in arguments and behaviour, again with null for the movie
// properties.
PANOQUILT_EXPORT int32_t QLParseGetFileStream(qllStream* file, uint32_t fileLength, qlBaseViewProperties* view,
                                               qlBaseFullViewProperties* fullView, qlBasePictureProperties* picture,
                                               qlBaseShootingProperties* shooting, qllStream* out1, qllStream* out2,
                                               qllStream* out3, qllStream* thumbnail)
{
    return parseOpenedByHook(file, fileLength,
                             outputs(view, fullView, nullptr, picture, shooting, out1, out2, out3, thumbnail));
}

// Has neither a movie nor a thumbnail parameter, so both go in as null; the three property streams
// remain.
PANOQUILT_EXPORT int32_t QLParseThumbnailFileStream(qllStream* file, uint32_t fileLength, qlBaseViewProperties* view,
                                                     qlBaseFullViewProperties* fullView,
                                                     qlBasePictureProperties* picture,
                                                     qlBaseShootingProperties* shooting, qllStream* out1,
                                                     qllStream* out2, qllStream* out3)
{
    return parseOpenedByHook(file, fileLength,
                             outputs(view, fullView, nullptr, picture, shooting, out1, out2, out3, nullptr));
}

// Takes no file length, because parseMeasured asks the stream for it after opening. The view and
// movie properties are passed as null.
PANOQUILT_EXPORT int32_t QLParseFullViewFileStreamEx(qllStream* file, qlBaseFullViewProperties* fullView,
                                                      qlBasePictureProperties* picture,
                                                      qlBaseShootingProperties* shooting, qllStream* out1,
                                                      qllStream* out2, qllStream* out3, qllStream* thumbnail)
{
    return parseMeasured(file, outputs(nullptr, fullView, nullptr, picture, shooting, out1, out2, out3, thumbnail));
}

// The same path as the Ex form, with null in place of the thumbnail stream.
PANOQUILT_EXPORT int32_t QLParseFullViewFileStream(qllStream* file, qlBaseFullViewProperties* fullView,
                                                    qlBasePictureProperties* picture,
                                                    qlBaseShootingProperties* shooting, qllStream* out1,
                                                    qllStream* out2, qllStream* out3)
{
    return parseMeasured(file, outputs(nullptr, fullView, nullptr, picture, shooting, out1, out2, out3, nullptr));
}

// Runs the whole parse with the thumbnail stream as its only output. As it goes through
// parseMeasured, a failing close is reported only after a successful parse.
PANOQUILT_EXPORT int32_t QLParseGetDCFThumbnail(qllStream* file, qllStream* thumbnail)
{
    return parseMeasured(file, outputs(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       thumbnail));
}

// For a stream that is already open. Only property structs are filled: all four output streams are
// passed as null.
PANOQUILT_EXPORT int32_t QLParseStream2(qllStream* file, qlBaseViewProperties* view,
                                         qlBaseFullViewProperties* fullView, qlBaseMovieProperties* movie,
                                         qlBasePictureProperties* picture, qlBaseShootingProperties* shooting,
                                         uint8_t* kind)
{
    return parseOpenStream(file, outputs(view, fullView, movie, picture, shooting, nullptr, nullptr, nullptr, nullptr),
                           kind);
}

// QLParseStream2 without the movie properties; kind may be null here too, as parseOpenStream tests
// it before each write.
PANOQUILT_EXPORT int32_t QLParseStream(qllStream* file, qlBaseViewProperties* view,
                                        qlBaseFullViewProperties* fullView, qlBasePictureProperties* picture,
                                        qlBaseShootingProperties* shooting, uint8_t* kind)
{
    return parseOpenStream(file,
                           outputs(view, fullView, nullptr, picture, shooting, nullptr, nullptr, nullptr, nullptr),
                           kind);
}
