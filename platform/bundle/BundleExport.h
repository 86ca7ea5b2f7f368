// Marks the C entry points a bundle offers to whoever looks them up by name; everything else in
// a bundle is hidden.
#pragma once

#ifdef __cplusplus
#define PANOQUILT_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define PANOQUILT_EXPORT __attribute__((visibility("default")))
#endif
