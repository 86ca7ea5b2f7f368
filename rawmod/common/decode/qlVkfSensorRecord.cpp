/*
 * Finds the sensor-data record's length from the file's two ends. The leading two bytes fix the
 * byte order, the last four give the directory's offset counted from the end of the header, and
 * the entries are then read in turn until one matches. The output is written only on a match, so a
 * failure leaves the caller's value as it was.
 */
#include "decode/qlVkfSensorRecord.h"

#include "decode/qlVkfDecoder.h"
#include "qlRawModStatus.h"

namespace {

constexpr uint16_t kSensorDataTag = 0x2005;
constexpr uint16_t kTagBits = 0x3FFF;       // the rest of a directory tag says how it is stored
constexpr uint16_t kMostEntries = 0x1000;   // no camera heap has nearly as many
constexpr uint32_t kEntryBytes = 10;

int32_t readAt(qllStream* s, uint16_t origin, int32_t offset, uint8_t* out, uint32_t length)
{
    qllStatus status = 0;
    s->seek(s->context, origin, offset, &status);
    if (status)
        return status;
    // Goes in as the length wanted and comes back as the length read; a short read counts as
    // corrupt.
    uint32_t got = length;
    s->read(s->context, out, &got, &status);
    if (status)
        return status;
    return got == length ? 0 : QL_RAW_CORRUPT;
}

// Bytes 05 20 in little order and 20 05 in big order both give 0x2005.
uint32_t take(const uint8_t* b, int bytes, bool little)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= uint32_t(b[little ? i : bytes - 1 - i]) << (8 * i);
    return v;
}

}  // namespace

int32_t qlVkfSensorRecordBytes(qllStream* source, uint32_t* bytes)
{
    uint8_t head[2];
    if (const int32_t s = readAt(source, QLL_SEEK_START, 0, head, sizeof head))
        return s;
    if (head[0] != head[1] || (head[0] != 'I' && head[0] != 'M'))
        return QL_RAW_CORRUPT;
    const bool little = head[0] == 'I';
    uint8_t word[4];
    if (const int32_t s = readAt(source, QLL_SEEK_END, -4, word, sizeof word))
        return s;
    const uint32_t directory = take(word, 4, little);
    // Keeps header plus directory within the signed 32-bit offset a seek takes.
    if (directory > uint32_t(INT32_MAX) - QL_VKF_HEADER_BYTES)
        return QL_RAW_CORRUPT;
    uint8_t count[2];
    if (const int32_t s = readAt(source, QLL_SEEK_START, int32_t(QL_VKF_HEADER_BYTES + directory), count, 2))
        return s;
    const uint32_t entries = take(count, 2, little);
    if (entries > kMostEntries)
        return QL_RAW_CORRUPT;
    for (uint32_t i = 0; i < entries; ++i) {
        uint8_t e[kEntryBytes];
        qllStatus status = 0;
        uint32_t got = kEntryBytes;
        // No seek here: each read goes on where the count or the entry before ended.
        source->read(source->context, e, &got, &status);
        if (status)
            return status;
        if (got != kEntryBytes)
            return QL_RAW_CORRUPT;
        // The sensor data is the record at the heap's start, right behind the header.
        if ((take(e, 2, little) & kTagBits) == kSensorDataTag && take(e + 6, 4, little) == 0) {
            // Starting at heap offset 0, the record can reach no further than the directory.
            const uint32_t length = take(e + 2, 4, little);
            if (length > directory)
                return QL_RAW_CORRUPT;
            *bytes = length;
            return 0;
        }
    }
    return QL_RAW_CORRUPT;
}
