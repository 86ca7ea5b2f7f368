// Sample photographs of a procedural scene with known cameras, for trying qlstitch:
// a panning row, a 360 ring, a 2x3 grid and a flat original scanned in sections, each
// in its own folder with a truth.txt of the cameras.
#pragma once

#include <string>

namespace qlstitch {

// Throws Failure when the folder or a file cannot be written.
void MakeSamples(const std::string& folder, int width = 1024, int height = 768);

}  // namespace qlstitch
