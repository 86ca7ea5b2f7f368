/*
 * Instantiates the standard develop information requests and layout for this module's own record
 * type.
 */
#include "qlEC137DevelopInfo.h"

namespace ec137 {

namespace {

constexpr auto kRequests = qlStandardDevelopInfoRequests<qlVKFdevelopInfo>();

}  // namespace

const qlDevelopInfoLayout kDevelopInfoLayout = qlStandardDevelopInfoLayout<qlVKFdevelopInfo>(kRequests);

}  // namespace ec137
