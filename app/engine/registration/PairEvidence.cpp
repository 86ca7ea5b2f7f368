#include "registration/PairEvidence.h"

#include <cmath>

#include "geometry/CGeometry.h"
#include "geometry/CTwoPointList.h"
#include "geometry/Mapping.h"

namespace {

const PairEvidenceLimits kLimits = {
    8,     // consistent matches
    0.50,  // support
    60.0,  // mean peak score
    0.08,  // overlap at least
    0.95,  // overlap at most
    0.50,  // offset across
};

}  // namespace

const PairEvidenceLimits& PairLimits()
{
    return kLimits;
}

void MeasurePlacement(const CGeometry& pair, const CSize& firstSize, const CSize& secondSize,
                      int pairDir, PairEvidence* evidence)
{
    const CDoublePoint centre(secondSize.cx / 2.0, secondSize.cy / 2.0);
    CDoublePoint mapped;
    pair.GetPointInv(centre, &mapped, MAPPING_PLANE);
    const double dx = (mapped.x - firstSize.cx / 2.0) / firstSize.cx;
    const double dy = (mapped.y - firstSize.cy / 2.0) / firstSize.cy;
    const bool sideBySide = pairDir == 0;
    // Not finite (a degenerate fit) counts as no overlap at all.
    const double along = sideBySide ? dx : dy;
    evidence->overlap = std::isfinite(along) ? 1.0 - along : 0.0;
    const double across = std::fabs(sideBySide ? dy : dx);
    evidence->across = std::isfinite(across) ? across : 1.0;
}

void MeasureMatches(const CTwoPointList& consistent, int matched, PairEvidence* evidence)
{
    evidence->matched = matched;
    evidence->consistent = int(consistent.GetCount());
    double sum = 0;
    for (int i = 0; i < evidence->consistent; ++i)
        sum += consistent[i]->m_nValue;
    evidence->score = evidence->consistent > 0 ? sum / evidence->consistent : 0.0;
}

bool IsJoined(const PairEvidence& e)
{
    const PairEvidenceLimits& l = kLimits;
    if (e.defaultPlacement || e.consistent < l.minConsistent || e.matched <= 0)
        return false;
    // An overlap beyond 1 is a second image on the wrong side of the first.
    return double(e.consistent) / e.matched >= l.minSupport && e.score >= l.minScore &&
           e.overlap >= l.minOverlap && e.overlap <= l.maxOverlap && e.across <= l.maxAcross;
}
