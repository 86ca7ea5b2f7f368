/*
 * Keeps a copy of a partly drawn preview with the keys its images were drawn from, and puts it
 * back when a later pass begins with the same keys. Allow sets the two image indexes that Reusable
 * and KeepsBefore test, Keep fills the store and Restore reads it. Restore checks neither the keys
 * nor m_held, so it is meant to follow a Reusable that answered non-zero for the same pass.
 */
#include "composition/PreviewMemo.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "dib/CDib.h"
#include "dib/DibRows.h"

namespace {

constexpr int kCorrectionParams = 6;

}  // namespace

void PreviewMemo::Clear()
{
    m_pixels.clear();
    m_pixels.shrink_to_fit();
    m_keys.clear();
    m_held = false;
}

void PreviewMemo::Allow(int firstChanged, int nextChanged)
{
    m_firstChanged = firstChanged;
    m_nextChanged = nextChanged;
}

int PreviewMemo::Reusable(const std::vector<PreviewDrawKey>& keys, const double* correction,
                          unsigned short mapping) const
{
    // The kept images lie drawn over one another, so they are taken all together or not at all.
    // With 3 kept, a firstChanged of 3 gives 3 and a firstChanged of 2 gives 0.
    const int count = int(m_keys.size());
    if (!m_held || count == 0 || count > m_firstChanged || count > int(keys.size()) ||
        mapping != m_mapping || !correction ||
        !std::equal(correction, correction + kCorrectionParams, m_correction))
        return 0;
    return std::equal(m_keys.begin(), m_keys.end(), keys.begin()) ? count : 0;
}

void PreviewMemo::Restore(CDib& target, const CRect& whole) const
{
    DibRows rows = LockDibRows(target);
    // Every kept image lies inside both rectangles: only their common part holds pixels.
    const int left = std::max(whole.left, m_whole.left);
    const int right = std::min(whole.right, m_whole.right);
    const int top = std::max(whole.top, m_whole.top);
    const int bottom = std::min(whole.bottom, m_whole.bottom);
    const size_t keptStride = 3 * size_t(m_whole.Width());
    // Without left < right, a negative width cast to size_t would become a huge copy; an empty
    // height just ends the loop.
    if (rows.valid() && left < right && whole.Width() <= rows.width &&
        whole.Height() <= rows.height) {
        for (int y = top; y < bottom; ++y)
            std::memcpy(rows.Row(y - whole.top) + 3 * size_t(left - whole.left),
                        m_pixels.data() + size_t(y - m_whole.top) * keptStride +
                            3 * size_t(left - m_whole.left),
                        3 * size_t(right - left));
    }
    target.UnlockDibHandle();
}

void PreviewMemo::Keep(CDib& target, const CRect& whole, const std::vector<PreviewDrawKey>& keys,
                       int count, const double* correction, unsigned short mapping)
{
    // Clearing first means every early exit leaves nothing held, and the old pixels are gone
    // before the new ones are allocated.
    Clear();
    DibRows rows = LockDibRows(target);
    if (rows.valid() && count > 0 && count <= int(keys.size()) && correction &&
        whole.Width() == rows.width && whole.Height() == rows.height) {
        const size_t stride = 3 * size_t(rows.width);
        // Without the memory the next preview is simply drawn whole.
        try {
            m_pixels.resize(stride * size_t(rows.height));
        } catch (const std::bad_alloc&) {
            // This return skips the unlock at the end, so it needs its own.
            target.UnlockDibHandle();
            return;
        }
        for (int y = 0; y < rows.height; ++y)
            std::memcpy(m_pixels.data() + size_t(y) * stride, rows.Row(y), stride);
        m_whole = whole;
        m_keys.assign(keys.begin(), keys.begin() + count);
        std::copy(correction, correction + kCorrectionParams, m_correction);
        m_mapping = mapping;
        m_held = true;
    }
    target.UnlockDibHandle();
}
