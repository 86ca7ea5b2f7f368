// The projection a stitch starts with, chosen by how the photos were shot and arranged.
#pragma once

namespace stitchkit {

// A QLDEF_MAP_ value for a QLDEF_SHOOT_ mode and a QLDEF_ merge direction; a shooting
// mode outside the table is handed back as it is.
int ProjectionFor(int shootingMode, int mergeDir);

}  // namespace stitchkit
