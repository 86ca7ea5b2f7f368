// The composer's two preview passes: after each merged image, and the re-render of
// all images after a change of projection or joint.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "composition/CMergeAll.h"
#include "records/CParamBox.h"
#include "composition/MergeAllPassSupport.h"
#include "composition/PreviewMemo.h"
#include "dib/CDib.h"
#include "geometry/CGeometry.h"
#include "numerics/CMatrix.h"
#include "port/RectFunctions.h"

using namespace mergeall;

namespace {

void ZeroQuad(CPoint* quad)
{
    if (quad)
        for (int k = 0; k < 4; ++k)
            quad[k] = CPoint(0, 0);
}

enum class PreviewKind { Sequential, Change };

uint64_t HashTables(const ColorTables& tables)
{
    uint64_t h = 14695981039346656037ull;
    for (const unsigned char* table : tables.table) {
        h = (h ^ (table ? 1u : 0u)) * 1099511628211ull;
        for (int k = 0; table && k < COLOR_TABLE_BYTES; ++k)
            h = (h ^ table[k]) * 1099511628211ull;
    }
    return h;
}

void AddRect(std::vector<long long>& to, const CRect& r)
{
    to.insert(to.end(), {r.left, r.top, r.right, r.bottom});
}

// What the two preview passes share; the differences are keyed on the kind.
class PreviewPass {
public:
    PreviewPass(CMergeAll& owner, PreviewKind kind) : m(owner), m_kind(kind) {}

    int Run(const int& last, const CSize& orgSize, signed char* outFlag,
            QLPROC_PREVIEW_CALLBACK preview, QLPROC_PROGRESS_CALLBACK plain,
            const unsigned short& start, const unsigned short& span, const double* params);

private:
    bool IsSequential() const { return m_kind == PreviewKind::Sequential; }
    bool IsRing() const { return m.m_wMergeDir == QLDEF_360; }
    bool IsRingCylinder() const { return IsRing() && m.m_wMapping == QLDEF_MAP_VCYLINDER; }
    bool IsScan() const { return m.m_wShootingMode == QLDEF_SHOOT_SCAN; }
    void PrepareQuads(const int& last);
    // How one image is drawn; a null warp size warps at the source's own size, and
    // no warp at all is made when warped is false.
    struct DrawCall {
        CParamBox* record;
        CGeometry* geometry;
        ColorTables tables;
        int side;
        int columns;
        const CRect* clip;
        bool warped;
        const CSize* warpSize;
        unsigned short selector;
        signed char colorCorrect;
    };
    // False when the warp copy cannot be made; otherwise *result is the renderer's.
    bool Draw(CDib& source, CDib& warp, const DrawCall& call, int* result);
    void PlaceQuad(int slot, int c, int r, int result, const CPoint& origin);
    // What the draws of images 0..last depend on, for the preview memo.
    std::vector<PreviewDrawKey> DrawKeys(int last, const double* params,
                                         const MergePassShape& shape) const;

    // The layout of images 0..last, and with a change onto the plane its wide-view
    // limit; false when the layout rejects the geometry.
    bool LayOut(const int& last, const CSize& orgSize, signed char* outFlag, int* leftCut,
                int* rightCut);
    // The preview's blank at the panorama's size; false when it cannot be had.
    bool CreateTarget();
    // The cut positions of a complete ring on the vertical cylinder, reported to the state.
    void ReportCuts(const int& last, int leftCut, int rightCut);
    // The preview memo's reuse of the last preview's pixels, where it serves.
    void SetUpMemo(const int& last);
    // The memo keeps the pixels before image i where it asks to.
    void KeepBefore(int i);
    // The copy of a ring's closing image left of row r's first column; *skip where the
    // ring has none, which leaves the row's first image out as well.
    int DrawClosingCopy(int r, bool* skip);
    // Image i at column c, row r, and its progress report; *skip where it has no record.
    int DrawImage(int i, int c, int r, bool* skip);
    // The panorama's crop inside the preview, from the images' crop and the ring's cuts.
    void SetCrop();

