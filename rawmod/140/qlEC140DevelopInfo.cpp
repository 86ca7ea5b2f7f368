/*
 * Derives the develop-info layout from a request table computed at compile time.
 */
#include "qlEC140DevelopInfo.h"

namespace ec140 {

namespace {

constexpr auto kRequests = qlVkfRequests<qlVKFdevelopInfo>();

}  // namespace

const qlDevelopInfoLayout kDevelopInfoLayout = qlVkfLayout<qlVKFdevelopInfo>(kRequests);

}  // namespace ec140
