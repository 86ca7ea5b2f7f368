// The exports of rawmod139.
#include "qlEC139Profile.h"
#include "qlRawModExport.h"

QL_RAWMOD_EXPORTS(EC139, qlEC139Profile())
