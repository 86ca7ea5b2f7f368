// The client-stream entry points as the image handling library's bundle exports them. This file
// is compiled into that bundle itself (not through a static library), so that its exports stay
// visible.
#include "bundle/BundleExport.h"
#include "ihlStreams.h"

PANOQUILT_EXPORT int32_t IHL_CreateQllFileStream(const FSRef* file, const ihl_ProgressCallBackInfo* progress,
                                                 qllStream** out)
{
    return ihl_CreateFileStream(file, progress, out);
}

PANOQUILT_EXPORT int32_t IHL_CreateQllBuffStream(uint32_t initialSize, uint32_t growthStep,
                                                 const ihl_ProgressCallBackInfo* progress, qllStream** out)
{
    return ihl_CreateBufferStream(initialSize, growthStep, progress, out);
}

PANOQUILT_EXPORT int32_t IHL_CreateQllBuffStreamFromPtr(void* data, uint32_t size,
                                                        const ihl_ProgressCallBackInfo* progress, qllStream** out)
{
    return ihl_CreateClientBufferStream(data, size, progress, out);
}

PANOQUILT_EXPORT int32_t IHL_GetBufferStreamPtr(const qllStream* stream, void** data, uint32_t* length)
{
    return ihl_GetBufferStreamPtr(stream, data, length);
}

// Only a growing buffer frees its memory with the stream; a file is kept, a client buffer left.
PANOQUILT_EXPORT int32_t IHL_DisposeQllStream(qllStream* stream)
{
    if (stream == nullptr)
        return IHL_STRM_NULL_POINTER;
    // Flag 1 never frees a client's buffer: the buffer stream knows whose memory it holds.
    return ihl_DisposeStream(stream, ihl_IsBufferStream(stream) ? 1 : 0);
}
