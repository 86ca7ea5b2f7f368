// Handing a search's working list back to its caller.
#pragma once

#include "geometry/CTwoPointList.h"

// The target's pairs become copies of the source's, with the source's grid step; the
// target keeps its image sizes, which a fresh working list does not know.
inline void ReplacePairs(CTwoPointList* target, const CTwoPointList& source)
{
    if (target == &source)
        return;
    target->RemoveAll();
    *target += source;
    target->m_sizeStep = source.m_sizeStep;
}
