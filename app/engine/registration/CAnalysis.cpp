/*
 * Groups point pairs by displacement, so that pairs which moved alike stand out from stray
 * matches. MakeCluster has to run before GetCluster or GetClusterAt gives a result, while
 * PntCntInCluster runs it itself. Part of the result lives in the pairs, whose m_nIndex tells
 * which seed claimed them. The pair list is borrowed; the cluster list is owned and kept largest
 * first. GetBunsan and RemoveInconsistent work on a list passed in and need no clusters.
 */
#include "registration/CAnalysis.h"

#include <cmath>
#include <limits>

#include "geometry/CDoublePoint.h"
#include "geometry/CGeometry.h"
#include "geometry/CTwoPointList.h"
#include "geometry/Mapping.h"
#include "port/CObList.h"

namespace {

// The lists hold records without a CObject base as opaque pointers, the way
// CTwoPointList stores its own.
CTwoPoint<int>& PairOf(CObject* node)
{
    return *reinterpret_cast<CTwoPoint<int>*>(node);
}

tagDISP_CLUSTER* ClusterOf(CObject* node)
{
    return reinterpret_cast<tagDISP_CLUSTER*>(node);
}

CObject* NodeOf(tagDISP_CLUSTER* cluster)
{
    return reinterpret_cast<CObject*>(cluster);
}

} // namespace

CAnalysis::CAnalysis(CObList* pairList, const double& rangeFlow1, const double& rangeFlow2,
                     const int& flowType, const int& direction)
    : m_pPairList(pairList), m_pClusterList(nullptr), m_dbRangeFlow1(rangeFlow1),
      m_dbRangeFlow2(rangeFlow2), m_nFlowType(flowType), m_nDirection(direction),
      m_nCluster(0)
{
}

CAnalysis::~CAnalysis()
{
    if (m_pClusterList)
        EmptyCluster();
    // Walks the borrowed pair list, which must therefore outlive this object.
    ResetMarks();
}

// -1 marks a pair as free; MakeCluster skips pairs with any other index.
void CAnalysis::ResetMarks()
{
    if (!m_pPairList)
        return;
    for (POSITION pos = m_pPairList->GetHeadPosition(); pos;) {
        CTwoPoint<int>& pair = PairOf(m_pPairList->GetNext(pos));
        pair.m_nFlag = -1;
        pair.m_nIndex = -1;
    }
}

void CAnalysis::EmptyCluster()
{
    if (m_pClusterList) {
        // The records are deleted through their real type first, because the list knows them only
        // as opaque pointers.
        for (POSITION pos = m_pClusterList->GetHeadPosition(); pos;)
            delete ClusterOf(m_pClusterList->GetNext(pos));
        m_pClusterList->RemoveAll();
        delete m_pClusterList;
        m_pClusterList = nullptr;
    }
    ResetMarks();
}

// Type 1 leaves the measure to CalcPoler; otherwise it is first point minus second, so (10, 5) and
// (7, 9) give 3 and -4. Those two values also overwrite the pair's length and angle, so the pair
// changes although the method is const.
void CAnalysis::Displacement(CTwoPoint<int>& pair, double* a, double* b, int flowType,
                             int direction) const
{
    if (flowType == 1) {
        pair.CalcPoler(a, b, direction);
        return;
    }
    *a = double(pair.m_ptFst.x - pair.m_ptSnd.x);
    *b = double(pair.m_ptFst.y - pair.m_ptSnd.y);
    pair.m_dbLength = *a;
    pair.m_dbAngle = *b;
}

