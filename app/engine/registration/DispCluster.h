// One cluster of point pairs whose displacements agree: the seed pair that opened it,
// the seed's displacement and how many pairs joined.
#pragma once

struct tagDISP_CLUSTER {
    double dbFstX;   // seed pair's first point
    double dbFstY;
    double dbSndX;   // seed pair's second point
    double dbSndY;
    double dbFlow1;  // seed displacement: dx, or length in polar form
    double dbFlow2;  // seed displacement: dy, or angle in degrees in polar form
    int nMember;     // pairs in the cluster, the seed included
    int nSeed;       // index of the seed in the pair list
    int nValue;      // mean match score of the members (integer division)
};
