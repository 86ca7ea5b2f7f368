// Write stages that make 8-bit RGB rows smaller on their way through: the half-size stage (a
// chain of them reduces by a power of two), the area resampling stage (exact area averages for
// any smaller size) and the scale stage that puts both together.
#pragma once

#include <cstdint>

#include "qllStream.h"

namespace devlib {

// Takes rows of (width / factor) x factor pixels and expects (height / factor) x factor rows;
// null when factor <= 1 or is not a power of two, or the sizes are refused.
qllStream* qlDevCreateHalvingChain(qllStream* wrapped, uint32_t width, uint32_t height, uint32_t factor);
int32_t qlDevDisposeHalvingChain(qllStream* head);

qllStream* qlDevCreateAreaResampleStage(qllStream* wrapped, uint32_t inWidth, uint32_t inHeight, uint32_t outWidth,
                                        uint32_t outHeight);
int32_t qlDevDisposeAreaResampleStage(qllStream* stage);

// The output no larger than the input in either dimension.
qllStream* qlDevCreateScaleStage(qllStream* wrapped, uint32_t inWidth, uint32_t inHeight, uint32_t outWidth,
                                 uint32_t outHeight);
int32_t qlDevDisposeScaleStage(qllStream* stage);

// The sides a stage takes: rows of at most 65535 pixels, images of at most 65535 rows.
bool qlDevSidesAcceptable(uint32_t width, uint32_t height);

// Reports by mode: every report when the wrapped stream's mode is 3, only the final 100 when it
// is 2. Returns false when the wrapped stream has no progress hook.
bool qlDevProgressByMode(qllStream* wrapped, uint16_t percent, qllStatus* status);

}  // namespace devlib