bool CAnalysis::MakeCluster(const int&)
{
    if (!m_pPairList)
        return false;
    // Marks left in the records by an earlier pass (copied lists carry them) would
    // keep pairs out of every cluster, so every pass starts from free pairs.
    EmptyCluster();
    m_pClusterList = new CObList(10);
    m_nCluster = 0;

    // Counts pairs, not clusters: if the pairs at positions 0 and 7 found clusters, their members
    // are marked 0 and 7, not 0 and 1.
    int i = 0;
    for (POSITION seedPos = m_pPairList->GetHeadPosition(); seedPos; ++i) {
        POSITION here = seedPos;
        CTwoPoint<int>& seed = PairOf(m_pPairList->GetNext(seedPos));
        if (seed.m_nIndex != -1)
            continue;
        double a, b;
        Displacement(seed, &a, &b, m_nFlowType, m_nDirection);

        int count = 0;
        long long valueSum = 0;
        // Starting at the seed is enough, since earlier pairs have already had their turn. The
        // seed matches itself and is counted too.
        for (POSITION pos = here; pos;) {
            CTwoPoint<int>& q = PairOf(m_pPairList->GetNext(pos));
            if (q.m_nIndex != -1)
                continue;
            double qa, qb;
            Displacement(q, &qa, &qb, m_nFlowType, m_nDirection);
            // Compared with the seed, not with a running mean, so a group cannot drift: with a
            // range of 2, a seed at 10 takes 8 to 12. The order of the pairs thus influences the
            // grouping.
            if (std::fabs(qa - a) <= m_dbRangeFlow1 && std::fabs(qb - b) <= m_dbRangeFlow2) {
                q.m_nIndex = i;
                ++count;
                valueSum += q.m_nValue;
            }
        }
        // A cluster needs at least four pairs. Smaller groups keep their marks, so their pairs are
        // not tried again as seeds or members in this pass.
        if (count <= 3)
            continue;

        auto* cluster = new tagDISP_CLUSTER{double(seed.m_ptFst.x), double(seed.m_ptFst.y),
                                            double(seed.m_ptSnd.x), double(seed.m_ptSnd.y),
                                            a, b, count, i, int(valueSum / count)};
        seed.m_nFlag = count;

        // Finds the first cluster with fewer members. Equal sizes are passed over, so among
        // clusters of the same size the one seeded earlier stays in front.
        POSITION before = nullptr;
        for (POSITION pos = m_pClusterList->GetHeadPosition(); pos;) {
            POSITION at = pos;
            if (ClusterOf(m_pClusterList->GetNext(pos))->nMember < count) {
                before = at;
                break;
            }
        }
        if (before)
            m_pClusterList->InsertBefore(before, NodeOf(cluster));
        else
            m_pClusterList->AddTail(NodeOf(cluster));
        ++m_nCluster;
    }
    return m_nCluster > 0;
}

// k is the rank by size, 0 being the largest cluster, and not the seed index stored in the pairs.
// The pointer is valid until the next MakeCluster or EmptyCluster.
const tagDISP_CLUSTER* CAnalysis::GetCluster(int k) const
{
    if (!m_pClusterList || k < 0)
        return nullptr;
    POSITION pos = m_pClusterList->FindIndex(k);
    return pos ? ClusterOf(m_pClusterList->GetAt(pos)) : nullptr;
}

// Clusters afresh on each call, which invalidates pointers obtained from GetCluster before. Marked
// pairs are counted by their distance from the displacement of cluster k, whichever seed claimed
// them.
int CAnalysis::PntCntInCluster(const int& k, const double& t1, const double& t2)
{
    if (!MakeCluster(0))
        return 0;
    const tagDISP_CLUSTER* cluster = GetCluster(k);
    if (!cluster)
        return 0;

    int count = 0;
    for (POSITION pos = m_pPairList->GetHeadPosition(); pos;) {
        CTwoPoint<int>& pair = PairOf(m_pPairList->GetNext(pos));
        if (pair.m_nIndex == -1)
            continue;
        double a, b;
        Displacement(pair, &a, &b, m_nFlowType, m_nDirection);
        // A tolerance of 0 switches that test off here, whereas in GetClusterAt it demands an
        // exact match.
        if ((t1 == 0 || std::fabs(cluster->dbFlow1 - a) <= t1) &&
            (t2 == 0 || std::fabs(cluster->dbFlow2 - b) <= t2))
            ++count;
    }
    return count;
}

