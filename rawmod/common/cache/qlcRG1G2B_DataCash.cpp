/*
 * Keeps three planes built with one scale, area and margin, which is why the red plane's scale and
 * layout can answer for all three when a request is matched against the cache.
 */
#include "cache/qlcRG1G2B_DataCash.h"

qlcRG1G2B_DataCash::qlcRG1G2B_DataCash(int32_t scale, qlcImgLayout layout, int32_t marginLines)
    : m_r(std::make_unique<qlcPlaneCash>(scale, layout, marginLines)),
      m_g(std::make_unique<qlcPlaneCash>(scale, layout, marginLines)),
      m_b(std::make_unique<qlcPlaneCash>(scale, layout, marginLines))
{
}

bool qlcRG1G2B_DataCash::Covers(int32_t scale, const qlcImgLayout& layout) const
{
    const qlcImgLayout& own = m_r->Layout();
    return m_r->IsValid() && m_r->Scale() == scale && layout.left >= own.left && layout.right <= own.right &&
           layout.top >= own.top && layout.bottom <= own.bottom;
}

int32_t qlcRG1G2B_DataCash::Spill()
{
    // The first non-zero status ends the spill, so the planes after it are not asked.
    if (const int32_t s = m_r->Spill())
        return s;
    if (const int32_t s = m_g->Spill())
        return s;
    return m_b->Spill();
}
