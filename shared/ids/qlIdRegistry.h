// Byte-exact blocks that cross bundles (a develop parameter block carries a table address in a
// 32-bit field) hold a 32-bit id in place of a pointer. The registry is one shared library, so
// that the id made in one bundle means the same memory in another.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QL_ID_EXPORT __attribute__((visibility("default")))

// A new nonzero id for the pointer; 0 for null.
QL_ID_EXPORT uint32_t qlIdRegister(const void* pointer);
// The pointer of a live id; null for 0, unknown or released ids.
QL_ID_EXPORT void* qlIdLookup(uint32_t id);
// Forgets the id; unknown ids are ignored.
QL_ID_EXPORT void qlIdRelease(uint32_t id);

#ifdef __cplusplus
}
#endif
