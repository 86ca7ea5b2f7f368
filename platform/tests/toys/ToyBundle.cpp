// A toy bundle for the bundle layer's tests. Every toy is built from this one file, so all of
// them export the same names and hold an internal helper of the same name; TOY_WORD tells them
// apart.
#include <cstring>

#include "bundle/Bundle.h"
#include "bundle/BundleExport.h"
#include "ids/qlIdRegistry.h"
#include "memory/qlHandleMemory.h"
#include "strings/qlStringHelpers.h"

// Deliberately not static: with default visibility a second toy would bind to the first one's.
const char* toyInternalWord()
{
    return TOY_WORD;
}

PANOQUILT_EXPORT const char* toy_Word()
{
    return toyInternalWord();
}

// Allocates one block that stays, and answers how many blocks this bundle's helpers hold.
PANOQUILT_EXPORT uint32_t toy_AllocateAndCount()
{
    qlAllocMem(16);
    return qlMemTestLiveBlocks();
}

PANOQUILT_EXPORT int toy_OwnIdentifier(char* out, uint32_t capacity)
{
    platform::Bundle own;
    const int status = platform::Bundle::OwnBundle(reinterpret_cast<const void*>(&toy_Word), own);
    if (status != 0)
        return status;
    return qlStrCopy(out, capacity, own.Info().identifier.c_str());
}

// Ids are one registry per process: what one bundle registers, another resolves.
PANOQUILT_EXPORT uint32_t toy_RegisterWord()
{
    return qlIdRegister(toyInternalWord());
}

PANOQUILT_EXPORT const void* toy_LookUp(uint32_t id)
{
    return qlIdLookup(id);
}
