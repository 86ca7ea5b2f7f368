// The develop set-up's steps over the request and the parameter block (qlDevelopRecords.h).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "qlDevelopRecords.h"

#ifdef __cplusplus
struct qlDevelopInfo;

// True when left < right and top < bottom, compared unsigned.
bool qlRequestHasRectangle(const qlcDevelopRequest& request);

// Fills the body from the file's shot and camera-settings records (the caller gave no values);
// 96 for a camera-settings word 14 or 15 outside -1 ... 1.
int32_t qlFillBodyFromFile(qlcDevelopParams& params, qlcDevelopRequest& request, const qlDevelopInfo& info);
// Clears the white-balance result unless the caller gave it.
void qlClearUnGivenWhiteBalance(qlcDevelopParams& params);
// A request of that kind for the whole area at full scale.
void qlWholeAreaRequest(qlcDevelopRequest& request, int16_t kind);
// Derives a kind-2 request from the develop mode.
void qlDeriveRequestFromMode(uint32_t mode, qlcDevelopParams& params, qlcDevelopRequest& request);
// Effect code and exposure; 96 for an effect code outside 0 ... 6 and 100.
int32_t qlApplyEffectAndExposure(qlcDevelopParams& params);
// The exposure setting in the stages' steps (x 3.2, rounded half away from zero); 0 while the
// processing is skipped.
void qlScaleExposure(qlcDevelopParams& params);
#endif
