// Work memory of a develop: every block recorded in a registry, and the streams the develop
// opened recorded in a guard, so that one release frees and closes all a develop acquired,
// after success and after any failure.
#pragma once

#include <stdint.h>

#include "qllStream.h"

namespace p01 {

constexpr uint16_t kRegistrySlots = 512;

struct VkfPlay_BufferRegistry {
    void* blocks[kRegistrySlots];
    uint16_t count;
};

// What a develop opened: a flag is 1 from the moment the open succeeded.
struct VkfPlay_OpenStreams {
    int32_t sourceOpen = 0;
    int32_t outputOpen = 0;
    qllStream* source = nullptr;
    qllStream* output = nullptr;
};

struct VkfPlay_StreamGuard {
    qllStream* memoryStream;  // owned, may be null
    VkfPlay_OpenStreams* open;
};

// A zero-filled block, or null with 0x20110001; the status is 0 otherwise.
void VkfPlay_AllocBuffer(int32_t length, void** block, int32_t* status);
void VkfPlay_FreeBuffer(void* block, int32_t* status);
void VkfPlay_FreeBuffers(void* const* blocks, uint16_t count);

void VkfPlay_InitRegistry(VkfPlay_BufferRegistry* registry);
// A full registry leaves the block unrecorded, and its release does not free it.
void VkfPlay_RegisterBuffer(VkfPlay_BufferRegistry* registry, void* block);
void VkfPlay_FreeRegistered(VkfPlay_BufferRegistry* registry);

void VkfPlay_InitStreamGuard(VkfPlay_StreamGuard* guard, VkfPlay_OpenStreams* open);
// Disposes of the guard's memory stream, closes the streams the develop opened (a close that
// fails replaces *status) and frees every registered block. Never fails.
void VkfPlay_ReleaseAll(VkfPlay_StreamGuard* guard, VkfPlay_BufferRegistry* registry, int32_t* status);

// A registered block; on failure everything acquired so far is released first and the result
// is 0x20110001.
int32_t VkfPlay_AllocRegistered(int32_t length, void** block, VkfPlay_StreamGuard* guard,
                                VkfPlay_BufferRegistry* registry);

struct VkfPlay_LineQueue;
// A line queue of n lines whose block is registered; on failure everything acquired so far is
// released first and the allocation's status returned.
int32_t VkfPlay_CreateRegisteredQueue(VkfPlay_LineQueue* queue, uint16_t width, void** block, uint16_t lines,
                                      VkfPlay_StreamGuard* guard, VkfPlay_BufferRegistry* registry);

}  // namespace p01
