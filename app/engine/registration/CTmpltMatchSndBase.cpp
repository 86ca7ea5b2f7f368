/*
 * Sets up the coarse matcher to cut templates from the second image's near side.
 */
#include "registration/CTmpltMatchSndBase.h"

namespace {

const CoarseSide kFromSecond = {
    /*templatesFromFirst=*/false,
    /*stripAtFarSide=*/false,
    /*resampleMargin=*/10,
    /*pairThroughGeometry=*/true,
};

}  // namespace

CTmpltMatchSndBase::CTmpltMatchSndBase(CProcImage* first, CProcImage* second,
                                       const CSize& templateSize, const int& pairDir,
                                       const CSize& shift)
    : CTmpltMatchCoarse(first, second, templateSize, pairDir, shift)
{
}

const CoarseSide& CTmpltMatchSndBase::Side() const
{
    // The table is a file-level constant, so the reference outlives the call.
    return kFromSecond;
}
