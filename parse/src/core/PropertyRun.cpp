/*
 * Parses a file into fixed records plus one contiguous run of property records, which can then be
 * searched, edited and turned into an Exif buffer. The parse writes to three growable streams,
 * whose whole records are joined in stream order. Each record is a 2-byte id, a 4-byte length and
 * its data. A parse has to succeed before the run describes the file.
 */
#include "core/PropertyRun.h"

#include <cstring>

#include "qlParse.h"
#include "stream/GrowBufferStream.h"
#include "stream/RuntimeProperties.h"
#include "stream/Status.h"

namespace {

constexpr uint32_t kInitialSize = 2048;
constexpr uint32_t kGrowStep = 10240;

// The three growable streams of one parse, disposed with the scope.
struct ThreeStreams {
    // Starts as null so that the destructor disposes only the streams created before a failure.
    qllStream* s[3] = {};
    ~ThreeStreams()
    {
        for (qllStream* stream : s)
            if (stream)
                qlDisposeGrowBufferStream(stream);
    }
};

}  // namespace

int32_t qlPropertyRun::parse(qllStream* file)
{
    ThreeStreams streams;
    for (qllStream*& s : streams.s)
        if (const int32_t status = qlCreateGrowBufferStream(kInitialSize, kGrowStep, &s))
            return status;
    if (const int32_t s = QLParseThumbnailFileStreamEx2(file, 0, nullptr, &fullView, nullptr, &picture, &shooting,
                                                        streams.s[0], streams.s[1], streams.s[2], nullptr))
        return s;
    // Cleared only after a successful parse, so a failed one leaves the earlier run in place.
    run_.clear();
    for (qllStream* s : streams.s) {
        uint8_t* data = nullptr;
        uint32_t size = 0;
        if (qlGetGrowBufferData(s, &data, &size) != 0 || !data)
            continue;
        // Only whole records join the run, so a pointer never leads past its end.
        uint64_t used = 0;
        // With no output array the split only counts records. Their sizes are then added up, which
        // leaves out a partial record at the end.
        const int32_t n = qlSplitRuntimeProperties(static_cast<int32_t>(size), data, nullptr, 0);
        for (int32_t i = 0; i < n; ++i)
            used += QL_PROPERTY_HEADER_SIZE +
                    qlRuntimePropertyLength(reinterpret_cast<const qlRuntimeTypeProperty*>(data + used));
        run_.insert(run_.end(), data, data + used);
    }
    return 0;
}

int32_t qlPropertyRun::buildExif(qlExifPropBuffer* out)
{
    // The list is rebuilt on each call, so records added by put are included.
    return qlParseCreateExifPropBufferEx(&fullView, &picture, &shooting, list(), out);
}

uint8_t* qlPropertyRun::find(uint16_t id, uint32_t length)
{
    size_t at = 0;
    while (at + QL_PROPERTY_HEADER_SIZE <= run_.size()) {
        const auto* r = reinterpret_cast<const qlRuntimeTypeProperty*>(run_.data() + at);
        const uint16_t rid = qlRuntimePropertyId(r);
        const uint32_t rlength = qlRuntimePropertyLength(r);
        // The loop condition keeps this subtraction from going below zero. A zero id or a length
        // past the end stops the search.
        if (rid == 0 || rlength > run_.size() - at - QL_PROPERTY_HEADER_SIZE)
            return nullptr;
        if (rid == id && rlength == length)
            return run_.data() + at;
        at += QL_PROPERTY_HEADER_SIZE + rlength;
    }
    return nullptr;
}

void qlPropertyRun::put(uint16_t id, const void* data, uint32_t length)
{
    // Only a record with the same id and length is overwritten. With another length a second
    // record is appended and the old one stays.
    if (uint8_t* r = find(id, length)) {
        if (length)
            std::memcpy(r + QL_PROPERTY_HEADER_SIZE, data, length);
        return;
    }
    const size_t at = run_.size();
    // Growing the run may move it, which invalidates pointers obtained earlier from find or list.
    run_.resize(at + QL_PROPERTY_HEADER_SIZE + length);
    std::memcpy(run_.data() + at, &id, 2);
    std::memcpy(run_.data() + at + 2, &length, 4);
    if (length)
        std::memcpy(run_.data() + at + QL_PROPERTY_HEADER_SIZE, data, length);
}

qlRuntimeTypeProperty** qlPropertyRun::list()
{
    // The extra slot stays null, so the list is terminated even when kMaxRecords entries are
    // filled.
    list_.assign(kMaxRecords + 1, nullptr);
    qlSplitRuntimeProperties(static_cast<int32_t>(run_.size()), run_.data(),
                             const_cast<const qlRuntimeTypeProperty**>(list_.data()), kMaxRecords);
    return list_.data();
}
