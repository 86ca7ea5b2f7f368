#include "Projection.h"

#include "qlproc.h"

namespace stitchkit {

namespace {

struct ProjectionRow {
    int shootingMode;
    int mergeDir;  // -1: any
    int mapping;
};

// Panning picks the surface the arrangement needs; shifted shots lie in a plane, and
// scans are not projected at all.
const ProjectionRow kProjections[] = {
    {QLDEF_SHOOT_SHIFT, -1, QLDEF_MAP_PLANE},
    {QLDEF_SHOOT_SCAN, -1, QLDEF_MAP_NONE},
    {QLDEF_SHOOT_PAN, QLDEF_HDIR, QLDEF_MAP_VCYLINDER},
    {QLDEF_SHOOT_PAN, QLDEF_VDIR, QLDEF_MAP_HCYLINDER},
    {QLDEF_SHOOT_PAN, QLDEF_2DIM, QLDEF_MAP_SPHERE},
    {QLDEF_SHOOT_PAN, QLDEF_360, QLDEF_MAP_VCYLINDER},
    {QLDEF_SHOOT_PAN, -1, QLDEF_MAP_SPHERE},
};

}  // namespace

int ProjectionFor(int shootingMode, int mergeDir)
{
    for (const ProjectionRow& row : kProjections)
        if (row.shootingMode == shootingMode && (row.mergeDir == -1 || row.mergeDir == mergeDir))
            return row.mapping;
    return shootingMode;
}

}  // namespace stitchkit
