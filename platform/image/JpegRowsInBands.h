// A large photograph decoded on several threads at once: each thread decodes its own band
// of rows with a decoder of its own, which skips the rows above the band (reading their
// coded data but making no pixels of them). The rows are exactly the ones a single decoder
// gives. Only sequential JPEGs of colour or grey go in bands: a progressive one holds its
// whole picture's coefficients in every decoder, and a CMYK one is read as ReadJpegRows
// reads it.
#pragma once

#include <string>

#include "image/ImageFile.h"
#include "image/ImageRows.h"
#include "image/ImageStatus.h"

namespace platform {

// ReadJpegRows, the same facts, rows and refusals, with the rows of up to `bands` bands
// decoded at once on the shared line threads. The sink is started once; its Row is then
// called from several threads at once, each row once. The bands are those of
// JpegDecodeBandRows(height, bands) from the top, and each band's rows are asked for from
// its top down, a row once the one before it in the band is complete, so that a sink
// may give each band one row of room.
ImageStatus ReadJpegRowsInBands(const std::string& path, RowSink& sink, ImageFile& facts, int bands);

// Rows per band of a picture of this height cut into at most `bands` bands, at least a few
// rows of 16-row blocks each, so that a small picture is decoded whole on one thread.
int JpegDecodeBandRows(int height, int bands);

}  // namespace platform
