// The exports of rawmodP03.
#include "qlP03Profile.h"
#include "qlRawModExport.h"

QL_RAWMOD_EXPORTS(EC119_121, qlP03Profile())
