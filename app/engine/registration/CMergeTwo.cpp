/*
 * Sets up the registration of an image pair and writes a finished pair geometry into both records.
 * Initialize has to come first, because the helpers read the records, mode and focal length it
 * stores. StoreAndAdjust ends the path: SetMergeTwoParam stores the geometry, AdjustMergeTwoImg
 * reads it back from the records to place the seam, and a failure runs both once more with a
 * geometry made without corresponding points. Pairs must come in placement order, since the second
 * image's panorama geometry is built on the one the first already holds.
 */
#include "registration/CMergeTwo.h"

#include <cmath>

#include "records/CParamBox.h"
#include "geometry/CGeometry.h"
#include "geometry/CGmtyAffine.h"
#include "numerics/CMatrix.h"
#include "registration/CExpntPan.h"
#include "registration/CExpntShift.h"

namespace {

double Diagonal(const CSize& s)
{
    return std::sqrt(double(s.cx * s.cx + s.cy * s.cy));
}

void CopyTransform(const double* from, double* to)
{
    for (int i = 0; i < 9; ++i)
        to[i] = from[i];
}

}  // namespace

CMergeTwo::CMergeTwo()
    : m_ppParamBox(nullptr), m_wPairDir(0), m_wShootingMode(0), m_wMapping(0),
      m_wMergeDir(0), m_dbMaxRole(0), m_pdbFocal(nullptr)
{
}

CMergeTwo::CMergeTwo(const unsigned short& mergeDir, const double& maxRole) : CMergeTwo()
{
    m_wMergeDir = mergeDir;
    m_dbMaxRole = maxRole;
}

CMergeTwo::CMergeTwo(const unsigned short& mergeDir, const unsigned short& pairDir)
    : CMergeTwo()
{
    m_wMergeDir = mergeDir;
    m_wPairDir = pairDir;
}

CMergeTwo::~CMergeTwo() = default;

// The records and focal length are kept as pointers and must outlive their use here; the
// directions, modes and sizes are copied.
void CMergeTwo::Initialize(CParamBox** pair, const unsigned short& pairDir,
                           const double* focal, const unsigned short& shootingMode,
                           const unsigned short& mapping, const CSize& sizeOrg,
                           const CSize& sizeMid)
{
    m_ppParamBox = pair;
    m_wPairDir = pairDir;
    m_pdbFocal = focal;
    m_wShootingMode = shootingMode;
    m_wMapping = mapping;
    m_sizeOrg = sizeOrg;
    m_sizeMid = sizeMid;
}

bool CMergeTwo::IsScan() const
{
    return m_wShootingMode == QLDEF_SHOOT_SCAN;
}

// A 360-degree merge gets a vertical seam whatever the pair direction is.
bool CMergeTwo::IsByColumn() const
{
    return m_wPairDir == 0 || m_wMergeDir == QLDEF_360;
}

// The caller owns the returned object and must handle null, which an unknown shooting mode gives.
CExpntManager* CMergeTwo::NewSearch(CDib* first, CDib* second, CSize* size,
                                    const unsigned short& mode) const
{
    const int pairDir = m_wPairDir;
    if (m_wShootingMode == QLDEF_SHOOT_PAN)
        return new CExpntPan(first, second, pairDir, size, m_pdbFocal, mode, m_wMergeDir);
    if (m_wShootingMode == QLDEF_SHOOT_SHIFT || m_wShootingMode == QLDEF_SHOOT_SCAN)
        return new CExpntShift(first, second, pairDir, size, m_pdbFocal, mode,
                               m_wShootingMode);
    return nullptr;
}

void CMergeTwo::SetUpLocal(CGeometry& local, const CGeometry& initial) const
{
    if (IsScan())
        local.SetDimensions(initial.GetDimensions(), initial.GetDimensions(),
                            initial.GetRefSize(), 4);
    else
        local.SetDimensions(initial.GetDimensions(), m_pdbFocal);
}

void CMergeTwo::ComposeWithInitial(CGeometry& local, const CGeometry& initial) const
{
    // Composed into a copy: the product reads both operands after writing parts.
    CGeometry product(local);
    // SetMergeTwoParam chooses between the same three products for the panorama geometry, so a
    // change here has to be made there too.
    if (m_wShootingMode == QLDEF_SHOOT_PAN && m_wMergeDir == QLDEF_2DIM)
        product.Multiply(&initial, &local, 2);
    else if (m_wShootingMode == QLDEF_SHOOT_PAN)
        product.Multiply2(&initial, &local);
    else
        product.Multiply(&initial, &local, 0);
    local = product;
}

void CMergeTwo::ReplaceByNoCoPoints(CGeometry& geometry, CTwoPointList* list) const
{
    // Built from the geometry before the search overwrites it.
    CGmtyAffine affine(geometry);
    if (m_wShootingMode == QLDEF_SHOOT_PAN) {
        CExpntPan search(m_pdbFocal, m_wPairDir, m_wMergeDir);
        search.GetNoCoPointsParam(affine, &geometry, list);
    } else {
        CExpntShift search(m_pdbFocal, m_wPairDir, m_wShootingMode);
        search.GetNoCoPointsParam(affine, &geometry, list);
    }
}

