// What the last preview of a merge drew, kept so that the next one can start from it:
// the panorama as it stood after its first images, and what each of those images was
// drawn from. A merge step that leaves those images as they were draws only the rest;
// drawn onto the kept pixels they give the same panorama as a redraw of every image.
#pragma once

#include <cstdint>
#include <vector>

#include "port/PointTypes.h"

class CDib;

// What one image's draw in a preview depends on, as far as the composer sees it: its
// geometry after the correction, where it lands, its seam boundary, its colour tables and
// ratio, its side and cell, the reduced image it is drawn from. The seam warp's point
// lists are not in it; the stitch manager vouches for those (see Allow).
struct PreviewDrawKey {
    std::vector<double> numbers;
    std::vector<long long> integers;
    uint64_t tables = 0;

    bool operator==(const PreviewDrawKey& other) const = default;
};

class PreviewMemo {
public:
    // Forgets the kept panorama.
    void Clear();

    // Before a merge step's preview: images from `firstChanged` on may have changed in
    // ways the keys do not show (the step registered or optimised them), and the next
    // step will change images from `nextChanged` on, so the panorama is kept as it stands
    // before image nextChanged is drawn (none kept for -1).
    void Allow(int firstChanged, int nextChanged);

    // How many leading images of a pass may be taken from the kept panorama: all that it
    // holds when their keys and the pass's correction and mapping match and none of them
    // changed; else 0.
    int Reusable(const std::vector<PreviewDrawKey>& keys, const double* correction,
                 unsigned short mapping) const;
    // Copies the kept pixels into the target, whose panorama rectangle is `whole`.
    void Restore(CDib& target, const CRect& whole) const;
    // Whether the panorama is to be kept before image i is drawn.
    bool KeepsBefore(int i) const { return i == m_nextChanged; }
    // Keeps the target's pixels as the state after images 0..count-1.
    void Keep(CDib& target, const CRect& whole, const std::vector<PreviewDrawKey>& keys,
              int count, const double* correction, unsigned short mapping);

    // Images taken from the kept panorama instead of drawn, over the stitch.
    long reused = 0;

private:
    std::vector<unsigned char> m_pixels;  // rows of 3 * width bytes, top first
    CRect m_whole{0, 0, 0, 0};
    std::vector<PreviewDrawKey> m_keys;
    double m_correction[6] = {0, 0, 0, 0, 0, 0};
    unsigned short m_mapping = 0;
    bool m_held = false;
    int m_firstChanged = 0;
    int m_nextChanged = -1;
};
