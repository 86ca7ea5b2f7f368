#include "CQLTStitch.h"

namespace {
CQLTStitch* sStitch = nullptr;
}

CQLTStitch::CQLTStitch()
{
    sStitch = this;
}

CQLTStitch::~CQLTStitch()
{
    if (sStitch == this)
        sStitch = nullptr;
}

CQLTStitch* CQLTStitch::GetCurrent()
{
    return sStitch;
}
