#include "qlP03DevelopSteps.h"

#include "qlP03DevelopTables.h"

namespace p03 {

const qlDevelopSteps kDevelopSteps = {
    &qlCheckDevelopTable,
};

}  // namespace p03
