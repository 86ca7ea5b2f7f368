// Projection (mapping) numbers and the side argument of the inverse mappings.
#pragma once

enum MappingKind : int {
    MAPPING_SPHERE = 0,
    MAPPING_VCYLINDER = 1,  // cylinder with a vertical axis
    MAPPING_HCYLINDER = 2,  // cylinder with a horizontal axis
    MAPPING_PLANE = 3,
    MAPPING_NONE = 4,
};

// The mappings whose outlines bend, so that a rectangle's image is found from its whole
// border rather than its corners.
inline bool IsCurvedMapping(int mapping)
{
    return mapping == MAPPING_SPHERE || mapping == MAPPING_VCYLINDER
           || mapping == MAPPING_HCYLINDER;
}

// Side argument of the inverse mappings: which side of a 360-degree seam is wanted.
enum SeamSide : int {
    SIDE_LEFT = -1,
    SIDE_PLAIN = 0,
    SIDE_RIGHT = 1,
};

// What the point mappings, forward and inverse, return for a point that has no image.
constexpr int kNoPoint = 0;

// Result codes of GetPointInv2 and GetAnglePoint2.
enum InverseCode : int {
    INV_ORDINARY = 1,
    INV_OPPOSITE_FRONT = -1,  // in front, but on the half opposite the requested side
    INV_BEYOND_LATITUDE = -2,  // sphere only: beyond 85 degrees, nothing written
    INV_MOVED_FULL_TURN = -3,  // behind, on the opposite half, moved by a full turn
};
