// The class of a second-line camera, which decides which items its record can fill.
#pragma once

#include <stdint.h>

namespace ptb {

// 0 to 14 from the model id and, for ids that are not listed, the model name.
int modelClass(uint32_t modelId, const char* modelName);

}  // namespace ptb
