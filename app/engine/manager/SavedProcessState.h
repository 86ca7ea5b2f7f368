// Snapshots of the process globals that a render pass rewrites, so that a failed or
// cancelled pass can hand the caller back the crop and quads of the panorama it keeps.
#pragma once

#include <vector>

#include "port/WinTypes.h"

// g_rectCrop, g_dwOrgWidth, g_dwOrgHeight, g_wLeftCutPos, g_wRightCutPos.
struct SavedCropState {
    static SavedCropState Save();
    void Restore() const;

    tagRECT crop;
    unsigned long orgWidth;
    unsigned long orgHeight;
    unsigned short leftCut;
    unsigned short rightCut;
};

// The placement quads of g_ppPtSecImgPlace (count slots). Slots that were empty at the
// save are left alone by the restore.
class SavedQuads {
public:
    explicit SavedQuads(int count);
    void Restore() const;

private:
    std::vector<bool> m_present;
    std::vector<tagPOINT> m_points;
};
