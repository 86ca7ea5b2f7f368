// The exports of rawmod140.
#include "qlEC140Profile.h"
#include "qlRawModExport.h"

QL_RAWMOD_EXPORTS(EC140, kEC140Profile)
