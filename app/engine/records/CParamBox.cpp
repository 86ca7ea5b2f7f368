/*
 * Owns a set of optional color tables, point lists, geometries and points, whose pointers are null
 * until they are set. The setters copy what they are given, so the caller keeps its own object,
 * and the copies are deleted on replacement or with the box. Boundary points feed the corner
 * computation, which crosses two edges and stores the result. The two CObList lists are created on
 * first request and filled by callers, but their elements are deleted with the box.
 */
#include "records/CParamBox.h"

#include <cstring>
#include <new>

#include "geometry/CGeometry.h"
#include "geometry/CTwoPointList.h"

namespace {

constexpr int kNeighbourSlots = 2;
constexpr int kWholeTables = 4;
constexpr int kCorners = 4;

// Indexes are the callers' to keep in range; a stray one is ignored rather than
// allowed to write past an array.
bool InRange(int index, int count) { return index >= 0 && index < count; }

template <class T>
T** NewSlots(int count)
{
    // The parentheses zero the array, so each slot starts null; the destructor and the tests for
    // an empty slot rely on that.
    return new T*[count]();
}

// Without a source the table becomes the identity, each of the three 256-byte channels mapping v
// to v: offset 522, which is 256 * 2 + 10, gets 10.
void FillTable(unsigned char* target, const unsigned char* source)
{
    if (source) {
        std::memcpy(target, source, COLOR_TABLE_BYTES);
        return;
    }
    for (int channel = 0; channel < 3; ++channel)
        for (int v = 0; v < 256; ++v)
            target[256 * channel + v] = static_cast<unsigned char>(v);
}

// Copies a table into a slot, allocating it when the slot is empty.
int CopyTableInto(unsigned char*& slot, const unsigned char* source)
{
    if (!slot)
        slot = new (std::nothrow) unsigned char[COLOR_TABLE_BYTES];
    if (!slot)
        return 0;
    FillTable(slot, source);
    return 1;
}

// The lists' copy rules differ only in which of the sizes they carry over.
enum class ListSizes { First, FirstAndStep };

// Puts a new list in the slot, filled from the source. A null source gives an empty list, not a
// null slot.
int ReplaceList(CTwoPointList*& slot, const CTwoPointList* source, ListSizes sizes)
{
    // Built before the old list goes, so a slot may be set from its own list.
    auto* copy = new CTwoPointList;
    if (source) {
        *copy += *source;
        copy->m_sizeFst = source->m_sizeFst;
        if (sizes == ListSizes::FirstAndStep)
            copy->m_sizeStep = source->m_sizeStep;
    }
    delete slot;
    slot = copy;
    return 1;
}

// Unlike ReplaceList it writes into the list the target already has, and a null source leaves the
// target as it is.
void AssignList(CTwoPointList*& target, const CTwoPointList* source)
{
    if (!source)
        return;
    if (!target)
        target = new CTwoPointList;
    *target = *source;
}

}  // namespace

CParamBox::CParamBox()
    : m_strFileName(""),
      m_ptArrange(-1, -1),
      m_ppRefArrange(NewSlots<CPoint>(kNeighbourSlots)),
      m_pBoundary(nullptr),
      m_pCorner(nullptr),
      m_ppLcColorTable(NewSlots<unsigned char>(kNeighbourSlots)),
      m_ppWlColorTable(NewSlots<unsigned char>(kWholeTables)),
      m_ppMatchPntList(NewSlots<CTwoPointList>(kNeighbourSlots)),
      m_ppColorPntList(NewSlots<CTwoPointList>(kNeighbourSlots)),
      m_ppWarpPntList(NewSlots<CTwoPointList>(kNeighbourSlots)),
      m_ppLcGeometry(NewSlots<CGeometry>(kNeighbourSlots)),
      m_pWlGeometry(nullptr),
      m_hDib(0),
      m_pOptiRefList(nullptr),
      m_pOptiGmtyList(nullptr),
      m_nColorRatio(100),
      m_nMerged(-1),
      m_pbNarrowSeam{false, false},
      m_chSeamPlanned(-1)
{
}

CParamBox::~CParamBox()
{
    // Deleting null does nothing, so empty slots need no test. The contents go before the arrays
    // that hold their pointers.
    for (int s = 0; s < kNeighbourSlots; ++s) {
        delete m_ppRefArrange[s];
        delete m_ppLcGeometry[s];
        delete[] m_ppLcColorTable[s];
        delete m_ppMatchPntList[s];
        delete m_ppColorPntList[s];
        delete m_ppWarpPntList[s];
    }
    for (int i = 0; i < kWholeTables; ++i)
        delete[] m_ppWlColorTable[i];
    delete[] m_ppRefArrange;
    delete[] m_ppLcGeometry;
    delete[] m_ppLcColorTable;
    delete[] m_ppWlColorTable;
    delete[] m_ppMatchPntList;
    delete[] m_ppColorPntList;
    delete[] m_ppWarpPntList;
    delete[] m_pBoundary;
    delete[] m_pCorner;
    delete m_pWlGeometry;
    if (m_pOptiRefList) {
        // The points are stored as CObject*, though CPoint does not derive from it; the cast back
        // gives delete the right type.
        for (POSITION pos = m_pOptiRefList->GetHeadPosition(); pos;)
            delete reinterpret_cast<CPoint*>(m_pOptiRefList->GetNext(pos));
        delete m_pOptiRefList;
    }
    if (m_pOptiGmtyList) {
        for (POSITION pos = m_pOptiGmtyList->GetHeadPosition(); pos;)
            delete m_pOptiGmtyList->GetNext(pos);
        delete m_pOptiGmtyList;
    }
    // The DIB belongs to the caller.
    m_hDib = 0;
}