// Thins out the caller's list in place, deleting the pairs that lie too far from cluster k, so the
// list must own them. A k past the end falls back to the smallest cluster; with no clusters it
// becomes -1 and the result is null.
CObList* CAnalysis::GetClusterAt(const int& k, const double& t1, const double& t2,
                                 CObList* list)
{
    if (!list || !m_pPairList || !m_pClusterList || k < 0)
        return nullptr;
    const tagDISP_CLUSTER* cluster = GetCluster(k < m_pClusterList->GetCount()
                                                    ? k
                                                    : m_pClusterList->GetCount() - 1);
    if (!cluster)
        return nullptr;

    for (POSITION pos = list->GetTailPosition(); pos;) {
        // GetPrev moves pos on before the node is removed, so the walk never continues from a
        // removed position.
        POSITION at = pos;
        CTwoPoint<int>& pair = PairOf(list->GetPrev(pos));
        double a, b;
        Displacement(pair, &a, &b, m_nFlowType, m_nDirection);
        if (std::fabs(cluster->dbFlow1 - a) > t1 || std::fabs(cluster->dbFlow2 - b) > t2) {
            delete &pair;
            list->RemoveAt(at);
        }
    }
    return list;
}

void CAnalysis::GetBunsan(CTwoPointList& list, double* first, double* second,
                          const int& direction)
{
    bool swap;
    // Direction 1 swaps the two results for x/y displacements. Any combination not handled here
    // returns with the outputs unwritten.
    if (m_nFlowType == 0 && (direction == 0 || direction == 1))
        swap = direction == 1;
    else if (m_nFlowType == 1)
        swap = false;
    else
        return;

    const int n = list.GetCount();
    // With fewer than two pairs there is no spread to measure, and infinity keeps such a list from
    // passing as a tight one.
    double s1 = std::numeric_limits<double>::infinity();
    double s2 = s1;
    if (n >= 2) {
        const int flowDirection = m_nFlowType == 1 ? direction : 0;
        double sumA = 0, sumB = 0;
        for (POSITION pos = list.GetHeadPosition(); pos;) {
            double a, b;
            Displacement(*list.NextRecord(pos), &a, &b, m_nFlowType, flowDirection);
            sumA += a;
            sumB += b;
        }
        const double meanA = sumA / n;
        const double meanB = sumB / n;
        double sqA = 0, sqB = 0;
        for (POSITION pos = list.GetHeadPosition(); pos;) {
            double a, b;
            Displacement(*list.NextRecord(pos), &a, &b, m_nFlowType, flowDirection);
            sqA += (a - meanA) * (a - meanA);
            sqB += (b - meanB) * (b - meanB);
        }
        // Sample variance with divisor n - 1: displacements 1, 2, 3 have mean 2 and squares
        // summing to 2, giving 1.
        s1 = sqA / (n - 1);
        s2 = sqB / (n - 1);
    }
    if (first)
        *first = swap ? s2 : s1;
    if (second)
        *second = swap ? s1 : s2;
}

bool CAnalysis::RemoveInconsistent(CTwoPointList& list, CGeometry* g, const double& t1,
                                   const double& t2)
{
    // Without a geometry there is nothing to compare with, so the list stays as it is.
    if (!g)
        return true;
    const int plane = MAPPING_PLANE;
    for (POSITION pos = list.GetTailPosition(); pos;) {
        POSITION at = pos;
        CTwoPoint<int>& pair = PairOf(list.GetPrev(pos));
        CDoublePoint mapped;
        // The geometry was fitted to the first points with their measured fractions.
        g->GetPoint(CDoublePoint(pair.m_ptFst.x + pair.m_dbFstFracX,
                                 pair.m_ptFst.y + pair.m_dbFstFracY),
                    &mapped, plane);
        // Either axis alone can reject a pair, and a deviation equal to the limit is kept: with t1
        // = 3, a point mapped to x = 103 against 100 stays, 103.5 goes.
        if (std::fabs(mapped.x - pair.m_ptSnd.x) > t1 || std::fabs(mapped.y - pair.m_ptSnd.y) > t2) {
            delete &pair;
            list.RemoveAt(at);
        }
    }
    return true;
}
