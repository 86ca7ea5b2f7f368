/*
 * Copies the crop globals and the placement quads out by value and writes them back on request.
 * The save has to come before the pass that rewrites them. A restore writes into the quad arrays
 * present at that time and neither allocates nor frees one.
 */
#include "composition/SavedProcessState.h"

#include <cstddef>

#include "composition/ProcessState.h"

SavedCropState SavedCropState::Save()
{
    return {g_rectCrop, g_dwOrgWidth, g_dwOrgHeight, g_wLeftCutPos, g_wRightCutPos};
}

void SavedCropState::Restore() const
{
    g_rectCrop = crop;
    g_dwOrgWidth = orgWidth;
    g_dwOrgHeight = orgHeight;
    g_wLeftCutPos = leftCut;
    g_wRightCutPos = rightCut;
}

SavedQuads::SavedQuads(int count)
    : m_present(g_ppPtSecImgPlace ? size_t(count) : 0), m_points(m_present.size() * 4)
{
    // Quad i takes points 4i to 4i + 3, so slot 2 uses 8 to 11.
    for (size_t i = 0; i < m_present.size(); ++i) {
        const tagPOINT* quad = g_ppPtSecImgPlace[i];
        m_present[i] = quad != nullptr;
        if (quad)
            for (int k = 0; k < 4; ++k)
                m_points[i * 4 + k] = quad[k];
    }
}

void SavedQuads::Restore() const
{
    if (!g_ppPtSecImgPlace)
        return;
    for (size_t i = 0; i < m_present.size(); ++i) {
        tagPOINT* quad = g_ppPtSecImgPlace[i];
        if (m_present[i] && quad)
            for (int k = 0; k < 4; ++k)
                quad[k] = m_points[i * 4 + k];
    }
}
