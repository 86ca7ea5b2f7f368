/*
 * Turns a top-row pointer and stride, with an optional pick, into tables of row addresses and
 * column byte offsets, checking each source index before it is stored.
 */
#include "dib/DibPick.h"

#include <new>

bool DibView::Open(const unsigned char* top, size_t stride, int w, int h, const DibPick* pick)
{
    // Cleared first and set again only after both tables are filled, so a failed reopening leaves
    // no earlier size or pointers.
    width = height = 0;
    row = nullptr;
    column = nullptr;
    packed = pick == nullptr;
    if (!top || w <= 0 || h <= 0)
        return false;
    const size_t cols = pick ? pick->columns.size() : size_t(w);
    const size_t rows = pick ? pick->rows.size() : size_t(h);
    if (cols == 0 || rows == 0 || cols > size_t(INT32_MAX) || rows > size_t(INT32_MAX))
        return false;
    try {
        m_columns.resize(cols);
        m_rows.resize(rows);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (size_t c = 0; c < cols; ++c) {
        const int from = pick ? pick->columns[c] : int(c);
        if (from < 0 || from >= w)
            return false;
        m_columns[c] = uint32_t(3 * size_t(from));
    }
    for (size_t r = 0; r < rows; ++r) {
        const int from = pick ? pick->rows[r] : int(r);
        if (from < 0 || from >= h)
            return false;
        // With a stride of 12, source row 2 starts 24 bytes below top.
        m_rows[r] = top - stride * size_t(from);
    }
    width = int(cols);
    height = int(rows);
    // Both pointers lead into this view's own vectors, so another Open may invalidate them.
    row = m_rows.data();
    column = m_columns.data();
    return true;
}
