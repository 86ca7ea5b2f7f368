#include "decode/qlVkfDecoder.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include <new>
#include <vector>

#include "cache/qlHugePageAdvice.h"
#include "decode/qlVkfBlockReader.h"
#include "decode/qlVkfHuffman.h"
#include "decode/qlVkfLineSums.h"
#include "decode/qlVkfPlaneSums.h"
#include "decode/qlVkfSegmentedValues.h"
#include "decode/qlVkfSensorRecord.h"
#include "develop/qlDevelopWorkers.h"
#include "memory/qlHandleMemory.h"
#include "qlRawModStatus.h"
#include "streams/qlStreams.h"

namespace {

constexpr uint32_t kSlabSamples = QL_VKF_SLAB_BYTES / 2;

// The most bytes the blocks of a frame can take: 64 values of at most a 16-bit code and 15 bits
// each, every byte of them possibly a 0xFF with its stuffing byte, and the reader's look-ahead.
uint64_t mostCodedBytes(uint32_t blocks)
{
    return uint64_t(blocks) * (64 * (16 + 15) / 8) * 2 + 32;
}

// One decode's state; made per call, so decodes of two RAW objects never share it.
class qlVkfDecoder final : private qlVkfMoreBytes {
public:
    qlVkfDecoder(qllStream* source, const qlDevelopInfo& info, qllStream* plane, const qllStream* progress,
                 const qlVkfSampleForm& form)
        : m_source(source), m_info(info), m_plane(plane), m_progress(form.reportsProgress ? progress : nullptr),
          m_form(form)
    {
    }
    ~qlVkfDecoder() { EndDecode(); }

    int32_t Decode();

private:
    int32_t Prepare();
    int32_t DecodeBlocks();
    int32_t DecodeInSegments(int32_t segments);
    int32_t WriteSegmentedValues(qlVkfSegmentedValues& values, int32_t segments);
    void ReadAllCoded(std::vector<uint8_t>* data, int32_t* endStatus);
    void EndDecode();
    int32_t More(const uint8_t** next, const uint8_t** end) override;
    int32_t FlushSlab(uint32_t samples, bool report);
    int32_t WriteSlab(const uint16_t* samples, uint32_t count, bool report);
    int32_t ReportDirectSlabs(uint64_t slabs, uint64_t written, int32_t status);

