/*
 * Builds the standard request list for qlVKFdevelopInfo, then the exported layout map, which takes
 * that list as its argument.
 */
#include "firstline/qlFirstLineDevelopInfo.h"

#include "info/qlStandardDevelopInfo.h"

namespace firstline {

namespace {

constexpr auto kRequests = qlStandardDevelopInfoRequests<qlVKFdevelopInfo>();

}  // namespace

const qlDevelopInfoLayout kDevelopInfoLayout = qlStandardDevelopInfoLayout<qlVKFdevelopInfo>(kRequests);

}  // namespace firstline
