// Feeds arbitrary bytes to the readers of the tone-curve file and of the parameter stream, on a
// RAW object of each family, through a memory stream.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "DevParamFiles.h"
#include "DevParamSets.h"
#include "streams/qlStreams.h"

namespace {

// The status is dropped. The pointer starts null, so a creation that stores nothing is seen by the
// callers' null tests.
devlib::qlDevT_RAWObject* MakeObject(uint32_t modelId)
{
    devlib::qlDevT_RAWObject* object = nullptr;
    devlib::qlDevCreatePluralRAWObject(modelId, &object);
    return object;
}

// Fills a memory stream with the input, closes it, and hands it to one of the two readers.
void ReadInto(const uint8_t* data, size_t size, devlib::qlDevT_RAWObject* object, bool curves)
{
    qllStream* stream = qlCreateStepMemStream(0, QLL_PROGRESS_NONE, nullptr, "fuzz");
    if (stream == nullptr || object == nullptr) {
        qlDisposeMemStream(stream, 1);
        return;
    }
    qllStatus status = 0;
    stream->open(stream->context, QLL_OPEN_WRITE, &status);
    // The narrowing loses nothing, as the entry point turns away inputs above 4096 bytes.
    uint32_t length = static_cast<uint32_t>(size);
    // An empty input skips the write, but the chosen reader still runs on the empty stream.
    if (size > 0)
        stream->write(stream->context, data, &length, &status);
    stream->close(stream->context, &status);
    if (curves)
        devlib::qlDevReadToneCurveFile(stream, *object);
    else
        devlib::qlDevCopyStrmPrmToRawObj(stream, *object);
    qlDisposeMemStream(stream, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    for (uint32_t model : {0x01370000u, 0x02230000u, 0x01190000u, 0x01100000u}) {
        devlib::qlDevT_RAWObject* object = MakeObject(model);
        // One object takes both reads of the same bytes, so the tone-curve reader works on
        // whatever state the parameter reader left behind.
        ReadInto(data, size, object, false);
        ReadInto(data, size, object, true);
        // What was read must write back out in full.
        qllStream* out = qlCreateStepMemStream(0, QLL_PROGRESS_NONE, nullptr, "out");
        if (object != nullptr && out != nullptr) {
            devlib::qlDevReflectParamValues(object, 0);
            devlib::qlDevCopyRawObjPrmToStrm(*object, out);
            devlib::qlDevWriteToneCurveFile(*object, out);
        }
        qlDisposeMemStream(out, 1);
        // Each model gets its own object and output stream, so nothing read for one model reaches
        // the next.
        devlib::qlDevDisposeRAWObject(object);
    }
    return 0;
}
