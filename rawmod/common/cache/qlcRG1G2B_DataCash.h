// The R, G and B planes of one scale and area, built from the decoded sensor plane.
#pragma once

#include <memory>

#include "cache/qlcPlaneCash.h"

class qlcRG1G2B_DataCash {
public:
    qlcRG1G2B_DataCash(int32_t scale, qlcImgLayout layout, int32_t marginLines = qlcPlaneCash::kMarginLines);
    virtual ~qlcRG1G2B_DataCash() = default;

    bool IsValid() const { return m_r->IsValid() && m_g->IsValid() && m_b->IsValid(); }
    bool Covers(int32_t scale, const qlcImgLayout& layout) const;
    int32_t Scale() const { return m_r->Scale(); }
    int32_t Spill();

    int16_t complete = 0;
    qlcPlaneCash& R() { return *m_r; }
    qlcPlaneCash& G() { return *m_g; }
    qlcPlaneCash& B() { return *m_b; }

private:
    std::unique_ptr<qlcPlaneCash> m_r, m_g, m_b;
};
