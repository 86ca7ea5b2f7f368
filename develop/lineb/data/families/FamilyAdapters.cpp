// The adapter of each family: families 5 and 6 share one.
#include "FamilyCore.h"

namespace devlibb {
namespace fam {
// Declared here and defined with extern next to the functions they list, so that they link across
// source files.
extern const qlDevT_FamilyAdapter kFamily1Adapter, kFamily2Adapter, kFamily3Adapter, kFamily4Adapter,
    kFamily56Adapter, kFamily7Adapter;
}

// Returns null for a family outside 1 to 7, so callers must test the result.
const qlDevT_FamilyAdapter* qlFamilyAdapterOf(int32_t family)
{
    switch (family) {
    case 1: return &fam::kFamily1Adapter;
    case 2: return &fam::kFamily2Adapter;
    case 3: return &fam::kFamily3Adapter;
    case 4: return &fam::kFamily4Adapter;
    case 5:
    case 6: return &fam::kFamily56Adapter;
    case 7: return &fam::kFamily7Adapter;
    default: return nullptr;
    }
}

}  // namespace devlibb