// Copies into the objects this box already has and allocates those it lacks. A slot that is empty
// in other leaves this box's own contents in place.
CParamBox& CParamBox::operator=(const CParamBox& other)
{
    if (&other == this)
        return *this;
    m_strFileName = other.m_strFileName;
    m_ptArrange = other.m_ptArrange;
    m_hDib = other.m_hDib;
    m_rectPlace = other.m_rectPlace;
    m_sizeOrg = other.m_sizeOrg;
    m_sizeMid = other.m_sizeMid;
    m_nColorRatio = other.m_nColorRatio;
    m_nMerged = other.m_nMerged;
    m_pbNarrowSeam[0] = other.m_pbNarrowSeam[0];
    m_pbNarrowSeam[1] = other.m_pbNarrowSeam[1];
    m_chSeamPlanned = other.m_chSeamPlanned;

    for (int s = 0; s < kNeighbourSlots; ++s) {
        if (!other.m_ppRefArrange[s])
            continue;
        if (!m_ppRefArrange[s])
            m_ppRefArrange[s] = new CPoint;
        *m_ppRefArrange[s] = *other.m_ppRefArrange[s];
    }
    if (other.m_pBoundary) {
        if (!m_pBoundary)
            m_pBoundary = new CPoint[kBoundaryPoints];
        for (int i = 0; i < kBoundaryPoints; ++i)
            m_pBoundary[i] = other.m_pBoundary[i];
    }
    for (int s = 0; s < kNeighbourSlots; ++s)
        if (other.m_ppLcColorTable[s])
            CopyTableInto(m_ppLcColorTable[s], other.m_ppLcColorTable[s]);
    for (int i = 0; i < kWholeTables; ++i)
        if (other.m_ppWlColorTable[i])
            CopyTableInto(m_ppWlColorTable[i], other.m_ppWlColorTable[i]);
    for (int s = 0; s < kNeighbourSlots; ++s) {
        AssignList(m_ppMatchPntList[s], other.m_ppMatchPntList[s]);
        AssignList(m_ppColorPntList[s], other.m_ppColorPntList[s]);
        AssignList(m_ppWarpPntList[s], other.m_ppWarpPntList[s]);
    }
    for (int s = 0; s < kNeighbourSlots; ++s)
        if (other.m_ppLcGeometry[s])
            SetLcGeometry(other.m_ppLcGeometry[s], s);
    if (other.m_pWlGeometry)
        SetWlGeometry(other.m_pWlGeometry);
    return *this;
}

void CParamBox::SetDIBHandle(unsigned long hDib)
{
    m_hDib = hDib;
}

// Returns 0 for a slot out of range or when memory runs out, 1 otherwise; a null table stores the
// identity.
int CParamBox::SetLcColorTable(unsigned char* table, const int& slot)
{
    if (!InRange(slot, kNeighbourSlots))
        return 0;
    delete[] m_ppLcColorTable[slot];
    m_ppLcColorTable[slot] = nullptr;
    return CopyTableInto(m_ppLcColorTable[slot], table);
}

int CParamBox::SetWlColorTable(unsigned char* table, const int& index)
{
    if (!InRange(index, kWholeTables))
        return 0;
    // The buffer in the slot is written over, so a pointer to it taken earlier stays valid and
    // sees the new table.
    return CopyTableInto(m_ppWlColorTable[index], table);
}

void CParamBox::EmptyColorTable(const int& slot)
{
    if (!InRange(slot, kNeighbourSlots))
        return;
    delete[] m_ppLcColorTable[slot];
    // Null marks the slot as empty and keeps the destructor from freeing the table again.
    m_ppLcColorTable[slot] = nullptr;
}

int CParamBox::SetLcGeometry(CGeometry* geometry, const int& slot)
{
    if (!InRange(slot, kNeighbourSlots))
        return 0;
    // Copied before the old one goes, so a slot may be set from its own geometry.
    auto* copy = new CGeometry;
    // A null argument stores a default geometry in place of the old one.
    if (geometry)
        *copy = *geometry;
    delete m_ppLcGeometry[slot];
    m_ppLcGeometry[slot] = copy;
    return 1;
}

int CParamBox::SetWlGeometry(CGeometry* geometry)
{
    if (!m_pWlGeometry)
        m_pWlGeometry = new CGeometry;
    // Null leaves the geometry already held unchanged, where SetLcGeometry would reset it.
    if (geometry)
        *m_pWlGeometry = *geometry;
    return 1;
}

