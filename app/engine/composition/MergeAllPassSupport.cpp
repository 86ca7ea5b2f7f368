/*
 * Sets up what a render pass needs around the drawing itself: progress forwarding, seam settings,
 * the borrowed source image, and the geometry and colour tables taken from a record. The bridge
 * and the borrowed source undo their work in their destructors, so they must outlive the drawing
 * that relies on them.
 */
#include "composition/MergeAllPassSupport.h"

#include "records/CParamBox.h"
#include "dib/CDib.h"
#include "geometry/CGeometry.h"
#include "numerics/CMatrix.h"
#include "port/RectFunctions.h"
#include "renderers/CRenderDib.h"

namespace mergeall {

namespace {

QLPROC_PROGRESS_CALLBACK s_pfnPlainProgress = nullptr;

signed char ForwardToPlain(unsigned short percent, unsigned long, unsigned short, tagPOINT**,
                           tagRECT, unsigned short, unsigned short, unsigned long,
                           unsigned long)
{
    // Without a callback the answer is a constant 1.
    return s_pfnPlainProgress ? s_pfnPlainProgress(percent) : 1;
}

}  // namespace

PlainProgressBridge::PlainProgressBridge(QLPROC_PROGRESS_CALLBACK callback)
    : m_previous(s_pfnPlainProgress), m_callback(callback)
{
    // The former callback was saved first and comes back in the destructor, so nested bridges must
    // end in reverse order.
    s_pfnPlainProgress = callback;
}

PlainProgressBridge::~PlainProgressBridge()
{
    s_pfnPlainProgress = m_previous;
}

QLPROC_PREVIEW_CALLBACK PlainProgressBridge::Get() const
{
    return m_callback ? ForwardToPlain : nullptr;
}

int SeamNarrowingOf(const CParamBox& record)
{
    // One flagged side is enough to narrow the seams of the whole photo.
    return record.m_pbNarrowSeam[0] || record.m_pbNarrowSeam[1] ? kNarrowSeamShare : 1;
}

void NarrowSeamsFor(CDib& renderer, const CParamBox& record)
{
    // A renderer that is not a CRenderDib is left as it is.
    if (auto* drawing = dynamic_cast<CRenderDib*>(&renderer))
        drawing->m_nSeamNarrowing = SeamNarrowingOf(record);
}

void ChooseSeamsFor(CDib& renderer, const CParamBox& record, bool asBefore)
{
    if (auto* drawing = dynamic_cast<CRenderDib*>(&renderer)) {
        // A negative m_chSeamPlanned holds no earlier choice to repeat, so the renderer decides
        // even with asBefore.
        drawing->m_nSeamChoice = asBefore && record.m_chSeamPlanned >= 0
                                     ? int(record.m_chSeamPlanned)
                                     : CRenderDib::kSeamDecide;
        drawing->m_nSeamChosen = CRenderDib::kSeamDecide;
    }
}

BorrowedSource::BorrowedSource(CDib& dib, unsigned long hDib) : m_dib(dib)
{
    m_dib.SetDibHandle(hDib);
}

BorrowedSource::~BorrowedSource()
{
    m_dib.EmptyDIB();
}

bool Intersects(const CRect& a, const CRect& b)
{
    CRect common;
    return IntersectRect(&common, &a, &b) != 0;
}

void CopyCamera(CGeometry& to, const CGeometry& from)
{
    to.GetCamMatrix()->SetData(from.GetCamMatrix()->m_pData);
}

void BuildImageGeometry(CGeometry& g, const CGeometry& whole, const double* params, bool scan,
                        bool copyCamera)
{
    if (scan)
        g.SetDimensions(whole.GetDimensions(), whole.GetBaseSize(), whole.GetRefSize(), 4);
    else
        g.SetDimensions(whole.GetDimensions(), whole.GetFocal());
    g.SetParam(params);
    g.SetTransform(nullptr);
    // g is both an operand and the result, so its own parameters must be set before this product.
    g.Multiply2(&whole, &g);
    if (copyCamera)
        CopyCamera(g, whole);
}

void BuildRingGeometry(CGeometry& g, const CGeometry& ring, const double* params, bool panning,
                       bool copyCamera)
{
    // Returns before touching g.
    if (!panning)
        return;
    g.SetDimensions(ring.GetDimensions(), ring.GetFocal());
    g.SetParam(params);
    g.SetTransform(nullptr);
    g.Multiply2(&ring, &g);
    if (copyCamera)
        CopyCamera(g, ring);
}

// The tables are not copied: the pointers still refer to the record's own data.
ColorTables ImageTables(const CParamBox& b, bool grid)
{
    ColorTables t;
    if (grid) {
        for (int k = 0; k < 4; ++k)
            t.table[k] = b.m_ppWlColorTable[k];
    } else {
        t.table[0] = b.m_ppLcColorTable[0];
    }
    return t;
}

ColorTables RingTables(const CParamBox& b)
{
    ColorTables t;
    t.table[0] = b.m_ppLcColorTable[0] ? b.m_ppLcColorTable[0] : b.m_ppLcColorTable[1];
    return t;
}

}  // namespace mergeall
