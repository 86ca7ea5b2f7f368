// Joints the engine joined but could not fit: its pair geometry leaves the two photos
// apart by more than a viewer forgives where the seam fades one into the other, so the
// engine narrows the seam's fade, and a trace of the double may still show. Both front ends say so, naming the photos and the focal length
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

// The joints of the stitch the engine holds that it could not fit (and whose seams it
// narrowed), in the order they were registered. Ask before the stitch is ended.
std::vector<UnfittedJoint> FindUnfittedJoints();

}  // namespace stitchkit
