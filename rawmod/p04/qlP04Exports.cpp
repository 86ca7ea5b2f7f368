// The exports of rawmodP04.
#include "qlP04Profile.h"
#include "qlRawModExport.h"

QL_RAWMOD_EXPORTS(EC131_129, qlP04Profile())
