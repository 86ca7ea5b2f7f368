/*
 * Turns values gathered from a photograph into runtime property records and writes them to a
 * client stream. Each record is an id, a data length and the data, and goes out through
 * qlWriteRuntimeProperty, which treats empty data as nothing to write. qlWriteRequestedProperty
 * picks one value from a read entry or a heap request, while qlWriteMakerNoteProperties walks a
 * whole set of maker-note values. The latter's records share one RecordRun, so the first write
 * error silences the rest and becomes the return value.
 */
#include "runtime/RuntimeWriters.h"

#include <cstring>
#include <vector>

#include "bundle/BundleExport.h"
#include "memory/qlHandleMemory.h"
#include "runtime/CameraModels.h"
#include "stream/ClientStream.h"
#include "stream/Status.h"

int32_t qlWriteRuntimeProperty(qllStream* stream, uint16_t id, uint32_t n, const void* data)
{
    if (n == 0 || !data)
        return 0;
    // Beyond this, n plus the header would wrap in 32 bits and the copy below would overrun a tiny
    // block.
    if (n > 0xFFFFFFFFu - QL_PROPERTY_HEADER_SIZE)
        return qlstatus::kExportBadArgument;
    auto* record = static_cast<uint8_t*>(qlAllocMem(n + QL_PROPERTY_HEADER_SIZE));
    if (!record)
        return qlstatus::kExportNoMemory;
    std::memcpy(record, &id, 2);
    // The length starts at byte 2, so memcpy avoids a misaligned store. It counts the data without
    // the header, in the machine's own byte order.
    std::memcpy(record + 2, &n, 4);
    std::memcpy(record + QL_PROPERTY_HEADER_SIZE, data, n);
    uint32_t err = 0;
    QllStream_WriteFull(stream, record, n + QL_PROPERTY_HEADER_SIZE, 0x04000000, &err);
    qlFreeMem(record);
    return static_cast<int32_t>(err);
}

int32_t qlWriteRequestedProperty(qllStream* stream, uint16_t id, const qlHeapRequest* heapRequest,
                                 const qlExifPropRequest* readEntry, int indirect)
{
    const void* slot = nullptr;
    uint32_t length = 0;
    // The read entry wins when both sources hold a value; one with zero capacity gives the heap
    // request its turn.
    if (readEntry && readEntry->found && readEntry->capacity) {
        slot = readEntry->data;
        length = readEntry->capacity;
    } else if (heapRequest && heapRequest->found && heapRequest->size) {
        slot = heapRequest->destination;
        length = heapRequest->size;
    } else {
        return 0;
    }
    // With indirect set, the slot holds a pointer to the data, and the length describes what it
    // points to.
    const void* data = indirect && slot ? *static_cast<void* const*>(slot) : slot;
    if (!data)
        return 0;
    return qlWriteRuntimeProperty(stream, id, length, data);
}

PANOQUILT_EXPORT int32_t QLParseGetRttIDLatest(int16_t* id)
{
    if (!id)
        return qlstatus::kExportBadArgument;
    *id = static_cast<int16_t>(qlrtt::kLatest);
    return 0;
}

namespace {

// Collects records in order and stops at the first failing write.
class RecordRun {
public:
    explicit RecordRun(qllStream* stream) : stream_(stream) {}

    void put(uint16_t id, const void* data, uint32_t n)
    {
        // After an error this does nothing, so callers can go on without checking and status()
        // keeps the first failure.
        if (status_ == 0)
            status_ = qlWriteRuntimeProperty(stream_, id, n, data);
    }
    void putShorts(uint16_t id, std::initializer_list<uint16_t> values)
    {
        std::vector<uint16_t> v(values);
        put(id, v.data(), static_cast<uint32_t>(2 * v.size()));
    }
    void putFloat(uint16_t id, float value) { put(id, &value, 4); }
    int32_t status() const { return status_; }

private:
    qllStream* stream_;
    int32_t status_ = 0;
};

// A sub-array of tag 1 that holds only its placeholder values is left out.
struct Placeholder {
    uint32_t element;
    uint16_t value;
};

bool onlyPlaceholders(const uint8_t* array, uint32_t L, const Placeholder* rules, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const uint32_t e = rules[i].element;
        // A rule whose element does not lie wholly within L bytes is skipped: element 8 ends at
        // byte 18 and so needs L of 18.
        if (2 * (e + 1) > L)
            continue;
        uint16_t v;
        std::memcpy(&v, array + 2 * e, 2);
        if (v != rules[i].value)
            return false;
    }
    return true;
}

