/*
 * Takes the crop fields and the placement quads out of a StitchState by value and writes them back
 * into one later, so a snapshot keeps no reference to the state. Without a quad table the save
 * holds zero slots, and its restore changes nothing.
 */
#include "manager/SavedStitchState.h"

#include <cstddef>

#include "records/StitchState.h"

SavedCropState SavedCropState::Save(const StitchState& state)
{
    return {state.rectCrop, state.dwOrgWidth, state.dwOrgHeight, state.wLeftCutPos,
            state.wRightCutPos};
}

void SavedCropState::Restore(StitchState& state) const
{
    state.rectCrop = crop;
    state.dwOrgWidth = orgWidth;
    state.dwOrgHeight = orgHeight;
    state.wLeftCutPos = leftCut;
    state.wRightCutPos = rightCut;
}

SavedQuads::SavedQuads(const StitchState& state, int count)
    : m_present(state.ppPtSecImgPlace ? size_t(count) : 0), m_points(m_present.size() * 4)
{
    for (size_t i = 0; i < m_present.size(); ++i) {
        const tagPOINT* quad = state.ppPtSecImgPlace[i];
        m_present[i] = quad != nullptr;
        if (quad)
            for (int k = 0; k < 4; ++k)
                m_points[i * 4 + k] = quad[k];
    }
}

void SavedQuads::Restore(StitchState& state) const
{
    if (!state.ppPtSecImgPlace)
        return;
    // Runs to the count given at the save, so the table must still have at least that many slots.
    for (size_t i = 0; i < m_present.size(); ++i) {
        tagPOINT* quad = state.ppPtSecImgPlace[i];
        if (m_present[i] && quad)
            for (int k = 0; k < 4; ++k)
                quad[k] = m_points[i * 4 + k];
    }
}
