#include "qlP03DevelopSteps.h"

#include "qlCompactParams.h"
#include "qlCompactRequest.h"
#include "qlP03TableCheck.h"
#include "qlCompactWbSetting.h"

namespace p03 {

namespace {

// A develop with the file's values starts without the luminance detail.
constexpr qlCompactRequestRules kRequestRules = {0};

}  // namespace

const qlDevelopSteps kDevelopSteps = qlCompactDevelopSteps<kRequestRules>(&qlCheckDevelopTable, &qlCompactPrepareDevelop);

}  // namespace p03
