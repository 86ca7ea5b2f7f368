/*
 * Gathers property records into lists of pointers, merges a caller's values into them and filters
 * them for output. SplitStreams lists the records where they lie in the stream buffers,
 * MergeGivenRecord overwrites those bytes or fields of the parse records, BuildFinalList passes
 * the kept pointers to a second list, and Terminated gives the array form. Only AppendCopy makes
 * bytes that a list owns; other records must outlive the lists that point to them. Splitting comes
 * before merging, since a merge can shorten a record and the run can then no longer be walked by
 * its lengths.
 */
#include "ihlRecordList.h"

#include <algorithm>
#include <cstring>

#include "ihlImageHandling.h"
#include "ihlPropertyRecord.h"
#include "ihlStreams.h"

namespace ihl {

namespace {

constexpr int32_t kListFull = IHL_ERR_MALFORMED;
constexpr uint16_t kSamplingId = 9;
constexpr uint16_t kProfileId = 262;

// Whether MergeGivenRecord may overwrite a listed record of this id. Ids outside 0x8001 to 0x8033
// pass, and inside that range only the ones named here: 262 passes, while 0x8028 does not and its
// record is ignored.
bool isInPlaceId(uint16_t id)
{
    switch (id) {
    case 0x800C:
    case 0x800D:
    case 0x8012:
    case 0x8013:
    case 0x8026:
        return true;
    default:
        return (id >= 0x8029 && id <= 0x802F) || id < 0x8001 || id > 0x8033;
    }
}

// Records split from a stream follow each other without padding, so a record's header may lie at
// any address: it is read and written byte-wise.
uint16_t IdOf(const qlRuntimeTypeProperty* record)
{
    return LoadValue<uint16_t>(reinterpret_cast<const uint8_t*>(record));
}

uint32_t LengthOf(const qlRuntimeTypeProperty* record)
{
    return LoadValue<uint32_t>(reinterpret_cast<const uint8_t*>(record) + 2);
}

uint8_t* DataOf(qlRuntimeTypeProperty* record)
{
    return reinterpret_cast<uint8_t*>(record) + QL_PROPERTY_HEADER_SIZE;
}

const uint8_t* DataOf(const qlRuntimeTypeProperty* record)
{
    return reinterpret_cast<const uint8_t*>(record) + QL_PROPERTY_HEADER_SIZE;
}

void SetLength(qlRuntimeTypeProperty* record, uint32_t length)
{
    StoreValue(reinterpret_cast<uint8_t*>(record) + 2, length);
}

// A record too short for the value reads as 0: with 2 bytes of data, offset 0 is read and offset 2
// gives 0.
uint16_t u16At(const qlRuntimeTypeProperty* record, uint32_t offset)
{
    return LengthOf(record) >= offset + 2 ? LoadValue<uint16_t>(DataOf(record) + offset) : 0;
}

}  // namespace

int32_t RecordList::Append(qlRuntimeTypeProperty* record)
{
    if (m_records.size() >= m_capacity)
        return kListFull;
    m_records.push_back(record);
    return 0;
}

int32_t RecordList::AppendCopy(uint16_t id, const void* data, uint32_t length)
{
    std::vector<uint8_t> bytes(QL_PROPERTY_HEADER_SIZE + size_t{length});
    StoreValue(bytes.data(), id);
    StoreValue(bytes.data() + 2, length);
    if (length != 0)
        std::memcpy(bytes.data() + QL_PROPERTY_HEADER_SIZE, data, length);
    // Moving the vector keeps its heap buffer, and later additions to the deque do not move it
    // either, so the pointer stays good for the life of the list.
    m_owned.push_back(std::move(bytes));
    return Append(reinterpret_cast<qlRuntimeTypeProperty*>(m_owned.back().data()));
}

qlRuntimeTypeProperty* RecordList::First(uint16_t id) const
{
    for (qlRuntimeTypeProperty* record : m_records) {
        if (IdOf(record) == id)
            return record;
    }
    return nullptr;
}

qlRuntimeTypeProperty* RecordList::Last(uint16_t id) const
{
    for (auto it = m_records.rbegin(); it != m_records.rend(); ++it) {
        if (IdOf(*it) == id)
            return *it;
    }
    return nullptr;
}

qlRuntimeTypeProperty** RecordList::Terminated()
{
    // The null goes into a separate copy, so Records, First and Last do not meet it.
    m_terminated = m_records;
    m_terminated.push_back(nullptr);
    return m_terminated.data();
}

int32_t SplitStreams(qllStream* const* streams, int count, RecordList& list)
{
    for (int i = 0; i < count; ++i) {
        qllStream* stream = streams[i];
        if (stream == nullptr)
            continue;
        if (!ihl_IsBufferStream(stream))
            return IHL_STRM_IS_FILE_STREAM;
        auto* data = static_cast<uint8_t*>(ihl_GetBufferData(stream));
        const uint64_t length = ihl_GetBufferLength(stream);
        uint64_t position = 0;
        // An id of 0 or a record that claims more than is left ends this stream, not the whole
        // split. The sizes are 64-bit, so a length near 4 GB cannot wrap and pass the test.
        while (data != nullptr && position + QL_PROPERTY_HEADER_SIZE <= length) {
            uint8_t* record = data + position;
            const uint16_t id = LoadValue<uint16_t>(record);
            const uint64_t size = uint64_t{QL_PROPERTY_HEADER_SIZE} + LoadValue<uint32_t>(record + 2);
            if (id == 0 || position + size > length)
                break;
            if (int32_t status = list.Append(reinterpret_cast<qlRuntimeTypeProperty*>(record)); status != 0)
                return status;
            position += size;
        }
    }
    return 0;
}

int32_t MergeGivenRecord(qlRuntimeTypeProperty* record, ParseRecords& records, RecordList& list,
                         ThumbnailSize& thumbnail)
{
    qlBaseFullViewProperties& fullView = records.fullView;
    switch (IdOf(record)) {
    case IHL_PROP_IMAGE_SIZE: {
        // A record under 8 bytes gives a size of 0 by 0 instead of leaving the old one.
        const uint32_t width = LengthOf(record) >= 8 ? LoadValue<uint32_t>(DataOf(record)) : 0;
        const uint32_t height = LengthOf(record) >= 8 ? LoadValue<uint32_t>(DataOf(record) + 4) : 0;
        fullView.view.width = fullView.storedWidth = static_cast<uint16_t>(width);
        fullView.view.height = fullView.storedHeight = static_cast<uint16_t>(height);
        return 0;
    }
    case IHL_PROP_THUMBNAIL_SIZE: {
        const uint32_t width = LengthOf(record) >= 8 ? LoadValue<uint32_t>(DataOf(record)) : 0;
        const uint32_t height = LengthOf(record) >= 8 ? LoadValue<uint32_t>(DataOf(record) + 4) : 0;
        records.view.width = static_cast<uint16_t>(width);
        records.view.height = static_cast<uint16_t>(height);
        thumbnail.width = static_cast<int32_t>(width);
        thumbnail.height = static_cast<int32_t>(height);
        return list.Append(record);
    }
    case 0x8010:
        fullView.storedXResolution = fullView.view.xResolution = u16At(record, 0);
        fullView.storedYResolution = fullView.view.yResolution = u16At(record, 2);
        return 0;
    case 0x8011:
        records.view.xResolution = u16At(record, 0);
        records.view.yResolution = u16At(record, 2);
        return 0;
    case 0x8014:
        // Unlike the resolutions above, a short record leaves the field as it was.
        if (LengthOf(record) >= 4)
            std::memcpy(&fullView.fileBitsPerPixel, DataOf(record), 4);
        return 0;
    default:
        break;
    }
    if (!isInPlaceId(IdOf(record)))
        return 0;
    qlRuntimeTypeProperty* found = list.First(IdOf(record));
    if (found == nullptr)
        return IHL_ERR_NOT_FOUND;
    const uint32_t have = LengthOf(found), given = LengthOf(record);
    // The listed record cannot grow, as another may follow directly behind it. With 8 bytes listed
    // and 4 given, 4 are copied and the length becomes 4; with 4 listed and 8 given, the last 4
    // are dropped.
    const uint32_t count = have < given ? have : given;
    std::memmove(DataOf(found), DataOf(record), count);
    SetLength(found, count);
    return 0;
}

void BuildFinalList(const RecordList& from, const uint16_t* leaveOut, size_t leaveOutLimit, bool dropSampling,
                    bool profileMayGo, RecordList& to)
{
    for (qlRuntimeTypeProperty* record : from.Records()) {
        if (dropSampling && IdOf(record) == kSamplingId)
            continue;
        bool left = false;
        // The limit bounds the scan even if the id list has no closing 0. With ids 262, 0 and
        // profileMayGo false, record 262 is kept.
        for (size_t i = 0; leaveOut != nullptr && i < leaveOutLimit && leaveOut[i] != 0; ++i) {
            if (leaveOut[i] == IdOf(record) && (profileMayGo || IdOf(record) != kProfileId)) {
                left = true;
                break;
            }
        }
        if (!left)
            to.Append(record);
    }
}

uint16_t SamplingOf(const RecordList& list)
{
    const qlRuntimeTypeProperty* sampling = list.Last(kSamplingId);
    // A record 9 with under 2 bytes of data counts as missing.
    return sampling != nullptr && LengthOf(sampling) >= 2 ? LoadValue<uint16_t>(DataOf(sampling)) : 2;
}

std::vector<qlRuntimeTypeProperty*> RunRecords(const uint8_t* run)
{
    std::vector<qlRuntimeTypeProperty*> records;
    if (run == nullptr)
        return records;
    const uint8_t* at = run;
    // The run has no length of its own: only the closing id 0 stops the walk, so the caller must
    // provide it. The pointers lead into the run, which must outlive them.
    while (LoadValue<uint16_t>(at) != 0) {
        records.push_back(reinterpret_cast<qlRuntimeTypeProperty*>(const_cast<uint8_t*>(at)));
        at += QL_PROPERTY_HEADER_SIZE + LoadValue<uint32_t>(at + 2);
    }
    return records;
}

}  // namespace ihl
