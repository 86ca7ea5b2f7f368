/*
 * Sets up the coarse matcher to cut templates from the first image's far side.
 */
#include "registration/CTmpltMatchFstBase.h"

namespace {

const CoarseSide kFromFirst = {
    /*templatesFromFirst=*/true,
    /*stripAtFarSide=*/true,
    /*resampleMargin=*/20,
    /*pairThroughGeometry=*/false,
};

}  // namespace

CTmpltMatchFstBase::CTmpltMatchFstBase(CProcImage* first, CProcImage* second,
                                       const CSize& templateSize, const int& pairDir,
                                       const CSize& shift)
    : CTmpltMatchCoarse(first, second, templateSize, pairDir, shift)
{
}

const CoarseSide& CTmpltMatchFstBase::Side() const
{
    // A reference to a file-level constant, so it stays valid after the call returns.
    return kFromFirst;
}
