// CTmpltMatchFstBase: coarse matching with templates from the first image, searched
// in the second. Pairs: (template centre in the trial geometry's frame, peak in the
// second image).
#pragma once

#include "registration/CTmpltMatchCoarse.h"

class CTmpltMatchFstBase : public CTmpltMatchCoarse {
public:
    CTmpltMatchFstBase(CProcImage* first, CProcImage* second, const CSize& templateSize,
                       const int& pairDir, const CSize& shift);

protected:
    const CoarseSide& Side() const override;
};
