// CTmpltMatchSndBase: coarse matching with templates from the second image, searched
// in the first. Pairs: (the geometry's image of the peak, the geometry's image of the
// template centre); the caller hands it the opposite trial geometry, so its pairs read
// like those of CTmpltMatchFstBase.
#pragma once

#include "registration/CTmpltMatchCoarse.h"

class CTmpltMatchSndBase : public CTmpltMatchCoarse {
public:
    CTmpltMatchSndBase(CProcImage* first, CProcImage* second, const CSize& templateSize,
                       const int& pairDir, const CSize& shift);

protected:
    const CoarseSide& Side() const override;
};
