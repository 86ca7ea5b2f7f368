#include "qlEC223Decimation.h"

#include "qlEC223Context.h"

namespace ec223 {

int32_t qlcPreMabikiProcs::ProcessLines(int32_t first, int32_t last)
{
    if (m_raw)
        if (const auto* c = static_cast<const qlEC223Context*>(m_raw->moduleState.get()))
            if (c->userParams.plainDevelop == 1)
                return 0;
    return ::qlcPreMabikiProcs::ProcessLines(first, last);
}

}  // namespace ec223