int CParamBox::SetMatchPntList(CTwoPointList* list, const int& slot)
{
    if (!InRange(slot, kNeighbourSlots))
        return 0;
    return ReplaceList(m_ppMatchPntList[slot], list, ListSizes::First);
}

int CParamBox::SetColorPntList(CTwoPointList* list, const int& slot)
{
    if (!InRange(slot, kNeighbourSlots))
        return 0;
    return ReplaceList(m_ppColorPntList[slot], list, ListSizes::First);
}

int CParamBox::SetWarpPntList(CTwoPointList* list, const int& slot)
{
    if (!InRange(slot, kNeighbourSlots))
        return 0;
    // The warp lists also carry m_sizeStep over; the other two kinds keep a new list's own value.
    return ReplaceList(m_ppWarpPntList[slot], list, ListSizes::FirstAndStep);
}

// Leaves the slot null, whereas SetMatchPntList with a null list leaves an empty list there.
void CParamBox::EmptyMatchPntList(const int& slot)
{
    if (!InRange(slot, kNeighbourSlots))
        return;
    delete m_ppMatchPntList[slot];
    m_ppMatchPntList[slot] = nullptr;
}

void CParamBox::EmptyColorPntList(const int& slot)
{
    if (!InRange(slot, kNeighbourSlots))
        return;
    delete m_ppColorPntList[slot];
    m_ppColorPntList[slot] = nullptr;
}

void CParamBox::EmptyWarpPntList(const int& slot)
{
    if (!InRange(slot, kNeighbourSlots))
        return;
    delete m_ppWarpPntList[slot];
    m_ppWarpPntList[slot] = nullptr;
}

void CParamBox::SetRefArrangeInfo(const CPoint& position, const int& slot)
{
    if (!InRange(slot, kNeighbourSlots))
        return;
    // Copied before the old point goes, since position may refer to it.
    auto* copy = new CPoint(position);
    delete m_ppRefArrange[slot];
    m_ppRefArrange[slot] = copy;
}

void CParamBox::SetBoundary(const CSize& size)
{
    if (!m_pBoundary)
        m_pBoundary = new CPoint[kBoundaryPoints];
    // Coordinates count from 0, so a width of 100 ends at x = 99.
    const int right = size.cx - 1;
    const int bottom = size.cy - 1;
    // Each corner is entered twice, so that the two edges meeting there have an end point each and
    // can be moved apart: 0 and 3 bound the top edge, 1 and 6 the left.
    m_pBoundary[0] = m_pBoundary[1] = CPoint(0, 0);
    m_pBoundary[2] = m_pBoundary[3] = CPoint(right, 0);
    m_pBoundary[4] = m_pBoundary[5] = CPoint(right, bottom);
    m_pBoundary[6] = m_pBoundary[7] = CPoint(0, bottom);
}

void CParamBox::SetBoundary(const CPoint& point, const int& index)
{
    if (!InRange(index, kBoundaryPoints))
        return;
    if (!m_pBoundary)
        m_pBoundary = new CPoint[kBoundaryPoints];
    m_pBoundary[index] = point;
}

void CParamBox::SetCorner(const CPoint& point, const int& index)
{
    if (!InRange(index, kCorners))
        return;
    if (!m_pCorner)
        m_pCorner = new CPoint[kCorners];
    m_pCorner[index] = point;
}

// Finds a corner as the crossing of the lines through its two edges and records it with SetCorner.
// Without a boundary it gives (0, 0) and records nothing.
CPoint CParamBox::GetCorner(const int& index)
{
    if (!m_pBoundary)
        return CPoint(0, 0);
    // The two edges that meet at each corner, as boundary indexes: the first line's
    // two points, then the second line's.
    static constexpr int kEdgePoints[kCorners][4] = {
        {0, 3, 1, 6},  // top-left: top edge, left edge
        {0, 3, 2, 5},  // top-right: top edge, right edge
        {7, 4, 2, 5},  // bottom-right: bottom edge, right edge
        {7, 4, 1, 6},  // bottom-left: bottom edge, left edge
    };
    // An index out of range falls back to the bottom-left row; SetCorner then ignores it, so the
    // point is returned but not stored.
    const int* edges = kEdgePoints[InRange(index, kCorners) ? index : 3];
    tagPOINT points[4];
    for (int i = 0; i < 4; ++i)
        points[i] = m_pBoundary[edges[i]];
    CGeometry lines;
    CPoint corner = lines.GetCrossPoint(points);
    SetCorner(corner, index);
    return corner;
}

// Made on first use, with nodes allocated 10 at a time. The box keeps the list and deletes its
// elements, so each must be a CPoint made with new.
CObList* CParamBox::GetOptiRefList()
{
    if (!m_pOptiRefList)
        m_pOptiRefList = new CObList(10);
    return m_pOptiRefList;
}

// The elements are deleted as CObject with the box, so they too must come from new.
CObList* CParamBox::GetOptiGmtyList()
{
    if (!m_pOptiGmtyList)
        m_pOptiGmtyList = new CObList(10);
    return m_pOptiGmtyList;
}
