#include "CIHLApi.h"

namespace {
int gStarts = 0;
}

int CIHLApi::StartImageHandlingLibrary()
{
    ++gStarts;
    return 0;
}

int CIHLApi::EndImageHandlingLibrary()
{
    if (gStarts > 0)
        --gStarts;
    return 0;
}

int CIHLApi::startCount()
{
    return gStarts;
}
