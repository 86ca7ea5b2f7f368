#include "qlEC137DevelopInfo.h"

namespace ec137 {

namespace {

constexpr auto kRequests = qlVkfRequests<qlVKFdevelopInfo>();

}  // namespace

const qlDevelopInfoLayout kDevelopInfoLayout = qlVkfLayout<qlVKFdevelopInfo>(kRequests);

}  // namespace ec137
