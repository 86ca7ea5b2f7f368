/*
 * Tracks the memory and streams of a develop so that one call can give them back. Blocks go into a
 * registry as they are allocated, and streams are watched through a guard that points at the
 * caller's open flags. Both must be initialised before first use.
 */
#include "qlP01WorkBuffers.h"

#include <cstring>

#include "memory/qlHandleMemory.h"
#include "qlP01Status.h"
#include "streams/qlStreams.h"

namespace p01 {

namespace {

// The status the guard's memory stream is kept for; the engine itself never produces it.
constexpr int32_t kKeepMemoryStream = 0x20100031;

// The flag is cleared even when the close fails, so a repeated release does not close the stream
// twice.
void closeOpened(int32_t* flag, qllStream* stream, int32_t* status)
{
    if (*flag != 1)
        return;
    qllStatus closed = 0;
    if (stream && stream->close)
        stream->close(stream->context, &closed);
    if (closed)
        *status = closed;
    *flag = 0;
}

}  // namespace

// A negative length is refused before the cast, which would turn -1 into 4294967295 bytes.
void VkfPlay_AllocBuffer(int32_t length, void** block, int32_t* status)
{
    *status = 0;
    *block = length >= 0 ? qlAllocBlock(uint32_t(length)) : nullptr;
    if (!*block)
        *status = P01_BUFFER_MEMORY;
}

void VkfPlay_FreeBuffer(void* block, int32_t* status)
{
    *status = 0;
    qlFreeMem(block);
}

void VkfPlay_FreeBuffers(void* const* blocks, uint16_t count)
{
    int32_t ignored = 0;
    for (uint16_t i = 0; i < count; ++i)
        VkfPlay_FreeBuffer(blocks[i], &ignored);
}

void VkfPlay_InitRegistry(VkfPlay_BufferRegistry* registry)
{
    std::memset(registry->blocks, 0, sizeof registry->blocks);
    registry->count = 0;
}

void VkfPlay_RegisterBuffer(VkfPlay_BufferRegistry* registry, void* block)
{
    if (registry->count < kRegistrySlots)
        registry->blocks[registry->count++] = block;
}

void VkfPlay_FreeRegistered(VkfPlay_BufferRegistry* registry)
{
    // Resetting the count makes a second release harmless: the old pointers stay in the array but
    // are not visited.
    VkfPlay_FreeBuffers(registry->blocks, registry->count);
    registry->count = 0;
}

void VkfPlay_InitStreamGuard(VkfPlay_StreamGuard* guard, VkfPlay_OpenStreams* open)
{
    guard->memoryStream = nullptr;
    // The caller's flags are reset here, so this must run before any stream is opened.
    guard->open = open;
    *open = VkfPlay_OpenStreams{};
}

void VkfPlay_ReleaseAll(VkfPlay_StreamGuard* guard, VkfPlay_BufferRegistry* registry, int32_t* status)
{
    // This test comes before the closes, because a failing close can replace the status it depends
    // on.
    if (*status != kKeepMemoryStream && guard->memoryStream) {
        qlDisposeMemStream(guard->memoryStream, 1);
        guard->memoryStream = nullptr;
    }
    if (VkfPlay_OpenStreams* o = guard->open) {
        closeOpened(&o->sourceOpen, o->source, status);
        closeOpened(&o->outputOpen, o->output, status);
    }
    VkfPlay_FreeRegistered(registry);
}

int32_t VkfPlay_AllocRegistered(int32_t length, void** block, VkfPlay_StreamGuard* guard,
                                VkfPlay_BufferRegistry* registry)
{
    int32_t status = 0;
    VkfPlay_AllocBuffer(length, block, &status);
    if (status == 0) {
        VkfPlay_RegisterBuffer(registry, *block);
        return 0;
    }
    // A fresh status of 0 lets the memory stream go too, and close errors are dropped in favour of
    // the allocation failure. Blocks obtained earlier are gone after this.
    int32_t released = 0;
    VkfPlay_ReleaseAll(guard, registry, &released);
    return P01_BUFFER_MEMORY;
}

}  // namespace p01