void CMergeTwo::ResizeToRecords(CGeometry& geometry) const
{
    CParamBox* first = m_ppParamBox[0];
    CParamBox* second = m_ppParamBox[1];
    if (IsScan())
        geometry.SetDimensions(second->m_sizeMid, m_sizeMid, first->m_sizeMid, 4);
    else
        geometry.SetDimensions(second->m_sizeMid, m_pdbFocal);
}

bool CMergeTwo::StoreAndAdjust(CGeometry& geometry, const int& slot)
{
    // Storing comes first because AdjustMergeTwoImg takes the pair geometry from the second
    // record's slot, not from the argument.
    SetMergeTwoParam(m_ppParamBox, &geometry, slot);
    if (AdjustMergeTwoImg(m_ppParamBox, slot, 1))
        return true;
    ReplaceByNoCoPoints(geometry, nullptr);
    SetMergeTwoParam(m_ppParamBox, &geometry, slot);
    return AdjustMergeTwoImg(m_ppParamBox, slot, 1);
}

void CMergeTwo::SetMergeTwoParam(CParamBox** pair, CGeometry* g, const int& slot)
{
    CParamBox* first = pair[0];
    CParamBox* second = pair[1];
    const bool scan = IsScan();

    // Stands for the first image as its own reference, which is why in scan mode its own size is
    // the pair's reference size.
    CGeometry identity;
    if (scan)
        identity.SetDimensions(g->GetRefSize(), g->GetBaseSize(), g->GetRefSize(), 4);
    else
        identity.SetDimensions(g->GetDimensions(), m_pdbFocal);
    // An image at the origin has no earlier pair to fill its record, so its missing entries are
    // filled here; the null tests keep what is already there.
    const bool firstAtOrigin = first->m_ptArrange == CPoint(0, 0);

    if (second->m_ptArrange.x < first->m_ptArrange.x) {
        // The ring closes: the last image (first) meets image 0 (second) from the left.
        if (!first->m_ppLcGeometry[0])
            first->SetLcGeometry(&identity, 0);
        if (!second->m_ppLcGeometry[0])
            second->SetLcGeometry(&identity, 0);
        if (!second->m_pBoundary)
            second->SetBoundary(g->GetDimensions());
        // Must precede the inversion below: the second record takes the forward motion, the first
        // the inverse.
        second->SetLcGeometry(g, slot);
        // The last image keeps the inverse motion: inverse transform, opposite shifts.
        double inverse[9];
        // Copied out first, so that SetTransform does not read from the object it is changing.
        CopyTransform(g->GetTransformInv(), inverse);
        g->SetTransform(inverse);
        // Parameters 3 to 5 are the shifts: (0.2, -0.1, 0) becomes (-0.2, 0.1, 0). The caller's
        // geometry stays inverted afterwards.
        for (int i = 3; i < 6; ++i)
            g->SetParamAt(i, -g->GetParamAt(i));
        first->SetLcGeometry(g, slot);
        if (!second->m_pWlGeometry)
            second->SetWlGeometry(&identity);
        if (!first->m_pBoundary)
            first->SetBoundary(g->GetDimensions());
        first->SetLcColorTable(nullptr, 1);
        return;
    }

    if (firstAtOrigin && !first->m_ppLcGeometry[0])
        first->SetLcGeometry(&identity, 0);
    if (scan) {
        // The transform was fitted in units of the pair's own diagonal; the records
        // measure in units of the reduced size's.
        const double k = Diagonal(m_sizeMid) / Diagonal(g->GetDimensions());
        const double scale[9] = {k, 0, 0, 0, k, 0, 0, 0, 1};
        const double unscale[9] = {1 / k, 0, 0, 0, 1 / k, 0, 0, 0, 1};
        CMatrix s(3, 3, scale), sInv(3, 3, unscale), t(3, 3, g->GetTransform());
        CMatrix rescaled = sInv * t * s;
        g->SetTransform(rescaled.m_pData);
    }
    if (firstAtOrigin && !first->m_pBoundary)
        first->SetBoundary(identity.GetDimensions());
    // Has to follow the rescaling, so that the record and the product below use the same units.
    second->SetLcGeometry(g, slot);
    if (!second->m_pBoundary)
        second->SetBoundary(g->GetDimensions());
    if (firstAtOrigin && !first->m_pWlGeometry)
        first->SetWlGeometry(&identity);

    CGeometry whole;
    if (scan)
        whole.SetDimensions(g->GetDimensions(), m_sizeMid, m_sizeMid, 4);
    else
        whole.SetDimensions(g->GetDimensions(), m_pdbFocal);
    // A first image that was never placed counts as placed at the origin.
    const CGeometry* reference = first->m_pWlGeometry ? first->m_pWlGeometry : &identity;
    // Chains the pair geometry onto the first image's place in the panorama; the result becomes
    // the reference when this second image is the first of the next pair.
    if (m_wShootingMode == QLDEF_SHOOT_PAN && m_wMergeDir == QLDEF_2DIM)
        whole.Multiply(g, reference, 2);
    else if (m_wShootingMode == QLDEF_SHOOT_PAN)
        whole.Multiply2(g, reference);
    else
        whole.Multiply(g, reference, 0);
    second->SetWlGeometry(&whole);

    if (firstAtOrigin && !first->m_ppLcColorTable[0])
        first->SetLcColorTable(nullptr, 0);
    // Comes after the local table is set, since it passes that table on; a table already in place
    // is kept.
    if (!first->m_ppWlColorTable[2])
        first->SetWlColorTable(first->m_ppLcColorTable[0], 2);
}
