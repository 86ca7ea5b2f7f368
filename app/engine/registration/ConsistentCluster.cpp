/*
 * Chooses the geometry that the largest number of pairs agrees with. Each cluster proposes a
 * geometry through the caller's fit, and the full list then votes on it.
 */
#include "registration/ConsistentCluster.h"

#include "geometry/CGeometry.h"
#include "geometry/CTwoPointList.h"
#include "registration/CAnalysis.h"

std::unique_ptr<CGeometry> SelectConsistentCluster(const CTwoPointList& list,
                                                   CAnalysis& analysis, int clusterCount,
                                                   const ClusterTolerances& tolerances,
                                                   const ClusterFit& fit,
                                                   const CTwoPointList& noCluster,
                                                   CTwoPointList* result)
{
    std::unique_ptr<CGeometry> best;
    CTwoPointList chosen;
    for (int k = 0; k < clusterCount; ++k) {
        CTwoPointList cluster;
        cluster = list;
        analysis.GetClusterAt(k, tolerances.cluster1, tolerances.cluster2, &cluster);
        // A single pair is not enough to fit from.
        if (cluster.GetCount() <= 1)
            continue;
        std::unique_ptr<CGeometry> fitted = fit(cluster);
        if (!fitted)
            continue;
        CTwoPointList consistent;
        // Starts from the whole list, so pairs outside the cluster can count for its geometry too.
        consistent = list;
        analysis.RemoveInconsistent(consistent, fitted.get(), tolerances.consistentX,
                                    tolerances.consistentY);
        // Only strictly more pairs replace the choice, so the earlier cluster wins ties.
        if (consistent.GetCount() > chosen.GetCount()) {
            chosen = consistent;
            best = std::move(fitted);
        }
    }
    // Without a geometry the result is still filled: with noCluster when there were no clusters,
    // else with the pairs of cluster 0, and null is returned.
    if (best) {
        *result = chosen;
    } else if (clusterCount <= 0) {
        *result = noCluster;
    } else {
        *result = list;
        analysis.GetClusterAt(0, tolerances.cluster1, tolerances.cluster2, result);
    }
    return best;
}
