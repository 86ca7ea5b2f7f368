// Joints the engine joined but could not fit: its pair geometry leaves the two photos
// apart by more than a viewer forgives where the seam fades one into the other, so the
// seam may show a double. Both front ends say so, naming the photos and the focal length
// used, the likely cause: a rotation between two photos cannot put them on each other
// with a focal length other than the lens had, as a photo resized after capture reports.
#pragma once

#include <vector>

namespace stitchkit {

struct UnfittedJoint {
    int first = 0;  // 1-based, in stitch order; first < second
    int second = 0;
    double apart = 0;  // pixels of the photos' full size, root mean square over the overlap
};

// Farther apart than this, the two photos of a joint show a double in its seam's fade.
inline constexpr double kUnfittedApart = 2.0;

// The joints of the stitch the engine holds whose photos its geometry leaves farther apart
// than kUnfittedApart, in the order they were registered. Ask before the stitch is ended.
std::vector<UnfittedJoint> FindUnfittedJoints();

}  // namespace stitchkit
