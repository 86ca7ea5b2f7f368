// What both front ends tell the user when the engine refuses a merge at a pair: which two
// photos, and what is wrong with them. The engine knows whether a ring failed to close; that
// the two are the same picture, or overlap with their order swapped, is found out here, since
// a pair's own registration only looks on the side the arrangement expects.
#pragma once

#include <optional>
#include <vector>

namespace stitchkit {

enum class Refusal {
    NoOverlap,     // nothing shows that the two overlap
    ReverseOrder,  // swapped, the two join: the photos are given against the pan
    SamePicture,   // the two are one picture given twice
    RingOpen,      // every pair joined, but the ring's pans do not add up to a full turn
};

struct RefusedPair {
    int first = 0;  // 1-based, in stitch order; first < second
    int second = 0;
    Refusal cause = Refusal::NoOverlap;
    double ringTurn = 0;  // RingOpen: the degrees the ring's pairs turn together
    // The mean pan of the pairs joined before it, degrees (0 when none was): in a ring it
    // tells how many photos a full turn takes.
    double meanStep = 0;
    // 0-based: the photo already placed and the one registered against it.
    int placed = 0;
    int registered = 0;
};

// The first pair the stitch the engine holds has refused; nothing when it refused none. Ask
// before the stitch is ended.
std::optional<RefusedPair> FindRefusedPair();

// What a stitch's photos are, for trying a refused pair again: the engine's inputs in stitch
// order, as given to QLPROC_Initialize.
struct StitchPhotos {
    std::vector<char*> files;
    std::vector<unsigned long> dibs;
    unsigned long columns = 0;
    int shootingMode = 0;
    float focal35mm = 0;
};

// Whether two reduced copies hold one picture: the same size and hardly a difference in any
// pixel, as a photo given twice or copied under another name.
bool IsSamePicture(unsigned long dibA, unsigned long dibB);

// Tells a refused pair with no overlap apart from the same picture twice and from photos whose
// order is swapped. Trying the swapped order is a stitch of the two alone: it ends the stitch
// the engine holds.
Refusal ExplainNoOverlap(const RefusedPair& pair, const StitchPhotos& photos);

// The photo of a refused pair that was being placed (1-based, in stitch order) when it repeats
// one placed before it other than its partner; both 0 when it does not. A photo given twice far
// apart leaves its second place with no overlap, or with one the other way round.
struct RepeatedPhoto {
    int photo = 0;
    int sameAs = 0;
};
RepeatedPhoto FindRepeatedPhoto(const RefusedPair& pair, const StitchPhotos& photos);

// Whether the two photos of a pair refused side by side join one above the other: a path over
// rows and columns given as one row. A stitch of the two alone, as in ExplainNoOverlap.
bool JoinOneAboveTheOther(const RefusedPair& pair, const StitchPhotos& photos);

// How many photos a full turn of a ring takes at the mean step of its joined pairs; 0 when
// no pair was joined to tell.
int PhotosForFullTurn(const RefusedPair& pair);

}  // namespace stitchkit
