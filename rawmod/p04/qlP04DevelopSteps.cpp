#include "qlP04DevelopSteps.h"

#include "qlCompactParams.h"
#include "qlCompactRequest.h"
#include "qlCompactWbSetting.h"
#include "qlP04DevelopTables.h"

namespace p04 {

namespace {

// A develop with the file's values starts with the luminance detail chain linked.
constexpr qlCompactRequestRules kRequestRules = {1};

}  // namespace

const qlDevelopSteps kDevelopSteps = qlCompactDevelopSteps<kRequestRules>(&qlCheckDevelopTable, &qlCompactPrepareDevelop);

}  // namespace p04
