// Turns the Exif information of an Exif JPEG or a TIFF file into the five output records, the
// thumbnail stream, the user comment of the second property stream and the runtime properties of
// the third.
#pragma once

#include <cstdint>

#include "exif/ExifTables.h"
#include "qlParseRecords.h"

int32_t qlExtractExifProperties(qllStream* file, uint32_t fileLength, qlBaseViewProperties* view,
                                qlBaseFullViewProperties* fullView, qlBasePictureProperties* picture,
                                qlBaseShootingProperties* shooting, qllStream* propertyOut1,
                                qllStream* propertyOut2, qllStream* propertyOut3, qlExifPropBuffer exif,
                                const qlSofInfo* sof, qlOutputInfo payloads, qllStream* thumbnailOut, uint8_t kind,
                                qlBaseMovieProperties* movie);

// What the runtime sequence of an Exif file needs from the extraction.
struct qlExifRuntimeInputs {
    const qlexif::RequestTable* table;
    const qlexif::RequestTable* makerNote;
    uint8_t kind;
    const qlBaseFullViewProperties* fullView;
    const qlBaseMovieProperties* movie;
    const uint8_t* icc;
    uint32_t iccLength;
    const uint8_t* iim;
    uint32_t iimLength;
    const uint8_t* xmp;
    uint32_t xmpLength;
};

// Opens the stream (mode 3), writes the runtime properties of an Exif file, closes it.
int32_t qlWriteExifRuntimeSequence(qllStream* stream, const qlExifRuntimeInputs& in);
// The Exif bundle: raw values of some Exif rows and the maker name.
int32_t qlWriteExifProperties(qllStream* stream, const qlexif::RequestTable& table);
// 1, 2 or 0xFFFF from ColorSpace and, for uncalibrated files, the chromaticities and gamma.
uint16_t qlTestColorSpace(const qlexif::RequestTable& table);
