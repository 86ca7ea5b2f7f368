// Snapshots of the stitch state that a render pass rewrites, so that a failed or
// cancelled pass can hand the caller back the crop and quads of the panorama it keeps.
#pragma once

#include <vector>

#include "WinTypes.h"

struct StitchState;

// The crop, full size and cut positions.
struct SavedCropState {
    static SavedCropState Save(const StitchState& state);
    void Restore(StitchState& state) const;

    tagRECT crop;
    unsigned long orgWidth;
    unsigned long orgHeight;
    unsigned short leftCut;
    unsigned short rightCut;
};

// The placement quads (count slots). Slots that were empty at the save are left alone
// by the restore.
class SavedQuads {
public:
    SavedQuads(const StitchState& state, int count);
    void Restore(StitchState& state) const;

private:
    std::vector<bool> m_present;
    std::vector<tagPOINT> m_points;
};