    CMergeAll& m;
    PreviewKind m_kind;
    QLPROC_PREVIEW_CALLBACK m_rendererProgress = nullptr;
    unsigned short m_p = 0;
    unsigned short m_step = 0;
    // The pass's inputs and what it settles before its draws.
    const double* m_params = nullptr;
    QLPROC_PREVIEW_CALLBACK m_preview = nullptr;
    QLPROC_PROGRESS_CALLBACK m_plain = nullptr;
    unsigned short m_ceiling = 0;
    MergePassShape m_shape{};
    // The layout, the quads and the progress reports stay those of a drawn preview.
    bool m_drawn = false;
    CPoint m_origin;
    // The cut positions are kept at full width here; only the reported globals are
    // 16-bit.
    bool m_ringComplete = false;
    int m_leftCutPos = 0, m_rightCutPos = 0;
    PreviewMemo* m_memo = nullptr;
    std::vector<PreviewDrawKey> m_keys;
    int m_reused = 0;
    bool m_kept = false;
    CDib m_source;
    CDib m_warp;
};

void PreviewPass::PrepareQuads(const int& last)
{
    m.CopyPtSecImgPlace(m.State().ppPtSecImgPlace, m.m_ppPtSecImgPlace, last);
    // The layout writes into every slot of the range; give it quads to write into
    // even where the process table had none yet.
    if (!m.m_ppPtSecImgPlace)
        return;
    const int end = std::min(last + (IsRing() ? 1 : 0), m.QuadCount() - 1);
    for (int i = 0; i <= end; ++i)
        if (!m.m_ppPtSecImgPlace[i])
            m.m_ppPtSecImgPlace[i] = new tagPOINT[4]{};
}

bool PreviewPass::Draw(CDib& source, CDib& warp, const DrawCall& call, int* result)
{
    CDib& target = *m.m_pMergeDib;
    CParamBox& b = *call.record;
    BorrowedSource borrowed(source, b.m_hDib);
    target.m_nColorRatio = b.m_nColorRatio;
    NarrowSeamsFor(target, b);
    target.SetProgress(m_rendererProgress, m_p, m_step);
    CDib* drawn = &source;
    if (call.warped) {
        const CSize size = call.warpSize ? *call.warpSize : source.GetDimensions();
        if (!m.GetWarpImg(&source, &b, kWarpBandPercent, &warp, size, call.selector))
            return false;
        drawn = &warp;
    }
    ColorTables tables = call.tables;
    const int mapping = m.m_wMapping;
    const int rows = m.m_nVerNoOfImg;
    *result = target.Merge(*drawn, call.geometry, tables.table, mapping, call.side,
                           b.m_pBoundary, call.columns, rows, b.m_ptArrange, call.clip,
                           call.colorCorrect, m.m_wMergeDir);
    return true;
}

void PreviewPass::PlaceQuad(int slot, int c, int r, int result, const CPoint& origin)
{
    CPoint* quad = m.Quad(slot);
    if (!quad)
        return;
    if (IsSequential() || result == QLPROC_OK) {
        m.SetCropRect(quad, c, r);
        m.SetBoundaryPoint(quad, c, r, origin);
    } else {
        ZeroQuad(quad);
    }
}

std::vector<PreviewDrawKey> PreviewPass::DrawKeys(int last, const double* params,
                                                  const MergePassShape& shape) const
{
    std::vector<PreviewDrawKey> keys(size_t(last) + 1);
    const int nh = m.m_nHorNoOfImg;
    for (int i = 0; i <= last; ++i) {
        PreviewDrawKey& key = keys[size_t(i)];
        const CParamBox* b = m.m_ppParamBox[i];
        if (!b || !b->m_pWlGeometry) {
            key.integers.push_back(-1);
            continue;
        }
        CGeometry g;
        BuildImageGeometry(g, *b->m_pWlGeometry, params, IsScan(), true);
        const double* t = g.GetTransform();
        const double* q = g.GetParam();
        const CMatrix* camera = g.GetCamMatrix();
        if (t)
            key.numbers.insert(key.numbers.end(), t, t + 9);
        if (q)
            key.numbers.insert(key.numbers.end(), q, q + 6);
        if (camera && camera->m_pData)
            key.numbers.insert(key.numbers.end(), camera->m_pData,
                               camera->m_pData + camera->m_nRow * camera->m_nCol);
        double w = 0, h = 0;
        g.GetSnrSize(&w, &h);
        key.numbers.insert(key.numbers.end(), {g.GetSnrFocal(), w, h});
        const CSize dims = g.GetDimensions(), base = g.GetBaseSize();
        key.integers.insert(key.integers.end(),
                            {(long long)b->m_hDib, dims.cx, dims.cy, base.cx, base.cy,
                             m.GetSide(i % nh, i / nh, shape), b->m_ptArrange.x,
                             b->m_ptArrange.y, b->m_nColorRatio});
        AddRect(key.integers, b->m_rectPlace);
        CRect drawn(0, 0, 0, 0);
        IntersectRect(&drawn, &b->m_rectPlace, &m.m_rectWhole);
        AddRect(key.integers, drawn);
        // The plane also finds the panorama's own edges.
        if (m.m_wMapping == QLDEF_MAP_PLANE)
            AddRect(key.integers, m.m_rectWhole);
        for (int k = 0; b->m_pBoundary && k < kBoundaryPoints; ++k)
            key.integers.insert(key.integers.end(), {b->m_pBoundary[k].x, b->m_pBoundary[k].y});
        key.tables = HashTables(ImageTables(*b, m.m_wMergeDir == QLDEF_2DIM));
    }
    return keys;
}

bool PreviewPass::LayOut(const int& last, const CSize& orgSize, signed char* outFlag,
                         int* leftCut, int* rightCut)
{
    if (m.SetMergeAllParam(last, orgSize, leftCut, rightCut) == -1)
        return false;
    if (!IsSequential() && m.m_wMapping == QLDEF_MAP_PLANE &&
        m.m_wShootingMode == QLDEF_SHOOT_PAN) {
        const bool limited = m.SetWideViewRect(orgSize, last);
        if (outFlag)
            *outFlag = limited ? 1 : 0;
    }

    if (IsSequential()) {
        m.State().dwOrgWidth = static_cast<unsigned long>(m.m_rectOrg.Width());
        m.State().dwOrgHeight = static_cast<unsigned long>(m.m_rectOrg.Height());
    }
    m.m_rectCrop = m.m_rectWhole;
    return true;
}

bool PreviewPass::CreateTarget()
{
    CDib& target = *m.m_pMergeDib;
    // An undrawn preview is handed out empty, every byte of it.
    if (!(m_drawn ? target.CreateFilled(m.m_rectWhole.Size(), kEmptyByte)
                  : target.CreateUniform(m.m_rectWhole.Size(), kEmptyByte)))
        return false;
    target.m_rectPlace = m.m_rectWhole;
    target.m_rectViewAngle = m.m_rectViewAngle;
    if (!IsSequential()) {
        m.State().dwOrgWidth = static_cast<unsigned long>(m.m_rectOrg.Width());
        m.State().dwOrgHeight = static_cast<unsigned long>(m.m_rectOrg.Height());
    }
    return true;
}

void PreviewPass::ReportCuts(const int& last, int leftCut, int rightCut)
{
    m_ringComplete = IsRingCylinder() && last == m.m_nHorNoOfImg - 1;
    if (m_ringComplete) {
        m_leftCutPos = leftCut - m_origin.x;
        m_rightCutPos = rightCut - m_origin.x;
    }
    m.State().wLeftCutPos = static_cast<unsigned short>(m_leftCutPos);
    m.State().wRightCutPos = static_cast<unsigned short>(m_rightCutPos);
}

void PreviewPass::SetUpMemo(const int& last)
{
    // The images a merge step left as they were come from the last preview's pixels. A
    // ring's closing copy is drawn first of all, so a ring is always drawn whole; a step
    // left undrawn may change images the kept pixels show.
    m_memo = IsSequential() ? m.m_pPreviewMemo : nullptr;
    if (m_memo && (!m_drawn || IsRingCylinder())) {
        m_memo->Clear();
        m_memo = nullptr;
    }
    if (m_memo) {
        m_keys = DrawKeys(last, m_params, m_shape);
        m_reused = m_memo->Reusable(m_keys, m_params, m.m_wMapping);
        if (m_reused > 0)
            m_memo->Restore(*m.m_pMergeDib, m.m_rectWhole);
        m_memo->reused += m_reused;
    }
}

void PreviewPass::KeepBefore(int i)
{
    if (!m_memo || !m_memo->KeepsBefore(i))
        return;
    // Before the reused images end, the pixels hold more than images 0..i-1.
    if (i >= m_reused) {
        m_memo->Keep(*m.m_pMergeDib, m.m_rectWhole, m_keys, i, m_params, m.m_wMapping);
        m_kept = true;
    }
}

int PreviewPass::DrawClosingCopy(int r, bool* skip)
{
    const int nh = m.m_nHorNoOfImg;
    CParamBox* closing = m.m_ppParamBox[nh - 1];
    CGeometry* ring = closing ? closing->m_ppLcGeometry[1] : nullptr;
    *skip = !ring;
    if (!ring)
        return QLPROC_OK;
    CParamBox& b = *closing;
    int result = QLPROC_ERR_NOTHING_DRAWN;
    if (m_drawn && m.m_wMapping == QLDEF_MAP_VCYLINDER) {
        CGeometry g;
        BuildRingGeometry(g, *ring, m_params, m.m_wShootingMode == QLDEF_SHOOT_PAN, true);
        const CSize base = ring->GetBaseSize();
        const DrawCall call{&b,
                            &g,
                            RingTables(b),
                            -1,
                            -1,
                            nullptr,
                            true,
                            IsSequential() ? &base : nullptr,
                            static_cast<unsigned short>(IsSequential() ? QLDEF_360 : 0),
                            IsSequential() ? static_cast<signed char>(1) : m.m_chAdjust};
        if (!Draw(m_source, m_warp, call, &result))
            return QLPROC_ERR_MEMORY;
        if (result == QLPROC_ERR_CANCELLED)
            return result;
    }
    PlaceQuad(m.QuadSlot(-1, r), -1, r, result, m_origin);
    if (IsSequential())
        b.m_nMerged = 1;
    return QLPROC_OK;
}

int PreviewPass::DrawImage(int i, int c, int r, bool* skip)
{
    const int nh = m.m_nHorNoOfImg;
    CParamBox* record = m.m_ppParamBox[r * nh + c];
    CGeometry* whole = record ? record->m_pWlGeometry : nullptr;
    *skip = !whole;
    if (!whole)
        return QLPROC_OK;
    CParamBox& b = *record;
    const bool scan = IsScan();
    int result = QLPROC_ERR_NOTHING_DRAWN;
    const bool shown = IsSequential() || Intersects(b.m_rectPlace, m.m_rectWhole);
    if (m_drawn && i >= m_reused && shown) {
        CGeometry g;
        BuildImageGeometry(g, *whole, m_params, scan, true);
        const CSize base = whole->GetBaseSize();
        const DrawCall call{&b,
                            &g,
                            ImageTables(b, m.m_wMergeDir == QLDEF_2DIM),
                            m.GetSide(c, r, m_shape),
                            nh,
                            &b.m_rectPlace,
                            !scan,
                            IsSequential() ? &base : nullptr,
                            0,
                            IsSequential() ? static_cast<signed char>(1) : m.m_chAdjust};
        if (!Draw(m_source, m_warp, call, &result))
            return QLPROC_ERR_MEMORY;
        if (result == QLPROC_ERR_CANCELLED)
            return result;
    }
    PlaceQuad(m.QuadSlot(c, r), c, r, result, m_origin);

    m_p = std::min<unsigned short>(m_ceiling, static_cast<unsigned short>(m_p + m_step));
    if (IsSequential()) {
        if (m_preview && !m_preview(m_p, 0, 0, nullptr, m.State().rectCrop, 0, 0, 0, 0))
            return QLPROC_ERR_CANCELLED;
        b.m_nMerged = 1;
    } else if (m_plain && !m_plain(m_p)) {
        return QLPROC_ERR_CANCELLED;
    }
    return QLPROC_OK;
}

void PreviewPass::SetCrop()
{
    CRect& crop = m.m_rectCrop;
    const CPoint& origin = m_origin;
    crop.SetRect(crop.left + 1 - origin.x, crop.top + 1 - origin.y, crop.right - 1 - origin.x,
                 crop.bottom - 1 - origin.y);
    if (IsSequential() ? m_ringComplete : IsRingCylinder()) {
        crop.left = m_leftCutPos;
        crop.right = m_rightCutPos;
    }
    m.State().rectCrop = crop;
}

int PreviewPass::Run(const int& last, const CSize& orgSize, signed char* outFlag,
                     QLPROC_PREVIEW_CALLBACK preview, QLPROC_PROGRESS_CALLBACK plain,
                     const unsigned short& start, const unsigned short& span,
                     const double* params)
{
    const int nh = m.m_nHorNoOfImg;
    const int count = m.QuadCount() - (IsRing() ? 1 : 0);
    if (!m.m_ppParamBox || count <= 0 || last < 0 || last >= count)
        return QLPROC_ERR_ARGUMENT;
    if (!m.m_pMergeDib || !m.m_ppPtSecImgPlace)
        return QLPROC_ERR_MEMORY;
    m_params = params;
    m_preview = preview;
    m_plain = plain;

    PrepareQuads(last);
    m.m_pdbWholeParam = params;

    int leftCut = 0, rightCut = 0;
    if (!LayOut(last, orgSize, outFlag, &leftCut, &rightCut))
        return QLPROC_ERR_GEOMETRY;
    m_drawn = !IsSequential() || m.State().drawStepPreviews;
    if (!CreateTarget())
        return QLPROC_ERR_MEMORY;
    m_origin = CPoint(m.m_rectWhole.left, m.m_rectWhole.top);
    ReportCuts(last, leftCut, rightCut);

    PlainProgressBridge bridge(plain);
    m_rendererProgress = IsSequential() ? preview : bridge.Get();
    m_p = start;
    m_step = static_cast<unsigned short>(span / (last + 1));
    m_ceiling = static_cast<unsigned short>(start + span);
    m_shape = m.GetPassShape(last);
    SetUpMemo(last);

    for (int i = 0; i <= last; ++i) {
        const int c = i % nh;
        const int r = i / nh;
        KeepBefore(i);
        bool skip = false;
        if (c == 0 && (IsSequential() ? IsRingCylinder() : IsRing())) {
            const int copied = DrawClosingCopy(r, &skip);
            if (copied != QLPROC_OK)
                return copied;
            if (skip)
                continue;
        }
        const int drawn = DrawImage(i, c, r, &skip);
        if (drawn != QLPROC_OK)
            return drawn;
    }

    KeepBefore(last + 1);
    if (m_memo && !m_kept)
        m_memo->Clear();
    SetCrop();
    m.CopyPtSecImgPlace(m.m_ppPtSecImgPlace, m.State().ppPtSecImgPlace, last);
    return QLPROC_OK;
}

}  // namespace

int CMergeAll::GetMergeAllImg(const int& last, const CSize& orgSize,
                              QLPROC_PREVIEW_CALLBACK callback, const unsigned short& start,
                              const unsigned short& span, const double* params)
{
    return PreviewPass(*this, PreviewKind::Sequential)
        .Run(last, orgSize, nullptr, callback, nullptr, start, span, params);
}

int CMergeAll::ChangeMergeAllImg(const int& last, const CSize& orgSize, signed char* outFlag,
                                 QLPROC_PROGRESS_CALLBACK callback, const unsigned short& start,
                                 const unsigned short& span, const double* params)
{
    return PreviewPass(*this, PreviewKind::Change)
        .Run(last, orgSize, outFlag, nullptr, callback, start, span, params);
}
