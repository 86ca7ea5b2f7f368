// Choosing the most consistent cluster of displacements: each cluster of the analysis
// gets a geometry fitted to its own pairs, and the cluster whose geometry explains the
// most pairs of the whole list wins. Both alignment searches use it in both stages.
#pragma once

#include <functional>
#include <memory>

class CAnalysis;
class CGeometry;
class CTwoPointList;

// Fits a fresh geometry to the pairs of one cluster.
using ClusterFit = std::function<std::unique_ptr<CGeometry>(const CTwoPointList& cluster)>;

struct ClusterTolerances {
    double cluster1, cluster2;  // the analysis's own tolerances, to reduce to a cluster
    double consistentX, consistentY;  // how far a fit may miss a pair
};

// analysis must be clustered over list; result must be another list. result receives the pairs of the list that the
// winning fit explains; with no cluster at all, noCluster; with clusters of which none
// explained a pair, the list reduced to cluster 0. Returns the winning fit, or null in
// both fallback cases.
std::unique_ptr<CGeometry> SelectConsistentCluster(const CTwoPointList& list,
                                                   CAnalysis& analysis, int clusterCount,
                                                   const ClusterTolerances& tolerances,
                                                   const ClusterFit& fit,
                                                   const CTwoPointList& noCluster,
                                                   CTwoPointList* result);
