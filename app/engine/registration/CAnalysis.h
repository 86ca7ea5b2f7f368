// CAnalysis: groups the matched point pairs of an image pair by displacement, so that
// the alignment search can find the dominant shift or rotation and drop outliers.
//
// A displacement is read in cartesian form (dx, dy = first point minus second) or, with
// flow type 1, in polar form (length, angle in degrees from CalcPoler with the pair
// direction). Either way it is also left in the pair's m_dbLength and m_dbAngle.
//
// Marks kept in the pairs while clusters exist: m_nIndex = index of the seed whose
// group took the pair (-1 = free; groups of 3 or fewer keep their marks too, so their
// pairs cannot join a later cluster); a seed's m_nFlag = its member count.
#pragma once

#include "registration/DispCluster.h"

class CGeometry;
class CObList;
class CTwoPointList;
template <class T>
class CTwoPoint;

class CAnalysis {
public:
    // Pair list (borrowed; its elements are CTwoPoint<int> records, as in a
    // CTwoPointList), the two tolerances, the flow type and the pair direction.
    CAnalysis(CObList* pairList, const double& rangeFlow1, const double& rangeFlow2,
              const int& flowType, const int& direction);
    // Frees the clusters and resets every pair's marks to -1; the pair list must
    // still exist.
    virtual ~CAnalysis();

    CAnalysis(const CAnalysis&) = delete;
    CAnalysis& operator=(const CAnalysis&) = delete;

    // Frees the clusters and the cluster list; every pair's m_nFlag and m_nIndex -1.
    void EmptyCluster();
    // Rebuilds the clusters, largest first (equal sizes in seed order); only groups of
    // more than 3 pairs count. True when at least one cluster exists. The argument is
    // not used.
    bool MakeCluster(const int& unused);
    // Rebuilds the clusters and counts the taken pairs (of any group) whose displacement
    // lies within (t1, t2) of cluster k's; a tolerance of 0 switches its test off.
    // 0 without a cluster or when k names none.
    int PntCntInCluster(const int& k, const double& t1, const double& t2);
    // Deletes from list every pair whose displacement differs from cluster k's by more
    // than t1 or t2 (equal stays) and returns the list. An index beyond the last
    // cluster means the last one. Null, leaving the list alone, when the list, the pair
    // list or any cluster is missing, or for k < 0. Does not rebuild the clusters.
    CObList* GetClusterAt(const int& k, const double& t1, const double& t2, CObList* list);
    // Sample variances of the two displacement components of list. Cartesian (flow
    // type 0): direction 0 gives (var dx, var dy), direction 1 (var dy, var dx), other
    // directions write nothing. Polar (flow type 1, the given direction handed to
    // CalcPoler): (var length, var angle). Other flow types write nothing. With fewer
    // than two pairs the spread is unknown and both outputs are +infinity.
    void GetBunsan(CTwoPointList& list, double* first, double* second, const int& direction);
    // Deletes the pairs whose first point, mapped through g onto the plane, misses the
    // second point by more than t1 in x or t2 in y. Returns true.
    bool RemoveInconsistent(CTwoPointList& list, CGeometry* g, const double& t1,
                            const double& t2);

    // The cluster at index k, or null when there is none.
    const tagDISP_CLUSTER* GetCluster(int k) const;

    CObList* m_pPairList;
    CObList* m_pClusterList;  // tagDISP_CLUSTER records; owned
    double m_dbRangeFlow1;
    double m_dbRangeFlow2;
    int m_nFlowType;
    int m_nDirection;
    int m_nCluster;

private:
    void Displacement(CTwoPoint<int>& pair, double* a, double* b, int flowType,
                      int direction) const;
    void ResetMarks();
};