    qllStream* m_source;
    const qlDevelopInfo& m_info;
    qllStream* m_plane;
    const qllStream* m_progress;
    qlVkfSampleForm m_form;
    bool m_sourceOpened = false;
    bool m_planeOpened = false;

    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint8_t* m_lowBits = nullptr;
    uint8_t* m_chunk = nullptr;
    uint32_t m_chunkBytes = 0;
    uint32_t m_start = 0;  // the first coded byte's offset in the first chunk
    bool m_sourceDry = false;
    // With a bounded record: the bytes of it not yet read into the chunk.
    uint64_t m_unread = UINT64_MAX;
    uint16_t* m_out = nullptr;
    uint32_t m_outCount = 0;
    qlVkfBlockReader m_reader;
    int32_t m_values[64] = {};
    qlVkfHuffman m_first;
    qlVkfHuffman m_second;
    uint16_t m_progressStep = 100;
    // With the coded bytes read ahead: the failure reading past them, handed to the reader there.
    int32_t m_heldEndStatus = 0;
    bool m_written = false;  // a slab has reached the plane or been reported
};

void readSource(qllStream* s, void* buffer, uint32_t* length, qllStatus* status)
{
    *status = 0;
    s->read(s->context, buffer, length, status);
}

int32_t qlVkfDecoder::Decode()
{
    if (const int32_t s = Prepare())
        return s;
    // Several workers decode parts of the data at once; one decodes it as it is read.
    if (const int32_t workers = qlDevelopWorkers(); workers > 1)
        return DecodeInSegments(workers);
    m_reader.Begin(m_chunk + m_start, m_chunk + m_chunkBytes, this, &m_first, &m_second);
    if (const int32_t s = DecodeBlocks())
        return s;
    return FlushSlab(m_outCount, false);
}

int32_t qlVkfDecoder::Prepare()
{
    qllStream* src = m_source;
    if (!src || !src->open || !src->read || !src->seek || !src->close)
        return QL_RAW_MISSING;
    qllStatus status = 0;
    src->open(src->context, QLL_OPEN_READ, &status);
    if (status)
        return status;
    m_sourceOpened = true;
    qllStream* plane = m_plane;
    if (!plane || !plane->open || !plane->write || !plane->seek || !plane->close)
        return QL_RAW_MISSING;
    plane->open(plane->context, QLL_OPEN_WRITE, &status);
    if (status)
        return QL_RAW_PLANE_REFUSED;
    m_planeOpened = true;

    m_width = m_info.sensor.width;
    m_height = m_info.sensor.height;
    const uint32_t lowBytes = m_form.lowBitArea ? m_width * m_height / 4 : 0;
    // Every fourth sample closes a group that the line bookkeeping relies on, and the blocks of
    // 64 samples must fill the frame: a record that says otherwise cannot be this data's.
    if (m_width == 0 || m_height == 0 || m_width % 4 != 0 || (m_width * m_height) % 64 != 0 ||
        lowBytes > uint32_t(INT32_MAX) - QL_VKF_HEADER_BYTES)
        return QL_RAW_CORRUPT;
    if (lowBytes) {
        m_lowBits = static_cast<uint8_t*>(qlAllocMem(lowBytes));
        if (!m_lowBits)
            return QL_RAW_NO_MEMORY;
        src->seek(src->context, QLL_SEEK_START, QL_VKF_HEADER_BYTES, &status);
        if (status)
            return status;
        uint32_t got = lowBytes;
        readSource(src, m_lowBits, &got, &status);
        if (status)
            return status;
        if (got != lowBytes)
            return QL_RAW_CORRUPT;
    }

    if (m_form.boundedByRecord) {
        uint32_t record = 0;
        if (const int32_t s = qlVkfSensorRecordBytes(src, &record))
            return s;
        if (record < lowBytes)
            return QL_RAW_CORRUPT;
        m_unread = record - lowBytes;
    }

    m_chunk = static_cast<uint8_t*>(qlAllocMem(QL_VKF_CHUNK_BYTES));
    if (!m_chunk)
        return QL_RAW_NO_MEMORY;
    src->seek(src->context, QLL_SEEK_START, int32_t(QL_VKF_HEADER_BYTES + lowBytes), &status);
    if (status)
        return status;
    uint32_t got = uint32_t(std::min<uint64_t>(QL_VKF_CHUNK_BYTES, m_unread));
    readSource(src, m_chunk, &got, &status);
    if (status)
        return status;
    if (m_unread != UINT64_MAX)
        m_unread -= std::min<uint64_t>(got, m_unread);
    // The first chunk must at least reach the first coded byte; a short one is the end of the
    // file, which holds the data of a small sensor whole.
    const uint64_t start = uint64_t(m_info.decoder[1]) + m_info.decoder[2];
    if (start >= got)
        return QL_RAW_CORRUPT;

    const qlVkfTableSet& set = qlVkfTableSetFor(m_info.decoder[0]);
    if (!m_first.Build(set.first) || !m_second.Build(set.second))
        return QL_RAW_CORRUPT;

    m_out = static_cast<uint16_t*>(qlAllocBlock(QL_VKF_SLAB_BYTES));
    if (!m_out)
        return QL_RAW_NO_MEMORY;

    m_start = uint32_t(start);
    m_chunkBytes = got;
    return 0;
}

int32_t qlVkfDecoder::DecodeBlocks()
{
    const uint32_t blocks = m_width * m_height / 64;
    // Sums wrap instead of overflowing: only the low 14 bits of a sample are stored, and those
    // are the same as with unbounded sums, whatever damaged data makes of the predictors.
    uint32_t dcCarry = 0;
    qlVkfLineSums sums(m_width, 0);
    const uint8_t* low = m_lowBits;
    for (uint32_t b = 0; b < blocks; ++b) {
        if (const int32_t s = m_reader.DecodeBlock(m_values))
            return s;
        dcCarry += uint32_t(m_values[0]);
        m_values[0] = int32_t(dcCarry);
        bool fits = true;
        for (int g = 0; g < 64; g += 4) {
            fits &= sums.Group(uint16_t(m_values[g]), uint16_t(m_values[g + 1]), uint16_t(m_values[g + 2]),
                               uint16_t(m_values[g + 3]), low ? low++ : nullptr, m_out + m_outCount);
            m_outCount += 4;
        }
        // A block whose samples leave the cameras' range is damaged: it is not written.
        if (!fits)
            return QL_RAW_CORRUPT;
        if (m_outCount == kSlabSamples) {
            if (const int32_t s = FlushSlab(kSlabSamples, true))
                return s;
        }
    }
    return 0;
}

int32_t qlVkfDecoder::FlushSlab(uint32_t samples, bool report)
{
    m_outCount = 0;
    return WriteSlab(m_out, samples, report);
}

int32_t qlVkfDecoder::WriteSlab(const uint16_t* samples, uint32_t count, bool report)
{
    m_written = true;
    qllStatus status = 0;
    uint32_t length = count * 2;
    if (length) {
        m_plane->write(m_plane->context, samples, &length, &status);
        if (status)
            return status;
        if (length != count * 2)
            return QL_RAW_CANNOT_GROW;
    }
    if (report && m_progress && m_progress->progress && m_progress->progressMode == QLL_PROGRESS_EVERY_STEP) {
        m_progress->progress(m_progress->context, uint16_t(m_progressStep / 20), &status);
        ++m_progressStep;
        if (status)
            return status;
    }
    return 0;
}

int32_t qlVkfDecoder::More(const uint8_t** next, const uint8_t** end)
{
    if (m_heldEndStatus)
        return m_heldEndStatus;
    if (m_sourceDry || m_unread == 0)
        return 0;
    uint32_t got = uint32_t(std::min<uint64_t>(QL_VKF_CHUNK_BYTES, m_unread));
    qllStatus status = 0;
    readSource(m_source, m_chunk, &got, &status);
    if (status)
        return status;
    if (got == 0) {
        m_sourceDry = true;
        return 0;
    }
    if (m_unread != UINT64_MAX)
        m_unread -= std::min<uint64_t>(got, m_unread);
    *next = m_chunk;
    *end = m_chunk + got;
    return 0;
}

// The coded bytes from the first chunk on, read chunk by chunk as the one-reader decode reads
// them, until the source runs dry or fails (endStatus: its status) or the blocks could not
// reach further.
void qlVkfDecoder::ReadAllCoded(std::vector<uint8_t>* data, int32_t* endStatus)
{
    const uint64_t most = mostCodedBytes(m_width * m_height / 64) + m_start;
    // Room for what the blocks can take, up to a size any frame of a camera's stays below: only
    // the pages the bytes fill are touched, and an absurd frame's data grows as it is read.
    constexpr uint64_t kRoomBytes = uint64_t(256) << 20;
    data->reserve(size_t(std::min({most, kRoomBytes, m_unread == UINT64_MAX ? most : m_chunkBytes + m_unread})));
    qlAdviseHugePages(data->data(), data->capacity());
    data->assign(m_chunk, m_chunk + m_chunkBytes);
    *endStatus = 0;
    while (!m_sourceDry && m_unread != 0 && data->size() < most) {
        const size_t had = data->size();
        uint32_t got = uint32_t(std::min<uint64_t>(QL_VKF_CHUNK_BYTES, m_unread));
        data->resize(had + got);
        qllStatus status = 0;
        readSource(m_source, data->data() + had, &got, &status);
        data->resize(had + (status ? 0 : got));
        if (status) {
            *endStatus = status;
            break;
        }
        if (got == 0)
            m_sourceDry = true;
        if (m_unread != UINT64_MAX)
            m_unread -= std::min<uint64_t>(got, m_unread);
    }
}

// The blocks' values decoded by segments at once, then summed by lines at once, and the plane
// written (or filled in place) and reported slab by slab as the one-reader decode does, up to
// the same failure.
int32_t qlVkfDecoder::DecodeInSegments(int32_t segments)
{
    const uint32_t blocks = m_width * m_height / 64;
    std::vector<uint8_t> data;
    int32_t endStatus = 0;
    try {
        ReadAllCoded(&data, &endStatus);
    } catch (const std::bad_alloc&) {
        return QL_RAW_NO_MEMORY;
    }
    {
        qlVkfSegmentedValues values(data.data(), data.size(), m_start, endStatus, m_first, m_second, blocks);
        const int32_t s = WriteSegmentedValues(values, segments);
        if (s != QL_RAW_NO_MEMORY || m_written)
            return s;
    }
    // Without the memory for every block's values at once, one reader decodes the bytes read,
    // then what is left of the source, as it would have from the start.
    m_heldEndStatus = endStatus;
    m_reader.Begin(data.data() + m_start, data.data() + data.size(), this, &m_first, &m_second);
    if (const int32_t s = DecodeBlocks())
        return s;
    return FlushSlab(m_outCount, false);
}

// The segments' values summed and written (or filled in place) and reported slab by slab as the
// one-reader decode does, up to the same failure. QL_RAW_NO_MEMORY with nothing written when the
// values or their sums could not be had.
int32_t qlVkfDecoder::WriteSegmentedValues(qlVkfSegmentedValues& values, int32_t segments)
{
    if (const int32_t s = values.Decode(segments))
        return s;
    uint32_t decoded = values.Decoded();
    const std::vector<qlVkfValueRun>& runs = values.Runs();
    uint64_t samples = uint64_t(decoded) * 64;
    int32_t status = values.Status();
    // A memory plane with room for every sample takes them straight from the sums, on every
    // worker, and then the length the slabs would have given it.
    auto* direct = static_cast<uint16_t*>(qlGetMemStreamBuffer(m_plane));
    if (!direct || samples == 0 || qlGetMemStreamLength(m_plane) != 0 || qlGetMemStreamCapacity(m_plane) < samples * 2)
        direct = nullptr;
    try {
        // A sum out of the cameras' range fails the decode at its block, as the one-reader
        // decode fails there.
        if (const uint64_t bad = qlVkfApplySums(runs, decoded, m_width, m_lowBits, direct); bad < samples) {
            decoded = uint32_t(bad / 64);
            samples = uint64_t(decoded) * 64;
            status = QL_RAW_CORRUPT;
        }
    } catch (const std::bad_alloc&) {
        return QL_RAW_NO_MEMORY;
    }
    const uint64_t fullSlabs = samples / kSlabSamples;
    if (direct)
        return ReportDirectSlabs(fullSlabs, status ? fullSlabs * kSlabSamples : samples, status);

    for (uint64_t slab = 0; slab < fullSlabs; ++slab) {
        const uint64_t first = slab * kSlabSamples;
        const uint16_t* from = nullptr;
        qlVkfVisitSamples(runs, first, first + kSlabSamples, [&](uint64_t at, uint16_t* v, uint32_t count) {
            if (count == kSlabSamples)
                from = v;
            else
                std::memcpy(m_out + (at - first), v, size_t(count) * 2);
        });
        if (const int32_t s = WriteSlab(from ? from : m_out, kSlabSamples, true))
            return s;
    }
    if (status)
        return status;
    const uint64_t first = fullSlabs * kSlabSamples;
    qlVkfVisitSamples(runs, first, samples, [&](uint64_t at, uint16_t* v, uint32_t count) {
        std::memcpy(m_out + (at - first), v, size_t(count) * 2);
    });
    return WriteSlab(m_out, uint32_t(samples - first), false);
}

// The samples stand in the plane's memory: the slabs are reported as if written one by one, and
// the plane ends where they would have left it (written samples in all, or fewer when a report
// stops the decode); then status.
int32_t qlVkfDecoder::ReportDirectSlabs(uint64_t slabs, uint64_t written, int32_t status)
{
    auto end = [&](uint64_t samples) {
        if (samples == 0)
            return;
        qlSetMemStreamLength(m_plane, uint32_t(samples * 2));
        qllStatus ignored = 0;
        m_plane->seek(m_plane->context, QLL_SEEK_START, int32_t(samples * 2), &ignored);
    };
    for (uint64_t slab = 0; slab < slabs; ++slab) {
        if (const int32_t s = WriteSlab(nullptr, 0, true)) {
            end((slab + 1) * kSlabSamples);
            return s;
        }
    }
    end(written);
    return status;
}

void qlVkfDecoder::EndDecode()
{
    qlFreeMem(m_lowBits);
    qlFreeMem(m_chunk);
    qlFreeMem(m_out);
    m_lowBits = m_chunk = nullptr;
    m_out = nullptr;
    qllStatus ignored = 0;
    if (m_sourceOpened)
        m_source->close(m_source->context, &ignored);
    if (m_planeOpened)
        m_plane->close(m_plane->context, &ignored);
    m_sourceOpened = m_planeOpened = false;
}

}  // namespace

int32_t qlVkfDecode(qllStream* source, const qlDevelopInfo& info, qllStream* plane, const qllStream* progress)
{
    return qlVkfDecodeForm(source, info, plane, progress, qlVkfSampleForm{});
}

int32_t qlVkfDecodeForm(qllStream* source, const qlDevelopInfo& info, qllStream* plane, const qllStream* progress,
                        const qlVkfSampleForm& form)
{
    qlVkfDecoder decoder(source, info, plane, progress, form);
    return decoder.Decode();
}
