/*
 * Chooses the decimation window by scale and tells the plain road, which stays off until a develop
 * context exists.
 */
#include "qlEC223Decimation.h"

#include "qlEC223Context.h"

namespace ec223 {

int32_t qlEC223PreMabikiProcs::WindowForScale(int32_t scale)
{
    return scale > 2048 ? 1 : scale > 1024 ? 3 : scale > 512 ? 7 : 3;
}

bool qlEC223PreMabikiProcs::Plain() const
{
    const auto* c = m_raw ? static_cast<const qlEC223Context*>(m_raw->moduleState.get()) : nullptr;
    return c && c->userParams.plainDevelop == 1;
}

}  // namespace ec223
