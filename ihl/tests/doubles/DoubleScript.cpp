/*
 * Keeps one script in memory that the test and the double's exports share. The test fills in
 * statuses, blobs and values by name; while an export runs, it records its call and looks up its
 * answers here; afterwards the test reads back counts, arguments and the log. Lookups happen
 * during the call, so the script must be set before the call it should steer. Double_Reset clears
 * answers and recorded calls together.
 */
#include "DoubleScript.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>

#include "bundle/BundleExport.h"

namespace dbl {

namespace {

// Each argument is held as a word, and a pointer may no longer be valid when the test reads it, so
// it is fit for comparing but not for following.
struct Call {
    std::string function;
    std::vector<uintptr_t> arguments;
};

struct Script {
    std::map<std::string, int32_t> statuses;
    std::map<std::string, std::vector<uint8_t>> blobs;
    std::map<std::string, int64_t> values;
    std::vector<Call> calls;
};

Script& script()
{
    // A function-local static is built on first use, so it is ready whichever export is called
    // first.
    static Script instance;
    return instance;
}

}  // namespace

void RecordCall(const char* function, std::vector<uintptr_t> arguments)
{
    script().calls.push_back({function, std::move(arguments)});
}

int32_t StatusOf(const char* function)
{
    const auto found = script().statuses.find(function);
    return found != script().statuses.end() ? found->second : 0;
}

bool HasBlob(const std::string& key)
{
    return script().blobs.count(key) != 0;
}

std::vector<uint8_t> Blob(const std::string& key)
{
    const auto found = script().blobs.find(key);
    // A missing blob and an empty one look the same here; HasBlob tells them apart.
    return found != script().blobs.end() ? found->second : std::vector<uint8_t>();
}

int64_t Value(const std::string& key, int64_t fallback)
{
    const auto found = script().values.find(key);
    return found != script().values.end() ? found->second : fallback;
}

qllStatus WriteStream(qllStream* stream, const std::vector<uint8_t>& bytes)
{
    // All three callbacks are needed, and this is checked before the stream is opened.
    if (stream == nullptr || stream->open == nullptr || stream->write == nullptr || stream->close == nullptr)
        return 98;
    qllStatus status = 0;
    stream->open(stream->context, QLL_OPEN_WRITE, &status);
    if (status != 0)
        return status;
    uint32_t length = static_cast<uint32_t>(bytes.size());
    // An empty blob still opens and closes the stream, but writes nothing.
    if (length != 0)
        stream->write(stream->context, bytes.data(), &length, &status);
    qllStatus closed = 0;
    stream->close(stream->context, &closed);
    // The first failure wins: a write status of 5 and a close status of 7 give 5.
    return status != 0 ? status : closed;
}

std::vector<uint8_t> ReadStreamStart(qllStream* stream, uint32_t length)
{
    std::vector<uint8_t> bytes(length);
    if (stream == nullptr || stream->open == nullptr || stream->read == nullptr)
        return {};
    qllStatus status = 0;
    stream->open(stream->context, QLL_OPEN_READ, &status);
    uint32_t count = length;
    if (status == 0)
        stream->read(stream->context, bytes.data(), &count, &status);
    if (stream->close != nullptr) {
        qllStatus ignored = 0;
        stream->close(stream->context, &ignored);
    }
    // The read may lower count at the end of a short stream, and min keeps a larger count from
    // growing the result: of 8 bytes asked for, a count of 5 gives 5 bytes. A failed open or read
    // gives none.
    bytes.resize(status == 0 ? std::min(count, length) : 0);
    return bytes;
}

}  // namespace dbl

PANOQUILT_EXPORT void Double_Reset()
{
    dbl::script() = dbl::Script();
}

PANOQUILT_EXPORT void Double_SetStatus(const char* function, int32_t status)
{
    dbl::script().statuses[function] = status;
}

PANOQUILT_EXPORT void Double_SetBlob(const char* key, const void* data, uint32_t length)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The bytes are copied, so the test may release its buffer once this returns.
    dbl::script().blobs[key] = std::vector<uint8_t>(bytes, bytes + length);
}

PANOQUILT_EXPORT void Double_SetValue(const char* key, int64_t value)
{
    dbl::script().values[key] = value;
}

PANOQUILT_EXPORT uint32_t Double_CallCount(const char* function)
{
    const auto& calls = dbl::script().calls;
    return static_cast<uint32_t>(std::count_if(calls.begin(), calls.end(),
                                               [&](const dbl::Call& call) { return call.function == function; }));
}

// The arguments of the function's last call; answers how many it had.
PANOQUILT_EXPORT uint32_t Double_LastArguments(const char* function, uintptr_t* arguments, uint32_t capacity)
{
    const auto& calls = dbl::script().calls;
    for (auto call = calls.rbegin(); call != calls.rend(); ++call) {
        if (call->function != function)
            continue;
        const uint32_t count = static_cast<uint32_t>(call->arguments.size());
        // Only as many words as fit are copied, but the full count is answered: 13 arguments with
        // a capacity of 4 write 4 and return 13.
        std::copy_n(call->arguments.begin(), std::min(count, capacity), arguments);
        return count;
    }
    return 0;
}

// The names of the calls in order, one a line; answers the text's length.
PANOQUILT_EXPORT uint32_t Double_CallLog(char* buffer, uint32_t capacity)
{
    std::ostringstream log;
    for (const dbl::Call& call : dbl::script().calls)
        log << call.function << '\n';
    const std::string text = log.str();
    if (buffer != nullptr && capacity != 0) {
        // One byte is kept for the terminator, which the answered length leaves out, so the whole
        // text needs a buffer of that length plus one.
        const size_t count = std::min<size_t>(text.size(), capacity - 1);
        std::memcpy(buffer, text.data(), count);
        buffer[count] = '\0';
    }
    return static_cast<uint32_t>(text.size());
}
