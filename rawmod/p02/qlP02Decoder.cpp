/*
 * Forwards the call to the framework's decoder with one fixed sample form, returning its status
 * unchanged.
 */
#include "qlP02Decoder.h"

#include "decode/qlVkfDecoder.h"

namespace p02 {

int32_t qlVkfDecode(qllStream* source, const qlDevelopInfo& info, qllStream* plane, const qllStream* progress)
{
    return qlVkfDecodeForm(source, info, plane, progress, qlVkfSampleForm{false, false, true});
}

}  // namespace p02
