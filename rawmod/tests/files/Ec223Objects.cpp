/*
 * Wraps a file's bytes in a memory stream and creates a raw object from it, with a reader that
 * calls the linked-in parse functions directly.
 */
#include "Ec223Objects.h"

#include "qlEC223Profile.h"
#include "qlParse.h"
#include "streams/qlStreams.h"

namespace rawtest {

int32_t readEc223InfoWithLinkedParse(qllStream* file, const qlDevelopInfoLayout& layout, void* record)
{
    static const ec223::qlVK2ParseCalls calls = {&qlParseGetVK2BaseInfo, &qlParseVK2Property};
    return ec223::qlReadCheckedVK2Info(calls, file, layout, record);
}

// Members initialise in declaration order, so the stream is built over the bytes already moved in.
Ec223Object::Ec223Object(qltest::Bytes file)
    : bytes(std::move(file)),
      stream(qlCreateMemStreamOnBuffer(uint32_t(bytes.size()), bytes.data(), QLL_PROGRESS_NONE, nullptr))
{
    // A failed create does not throw; callers must check status.
    status = qlCreateRawObject(kEC223Profile, &readEc223InfoWithLinkedParse, stream, &raw);
}

Ec223Object::~Ec223Object()
{
    // Teardown reverses creation: raw was created from the stream, and the bytes member outlives
    // this body.
    qlDisposeRawObject(raw);
    qlDisposeMemStream(stream, 0);
}

}  // namespace rawtest
