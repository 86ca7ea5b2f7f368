/*
 * Instantiates the framework's standard requests and layout for qlVKFdevelopInfo; the layout is
 * built from the requests.
 */
#include "qlP02DevelopInfo.h"

#include "info/qlStandardDevelopInfo.h"

namespace p02 {

namespace {

constexpr auto kRequests = qlStandardDevelopInfoRequests<qlVKFdevelopInfo>();

}  // namespace

const qlDevelopInfoLayout kDevelopInfoLayout = qlStandardDevelopInfoLayout<qlVKFdevelopInfo>(kRequests);

}  // namespace p02
