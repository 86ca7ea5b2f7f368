#include "qlEC140DevelopInfo.h"

#include "info/qlStandardDevelopInfo.h"

namespace ec140 {

namespace {

constexpr auto kRequests = qlStandardDevelopInfoRequests<qlVKFdevelopInfo>();

}  // namespace

const qlDevelopInfoLayout kDevelopInfoLayout = qlStandardDevelopInfoLayout<qlVKFdevelopInfo>(kRequests);

}  // namespace ec140
