// Turns a photograph's parse records and runtime properties back into an Exif block: IFD0, the
// Exif IFD with the maker's maker-note IFD, the interoperability IFD and, with a thumbnail, IFD1.
#pragma once

#include <cstdint>

#include "qlParse.h"

struct qlExifBuildOptions {
    bool ordinaryFile = false;   // a plain camera file: older versions kept, no shot or settings arrays
    uint16_t identifier = 0;     // 1 "LoLe", else "Exif"
    uint8_t byteOrder = 0;       // 0 little-endian, nonzero big-endian
    bool makerNoteFooter = true; // end the maker note with a TIFF header naming its own offset
};

// Returns the exported status; out is cleared first and owns its block on success.
int32_t qlBuildExifPropBuffer(const qlBaseFullViewProperties* fullView, const qlBasePictureProperties* picture,
                              const qlBaseShootingProperties* shooting, const qlRuntimeTypeProperty* const* list,
                              qlExifPropBuffer* out, const qlExifBuildOptions& options);

