// Joints the engine joined but could not fit because of the focal length: no rotation puts
// the two photos on each other at the focal length used, but one does at another, so the
// engine narrowed the seam's fade and a trace of the double may still show. Both front ends
// say so, naming the photos, how far apart they stay and the focal length that would fit: a
// photo resized after capture reports one other than its lens had. A joint that stays apart
// for a parallax, a moving subject or the lens's distortion is not one of them: no focal
// length would mend it.
#pragma once

#include <vector>

namespace stitchkit {

struct UnfittedJoint {
    int first = 0;  // 1-based, in stitch order; first < second
    int second = 0;
    double apart = 0;  // pixels of the photos' full size, root mean square over the overlap
    double focalFactor = 1;  // the focal length that would fit, as a factor of the one used
    double apartFits = 0;    // how far apart they would stay at it, pixels as `apart`
};

// The joints of the stitch the engine holds whose matches show a focal length other than the
// one used, in the order they were registered. Ask before the stitch is ended.
std::vector<UnfittedJoint> FindUnfittedJoints();

}  // namespace stitchkit
