// The exports of rawmodP02.
#include "qlP02Profile.h"
#include "qlRawModExport.h"

QL_RAWMOD_EXPORTS(110_111_112, kP02Profile)
