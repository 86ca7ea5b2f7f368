#include "ihlObjects.h"
#include "ihlPropertyStrings.h"

#include <initializer_list>

#include "ihlCameraLine.h"
#include "ihlImageHandling.h"
#include "ihlStreams.h"

namespace ihl {

int32_t CreateObject(qllStream* main, qllStream* companion, ImageObject** out)
{
    *out = nullptr;
    if (main == nullptr && companion == nullptr)
        return IHL_ERR_NULL_POINTER;
    ImageObject* object = NewImageObject();
    if (object == nullptr)
        return IHL_ERR_NO_MEMORY;
    object->main = main;
    object->companion = companion;
    object->companionFirst = 1;
    *out = object;
    return 0;
}

namespace {

// A file no image can be read from is refused when its object is made, with the status its
// first use would give: one that cannot be opened as a regular file (a folder, a named pipe,
// a device, a missing file) as a stream that cannot open, an empty one as not supported.
int32_t CheckReadable(qllStream* stream)
{
    qllStatus status = 0;
    stream->open(stream->context, QLL_OPEN_READ, &status);
    if (status != 0)
        return IHL_STRM_CANNOT_OPEN;
    uint8_t first = 0;
    uint32_t length = 1;
    stream->read(stream->context, &first, &length, &status);
    qllStatus closed = 0;
    stream->close(stream->context, &closed);
    if (status != 0)
        return status;
    return length == 0 ? IHL_ERR_NOT_SUPPORTED : 0;
}

}  // namespace

int32_t CreateObjectFromFiles(const FSRef* main, const FSRef* companion, ImageObject** out)
{
    *out = nullptr;
    if (main == nullptr && companion == nullptr)
        return IHL_ERR_NULL_POINTER;
    qllStream* streams[2] = {nullptr, nullptr};
    const FSRef* files[2] = {main, companion};
    for (int i = 0; i < 2; ++i) {
        if (files[i] == nullptr)
            continue;
        int32_t status = ihl_CreateFileStream(files[i], nullptr, &streams[i]);
        if (status == 0)
            status = CheckReadable(streams[i]);
        if (status != 0) {
            for (qllStream* stream : streams) {
                if (stream != nullptr)
                    ihl_DisposeStream(stream, 0);
            }
            return status;
        }
    }
    if (int32_t status = CreateObject(streams[0], streams[1], out); status != 0) {
        for (qllStream* stream : streams) {
            if (stream != nullptr)
                ihl_DisposeStream(stream, 0);
        }
        return status;
    }
    (*out)->ownsStreams = 1;
    return 0;
}

int32_t DisposeObject(ImageObject* object)
{
    if (object == nullptr)
        return IHL_ERR_NULL_OBJECT;
    EndSessionOf(object);
    int32_t status = 0;
    if (object->rawObject != 0) {
        qlDevDisposeRAWObjectFn* dispose = object->disposeRawObject;
        if (dispose == nullptr)
            dispose = SlotOf<qlDevDisposeRAWObjectFn*>(LineOfCached(*object), kSlotDevelopDisposeRAWObject);
        // Without any library to dispose the RAW object through, the object and its streams are
        // still freed; only the RAW object is lost to its library.
        status = dispose != nullptr ? dispose(RawHandle(object->rawObject)) : IHL_ERR_NOT_BOUND;
        object->rawObject = 0;
    }
    if (object->embeddedThumbnail != 0 && object->companion != nullptr) {
        ihl_DisposeSubStream(object->companion);
        object->companion = nullptr;
    }
    if (object->ownsStreams != 0) {
        for (qllStream* stream : {object->companion, object->main}) {
            if (stream != nullptr)
                ihl_DisposeStream(stream, 0);
        }
    }
    FreeImageObject(object);
    return status;
}

}  // namespace ihl
