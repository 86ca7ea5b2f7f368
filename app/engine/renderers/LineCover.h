// What one draw of the full-size pass will overwrite, found before the draw: on each
// panorama line, the run of pixels its interior writes plainly, whatever they held.
// The draw before it need not write what lies there, provided the run reaches the end
// of that draw's own line; the panorama is the same.
#pragma once

#include <algorithm>
#include <vector>

class LineCover {
public:
    // Lines first .. first + count - 1, none of them covered.
    void Reset(int first, int count)
    {
        m_first = first;
        m_begin.assign(size_t(std::max(0, count)), 0);
        m_end.assign(size_t(std::max(0, count)), 0);
    }

    // Pixels begin .. end - 1 of the line are overwritten. Lines are set from several
    // threads at once, each line by one.
    void Set(int line, int begin, int end)
    {
        const size_t i = size_t(line - m_first);
        m_begin[i] = begin;
        m_end[i] = std::max(begin, end);
    }

    // Where a draw of the line that would go on to `end` may stop: the run's first pixel
    // when the run reaches `end`, otherwise `end` itself.
    int StopFor(int line, int end) const
    {
        if (line < m_first || line - m_first >= int(m_begin.size()))
            return end;
        const size_t i = size_t(line - m_first);
        if (m_begin[i] >= m_end[i] || m_end[i] < end)
            return end;
        return std::min(end, m_begin[i]);
    }

    bool Empty() const { return m_begin.empty(); }

private:
    int m_first = 0;
    std::vector<int> m_begin, m_end;
};