// Element 0 = L, then L - 2 bytes of tag 1 from `firstElement` on; L = length - skip, capped.
uint32_t buildSubArray(const qlShortArray& tag1, uint32_t skip, uint32_t cap, uint32_t firstElement, uint8_t* out)
{
    const uint32_t length = tag1.length();
    if (length <= skip)
        return 0;
    // Both callers pass skip as 2 * firstElement - 2, so the copy ends at byte skip + L, never
    // past tag 1. With skip 62 and a length of 68, L is 6 and elements 32 and 33 follow the length
    // word.
    uint32_t L = length - skip;
    if (L > cap)
        L = cap;
    if (L <= 2)
        return 0;
    const auto l16 = static_cast<uint16_t>(L);
    std::memcpy(out, &l16, 2);
    std::memcpy(out + 2, tag1.from(firstElement), L - 2);
    return L;
}

void writeFirstSubArray(RecordRun& run, const qlMakerNoteValues& v)
{
    uint8_t array[18] = {};
    const uint32_t L = buildSubArray(v.tag1, 18, 18, 10, array);
    if (L == 0 || L == 3)
        return;
    // Element 3 takes its placeholder value before the check below, so for these cameras it cannot
    // keep the record alive by itself.
    if (v.secondLine && L > 7) {
        const uint16_t minusOne = 0xFFFF;
        std::memcpy(array + 6, &minusOne, 2);
    }
    static constexpr Placeholder kRules[] = {{1, 0xFFFF}, {2, 0xFFFF}, {3, 0xFFFF}, {8, 0xFFFF},
                                             {4, 0x7FFF}, {5, 0x7FFF}, {6, 0x7FFF}, {7, 0x7FFF}};
    if (onlyPlaceholders(array, L, kRules, std::size(kRules)))
        return;
    // This record is 18 bytes whatever L is, with zeros after the copied part; the second
    // sub-array is written with L bytes.
    run.put(10, array, sizeof array);
}

void writeSecondSubArray(RecordRun& run, const qlMakerNoteValues& v)
{
    uint8_t array[14] = {};
    const uint32_t L = buildSubArray(v.tag1, 62, 14, 32, array);
    if (L == 0 || L == 3)
        return;
    static constexpr Placeholder kRules[] = {{1, 0xFFFF}, {2, 0xFFFF}, {3, 0xFFFF}, {4, 0}, {5, 0}, {6, 0}};
    if (onlyPlaceholders(array, L, kRules, std::size(kRules)))
        return;
    run.put(24, array, L);
}

void writeTag4Records(RecordRun& run, const qlShortArray& t4)
{
    // atLeast counts bytes while at counts 16-bit elements: element 8 ends at byte 18.
    if (t4.atLeast(18))
        run.putShorts(6, {t4.at(7), t4.at(8)});
    if (t4.atLeast(30))
        run.putShorts(16, {t4.at(14)});
    if (t4.atLeast(32))
        run.putFloat(23, t4.signedAt(15) / 32.0f);
    // The short and the float are packed into 6 bytes by hand, since a struct would normally be
    // padded to 8.
    if (t4.atLeast(36) && t4.at(16) != 0) {
        uint8_t data[6];
        const uint16_t first = t4.at(16);
        const float second = t4.signedAt(17) / 32.0f;
        std::memcpy(data, &first, 2);
        std::memcpy(data + 2, &second, 4);
        run.put(22, data, sizeof data);
    }
    if (t4.atLeast(50) && t4.at(24) != 0)
        run.putShorts(17, {t4.at(24)});
    if (t4.atLeast(42))
        run.putShorts(358, {t4.at(19), t4.at(20)});
    if (t4.atLeast(46))
        run.putShorts(359, {t4.at(21), t4.at(22)});
}

