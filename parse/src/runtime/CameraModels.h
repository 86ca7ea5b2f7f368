// The maker's camera model names that switch properties on or off. They are configuration: each
// list is compared over the lengths its users state.
#pragma once

#include <cstdint>

// 1 when the model name matches a row of the group (12 always matches; an unknown group code
// compares with the first name of group 13).
int32_t qlIsModelInGroup(const char* modelName, uint16_t groupCode);

namespace qlmodels {
// Maker-note model ids of the second camera line.
bool isSecondLineModelId(uint32_t modelId);
// Exif extraction: models whose settings mode 2 is reported as unknown (compared whole).
bool isSettingsModeException(const char* modelName);
// Exif extraction: the model whose focal-plane resolution at 640 x 480 is replaced.
bool isVgaFocalPlaneModel(const char* modelName);

// Heap files: the older models (13 characters compared) and the first generation (19 and 20).
bool isOldModel(const char* modelName);
bool isFirstGeneration(const char* modelName);
// Heap files: models whose settings mode 2 is reported as unknown (24, 12 and 13 characters).
bool isHeapSettingsModeException(const char* modelName);
// Heap files: the model whose focal length is stored in 1/32 steps (19 characters compared).
bool isScaledFocalLengthModel(const char* modelName);
// Plain TIFFs of two older models that carry no Exif IFD (compared whole, 11 bytes).
bool isOlderTiffModel(const char* modelName);
}  // namespace qlmodels
