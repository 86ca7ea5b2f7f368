// The null-terminated record lists that the develop and parse libraries take for a conversion:
// the records of a parse's property streams, with the caller's records merged in.
#pragma once

#include <stdint.h>

#include <deque>
#include <vector>

#include "ihlParse.h"
#include "qlPropertyRecords.h"

namespace ihl {

class RecordList {
public:
    explicit RecordList(size_t capacity) : m_capacity(capacity) {}

    // 2 when the list is full.
    int32_t Append(qlRuntimeTypeProperty* record);
    // A copy of the record that the list keeps.
    int32_t AppendCopy(uint16_t id, const void* data, uint32_t length);
    qlRuntimeTypeProperty* First(uint16_t id) const;
    qlRuntimeTypeProperty* Last(uint16_t id) const;
    const std::vector<qlRuntimeTypeProperty*>& Records() const { return m_records; }
    // The list with its terminating null, valid until the list changes.
    qlRuntimeTypeProperty** Terminated();

private:
    size_t m_capacity;
    std::vector<qlRuntimeTypeProperty*> m_records;
    std::vector<qlRuntimeTypeProperty*> m_terminated;
    std::deque<std::vector<uint8_t>> m_owned;
};

// Appends every whole record of the buffer streams' runs, in stream order; 171 for a file
// stream, 2 when the list overflows.
int32_t SplitStreams(qllStream* const* streams, int count, RecordList& list);

// The thumbnail size a conversion passes on.
struct ThumbnailSize {
    int32_t width = 0;
    int32_t height = 0;
};

// Merges one given record into the parse records or the list; 80 when the record belongs in the
// list and the list holds none of its id (the caller appends it).
int32_t MergeGivenRecord(qlRuntimeTypeProperty* record, ParseRecords& records, RecordList& list,
                         ThumbnailSize& thumbnail);

// The list without the left-out ids (the id list ends at 0; record 262 stays unless
// `profileMayGo`), and without records 9 for TIFF output.
void BuildFinalList(const RecordList& from, const uint16_t* leaveOut, size_t leaveOutLimit, bool dropSampling,
                    bool profileMayGo, RecordList& to);

// The sampling code of the last record 9, 2 without one.
uint16_t SamplingOf(const RecordList& list);

// A packed run of records ended by id 0, walked record by record.
std::vector<qlRuntimeTypeProperty*> RunRecords(const uint8_t* run);

}  // namespace ihl
