// The library's copy between client streams is the shared one; only its chunk argument is
// signed here, where 0 and negative sizes both ask for the default.
#include "ihlStreams.h"
#include "streams/qlStreams.h"

extern "C" int32_t ihl_CopyStream(qllStream* destination, qllStream* source, int32_t chunk)
{
    return qlCopyStream(destination, source, chunk > 0 ? static_cast<uint32_t>(chunk) : 0);
}