void writeTag1Records(RecordRun& run, const qlMakerNoteValues& v)
{
    const qlShortArray& t1 = v.tag1;
    if (t1.atLeast(16) && v.secondLine && t1.at(7) != 4)
        run.putShorts(18, {t1.at(7)});
    writeFirstSubArray(run, v);
    if (t1.atLeast(42) && t1.signedAt(20) != -1)
        run.putShorts(19, {t1.at(20)});
    // When one of elements 23 and 24 is zero the other stands in for it: 0 and 50 give 50 and 50.
    if (t1.atLeast(52) && t1.at(25) != 0 && (t1.at(23) != 0 || t1.at(24) != 0)) {
        const uint16_t a = t1.at(23) != 0 ? t1.at(23) : t1.at(24);
        const uint16_t b = t1.at(24) != 0 ? t1.at(24) : t1.at(23);
        run.putShorts(20, {a, b, t1.at(25)});
    }
    const qlShortArray& t4 = v.tag4;
    // A zero in element 29 is left out only when tag 4 has a non-zero element 13; a non-zero value
    // is written whatever tag 4 holds.
    if (t1.atLeast(60) && (!t4.present() || !t4.atLeast(28) || t4.at(13) == 0 || t1.at(29) != 0))
        run.putShorts(21, {t1.at(29)});
    writeSecondSubArray(run, v);
    if (t1.atLeast(38) && t1.at(18) != 2)
        run.putShorts(25, {t1.at(18)});
    if (t1.atLeast(56))
        run.putShorts(26, {t1.at(26), t1.at(27)});
    if (t1.atLeast(82))
        run.putShorts(43, {t1.at(40)});
    if (t1.atLeast(86))
        run.putShorts(44, {t1.at(42)});
}

}  // namespace

// Without openClose the stream has to be open already. Not every value starts a run: tag1, value9,
// value12, value14, value15 or tag15Data alone produce no record.
int32_t qlWriteMakerNoteProperties(qllStream* stream, bool openClose, const qlMakerNoteValues& v)
{
    if (!stream || !stream->write)
        return 0;
    // A camera without a maker note still records its focal plane in the standard tags; that
    // alone is worth a record, or its photographs lose their focal length.
    if (!v.pairA && !v.stitchData && !v.tag2Data && !v.focalPlane && !v.tag4.present() && !v.orientation)
        return 0;
    if (openClose) {
        uint32_t err = 0;
        QllStream_Open(stream, 3, &err);
        if (err)
            return static_cast<int32_t>(err);
    }
    RecordRun run(stream);
    if (v.pairA && v.pairA[0] != -1)
        run.put(2, v.pairA, 4);
    if (v.stitchData)
        run.put(3, v.stitchData, 12);
    if (v.tag2Data)
        run.put(4, v.tag2Data, 8);
    if (v.focalPlane)
        run.put(8, v.focalPlane, sizeof(qlFocalPlaneInfo));
    writeTag4Records(run, v.tag4);
    if (v.orientation)
        run.put(7, v.orientation, sizeof(qlOrientationInfo));
    if (v.value9 && *v.value9 != -1)
        run.put(9, v.value9, 2);
    if (v.value15 && qlIsModelInGroup(v.modelName, 15))
        run.put(15, v.value15, 2);
    writeTag1Records(run, v);
    if (v.tag15Data && qlIsModelInGroup(v.modelName, 13))
        run.put(13, v.tag15Data, 32);
    if (v.value14 && qlIsModelInGroup(v.modelName, 14))
        run.put(14, v.value14, 4);
    if (v.value12)
        run.put(12, v.value12, 2);
    // Reached after a failed record too, because RecordRun does not return early. The result
    // reports the writes, not the close.
    if (openClose) {
        uint32_t ignored = 0;
        QllStream_Close(stream, &ignored);
    }
    return run.status();
}
