/*
 * Keeps the table of placement quads and derives the grid quantities that the layout and render
 * passes share. The grid size and merge direction fix the number of slots and where an image's
 * quad sits; the mapping and shooting mode decide which side of the middle image counts. Slots
 * start out null and are filled on demand, so callers must expect a null quad.
 */
#include "composition/CMergeAll.h"

#include <new>

static_assert(sizeof(CPoint) == sizeof(tagPOINT), "quads are handed around as CPoint arrays");

namespace {

constexpr int kQuadPoints = 4;

}  // namespace

CMergeAll::CMergeAll()
    : m_nHorNoOfImg(0),
      m_nVerNoOfImg(0),
      m_wShootingMode(0),
      m_wMapping(0),
      m_wMergeDir(0),
      m_pMergeDib(nullptr),
      m_ppParamBox(nullptr),
      m_pdbFocalLength(nullptr),
      m_pdbWholeParam(nullptr),
      m_chAdjust(1),
      m_ppPtSecImgPlace(nullptr)
{
}

CMergeAll::CMergeAll(CParamBox** records, CDib* renderer, const unsigned long& horNoOfImg,
                     const unsigned long& verNoOfImg, const unsigned short& shootingMode,
                     const unsigned short& mapping, const unsigned short& mergeDir,
                     const double* focalLength, const signed char& adjust, const CSize& sizeRef,
                     StitchState* state)
    : m_nHorNoOfImg(static_cast<int>(horNoOfImg)),
      m_nVerNoOfImg(static_cast<int>(verNoOfImg)),
      m_wShootingMode(shootingMode),
      m_wMapping(mapping),
      m_wMergeDir(mergeDir),
      m_pMergeDib(renderer),
      m_ppParamBox(records),
      m_pdbFocalLength(focalLength),
      m_pdbWholeParam(nullptr),
      m_chAdjust(adjust),
      m_sizeRef(sizeRef),
      m_ppPtSecImgPlace(nullptr),
      m_pState(state)
{
    // The trailing () nulls the slots, which Quad and EmptyPtSecImgPlace rely on. A failed
    // allocation leaves the table null, and both accept that.
    const int n = QuadCount();
    if (n > 0)
        m_ppPtSecImgPlace = new (std::nothrow) tagPOINT*[n]();
}

CMergeAll::~CMergeAll()
{
    EmptyPtSecImgPlace();
}

void CMergeAll::CopyPtSecImgPlace(tagPOINT** src, tagPOINT** dst, const int& last)
{
    if (!src || !dst)
        return;
    // Both tables have QuadCount() slots; a larger last must not run past them.
    int end = last + (m_wMergeDir == QLDEF_360 ? 1 : 0);
    if (end >= QuadCount())
        end = QuadCount() - 1;
    for (int i = 0; i <= end; ++i) {
        // A null source slot leaves the destination as it is, and a quad that cannot be allocated
        // is skipped without a report.
        if (!src[i])
            continue;
        if (!dst[i]) {
            dst[i] = new (std::nothrow) tagPOINT[kQuadPoints];
            if (!dst[i])
                continue;
        }
        for (int k = 0; k < kQuadPoints; ++k)
            dst[i][k] = src[i][k];
    }
}

void CMergeAll::EmptyPtSecImgPlace()
{
    if (!m_ppPtSecImgPlace)
        return;
    // The count is worked out again here, so the grid size and merge direction must not change
    // while the table exists.
    const int n = QuadCount();
    for (int i = 0; i < n; ++i)
        delete[] m_ppPtSecImgPlace[i];
    delete[] m_ppPtSecImgPlace;
    m_ppPtSecImgPlace = nullptr;
}

int CMergeAll::GetAdjustBrightnessImg(const int&, const CSize&, const CRect&, const CRect&,
                                      QLPROC_PROGRESS_CALLBACK, const unsigned short&,
                                      const unsigned short&, const signed char&)
{
    return 0;
}

MergePassShape CMergeAll::GetPassShape(const int& last) const
{
    MergePassShape s{};
    if (m_nHorNoOfImg <= 0)
        return s;
    // With 4 columns, last = 2 gives 3 columns with middle 1; last = 6 gives 4 columns with middle
    // 2, lastRow 1 and middleRow 0.
    s.columns = last < m_nHorNoOfImg ? last % m_nHorNoOfImg + 1 : m_nHorNoOfImg;
    s.middleColumn = s.columns / 2;
    s.lastRow = last / m_nHorNoOfImg;
    s.middleRow = s.lastRow / 2;
    return s;
}

int CMergeAll::GetAngleMode() const
{
    // Tested first, so these shooting modes override the merge direction.
    if (m_wShootingMode == QLDEF_SHOOT_SHIFT || m_wShootingMode == QLDEF_SHOOT_SCAN)
        return 3;
    switch (m_wMergeDir) {
    case QLDEF_HDIR:
    case QLDEF_360:
        return 1;
    case QLDEF_VDIR:
        return 2;
    default:
        return 0;
    }
}

namespace {

int Compare(int value, int middle)
{
    return value < middle ? -1 : value > middle ? 1 : 0;
}

}  // namespace

// With 4 columns the middle is 2, so columns 0 to 3 give -1, -1, 0, 1. The closing copy's c = -1
// lies below any middle and gives -1.
int CMergeAll::GetSide(const int& c, const int& r, const MergePassShape& shape) const
{
    switch (m_wMapping) {
    case QLDEF_MAP_SPHERE:
    case QLDEF_MAP_VCYLINDER:
        return Compare(c, shape.middleColumn);
    case QLDEF_MAP_HCYLINDER:
        return Compare(r, shape.middleRow);
    default:
        return 0;
    }
}

int CMergeAll::GetAngleSide(const int& c, const int& r, const MergePassShape& shape) const
{
    switch (GetAngleMode()) {
    case 0:
    case 1:
        return Compare(c, shape.middleColumn);
    case 2:
        return Compare(r, shape.middleRow);
    default:
        return 0;
    }
}

// Does no range check; Quad does that. In a ring of 3 columns and one row, the closing copy takes
// slot 0 and the images slots 1 to 3.
int CMergeAll::QuadSlot(const int& c, const int& r) const
{
    return r * m_nHorNoOfImg + c + (m_wMergeDir == QLDEF_360 ? 1 : 0);
}

int CMergeAll::QuadCount() const
{
    if (m_nHorNoOfImg <= 0 || m_nVerNoOfImg <= 0)
        return 0;
    return m_nHorNoOfImg * m_nVerNoOfImg + (m_wMergeDir == QLDEF_360 ? 1 : 0);
}

CPoint* CMergeAll::Quad(const int& slot) const
{
    if (!m_ppPtSecImgPlace || slot < 0 || slot >= QuadCount())
        return nullptr;
    // Null as well when the slot has not been filled. The cast depends on the size check at the
    // top.
    return reinterpret_cast<CPoint*>(m_ppPtSecImgPlace[slot]);
}
