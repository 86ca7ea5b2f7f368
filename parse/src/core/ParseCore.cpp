/*
 * Resets the caller's output records, runs detection once over the client stream and then hands
 * the results to one of two readers. Exif kinds go to the Exif extraction, and heap kinds go to
 * the heap reader. Detection leaves its heap, Exif buffer and payloads in locals of the parse
 * function, so its failure, heap and default paths release them before returning. The output
 * records may be null, and each is checked before it is reset.
 */
#include "core/ParseCore.h"

#include <cstring>

#include "detect/FileDetection.h"
#include "exif/ExifExtraction.h"
#include "exif/ExifRequests.h"
#include "stream/ParserStream.h"

qlBaseShootingProperties qlUnknownShooting()
{
    qlBaseShootingProperties s{};
    // Fields not set here stay zero from the initializer. A zero exposure bias is a real setting,
    // so 100 marks it as unknown instead.
    s.apertureValue = -1.0f;
    s.shutterSpeedValue = 100.0f;
    s.exposureBias = 100.0f;
    s.flashOutput = -1.0f;
    s.settingsWord = -1;
    s.settingsMode = 0xFF;
    return s;
}

int32_t qlParseCore(qllStream* file, uint32_t fileLength, const qlParseOutputs& out, uint8_t* kind)
{
    if (out.view)
        *out.view = qlBaseViewProperties{};
    if (out.fullView)
        *out.fullView = qlBaseFullViewProperties{};
    if (out.movie)
        *out.movie = qlBaseMovieProperties{};
    if (out.picture) {
        *out.picture = qlBasePictureProperties{};
        out.picture->fileNumber = 0xFFFFFFFF;
    }
    if (out.shooting)
        *out.shooting = qlUnknownShooting();

    qlClientAdapter adapter;
    qlParserStreamOnClient(file, &adapter);
    uint16_t internalKind = qlkind::kNone;
    qlPropHeapObject heap{};
    qlExifPropBuffer exif{};
    qlSofInfo sof{};
    qlJfifInfo jfif{};
    qlTiffRawInfo tiffRaw{};
    qlOutputInfo payloads{};
    const qlInternalStatus detected =
        qlDetectFile(&adapter.stream, &internalKind, &heap, &exif, &sof, &jfif, &tiffRaw, &payloads);

    // The frame's size reaches both records even when the parse fails below.
    if (sof.found) {
        qlBaseFullViewProperties local{};
        local.view.imageKind = 2;
        local.view.width = sof.width;
        local.view.height = sof.height;
        // Only the leading view part is copied, so the rest of the full view record keeps its
        // zeroes.
        if (out.fullView)
            std::memcpy(out.fullView, &local, sizeof(qlBaseViewProperties));
        if (out.view)
            std::memcpy(out.view, &local, sizeof(qlBaseViewProperties));
    }
    // An error from the client's own stream wins over the mapped detection status.
    const int32_t status = adapter.clientStatus ? adapter.clientStatus : qlMapStatus(detected);
    if (status != 0) {
        qlFreeDetection(&heap, &exif, &payloads);
        return status;
    }
    const uint8_t publicKind = qlPublicKindOf(internalKind);
    // Written only after detection succeeds; on failure the caller's value stays as it was.
    if (kind)
        *kind = publicKind;

    switch (publicKind) {
    case qlimagekind::kExifJpeg:
        return qlExtractExifProperties(nullptr, fileLength, out.view, out.fullView, out.picture, out.shooting,
                                       out.propertyOut1, out.propertyOut2, out.propertyOut3, exif, &sof, payloads,
                                       out.thumbnailOut, publicKind, out.movie);
    case qlimagekind::kExifTiff:
        return qlExtractExifProperties(file, fileLength, out.view, out.fullView, out.picture, out.shooting,
                                       out.propertyOut1, out.propertyOut2, out.propertyOut3, exif, &sof, payloads,
                                       out.thumbnailOut, publicKind, out.movie);
    case qlimagekind::kVkfRaw:
    case qlimagekind::kHeapJpeg:
    case qlimagekind::kTiffRaw: {
        // The heap path never reads the Exif buffer, so it goes first and the later release gets
        // null in its place.
        qlParseFreeExifBuffer(&exif);
        // These inputs point at locals of this function, so detection may be released only after
        // the call returns.
        const qlHeapParseInputs in{heap, &sof, &jfif, &tiffRaw, &payloads, fileLength};
        const int32_t s = qlParseHeapFile(in, out, kind);
        qlFreeDetection(&heap, nullptr, &payloads);
        return s;
    }
    default:
        qlFreeDetection(&heap, &exif, &payloads);
        return qlstatus::kExportBadFormat;
    }
}
