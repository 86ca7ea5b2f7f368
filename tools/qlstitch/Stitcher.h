// One stitch through the engine, in the order the desktop application makes its
// calls once the per-photo BMP files and reduced DIBs are made: the preview merge, an
// optional change of projection, and the full-size render into a BMP file.
#pragma once

#include <string>
#include <vector>

#include "Options.h"
#include "PhotoPreparer.h"
#include "TempFolder.h"

namespace qlstitch {

class OutputWriter;

// Stitches the prepared photos. A writer that takes bands is handed the full-size
// panorama straight from the engine, and "" is returned; otherwise the path of the
// panorama, a BMP file in `temp`, is. The photos' copies in `temp` are removed once the
// render has read them. Throws Failure.
std::string Stitch(PreparedPhotos& prepared, const Options& options, double focal35mm,
                   TempFolder& temp, OutputWriter& writer);

}  // namespace qlstitch
