// Sound of the cameras' companion WAVE files: estimates from a stream's length or a file's name
// and data size (the cameras record at one fixed format), and the real format read from a WAVE
// header.
#include <cstring>
#include <initializer_list>

#include "bundle/BundleExport.h"
#include "qlParse.h"
#include "stream/BufReader.h"
#include "stream/ClientStream.h"
#include "stream/OpenedStream.h"
#include "stream/Status.h"
#include "bytes/qlByteOrder.h"

namespace {

// The cameras' recording format.
constexpr uint32_t kSampleRate = 11000;
constexpr uint8_t kSampleFormat = 1;
constexpr uint8_t kChannels = 1;
constexpr uint8_t kBitsPerSample = 8;

// At 8 bits and one channel a sample is one byte, so bytes divided by the rate gives seconds:
// 33000 bytes make 3.0 s. The fields userValue and fileNumber are left to the caller.
void fillEstimate(uint32_t dataBytes, qlSoundProperties* properties)
{
    properties->durationSeconds = static_cast<float>(dataBytes) / static_cast<float>(kSampleRate);
    properties->sampleRate = kSampleRate;
    properties->sampleFormat = kSampleFormat;
    properties->channels = kChannels;
    properties->bitsPerSample = kBitsPerSample;
}

// Compares only the three characters after the last dot, and case matters: "A.B.WAV" passes,
// "A.wav" does not.
bool isCompanionName(const char* name)
{
    const char* dot = std::strrchr(name, '.');
    if (!dot)
        return false;
    for (const char* extension : {"WAV", "JPG", "TIF", "VKF"})
        if (std::strncmp(dot + 1, extension, 3) == 0)
            return true;
    return false;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The picture number of a camera's 8.3 name: five digits from index 3, or four from index 4
// when a separator or a lower-case letter stands at index 3.
uint32_t fileNumberOf(const char* name)
{
    // Zero doubles as "no number": any name that is not 12 characters with its dot at index 8 ends
    // here, which also makes the fixed indexes below valid.
    if (std::strlen(name) != 12 || name[8] != '.')
        return 0;
    const bool shortPrefix = name[3] == '_' || (name[3] >= 'a' && name[3] <= 'z');
    // "IMG_0042.WAV" starts at index 4 and gives 42; "ABC12345.JPG" starts at index 3 and gives
    // 12345.
    const int first = shortPrefix ? 4 : 3;
    uint32_t number = 0;
    for (int i = first; i < 8; ++i) {
        if (!isDigit(name[i]))
            return 0;
        number = number * 10 + static_cast<uint32_t>(name[i] - '0');
    }
    return number;
}

// The format chunk must be the first chunk after "WAVE".
qlInternalStatus readWaveHeader(qlBufReader* reader, qlWaveInfo* info)
{
    // Reads the first 36 bytes strictly in order, and info is written only once every check has
    // passed.
    uint8_t b[16];
    // Eight bytes take in the RIFF size as well, which is not checked.
    if (const qlInternalStatus s = qlBufReaderRead(reader, 8, b))
        return s;
    if (std::memcmp(b, "RIFF", 4) != 0)
        return qlstatus::kBadFormat;
    if (const qlInternalStatus s = qlBufReaderRead(reader, 4, b))
        return s;
    if (std::memcmp(b, "WAVE", 4) != 0)
        return qlstatus::kBadFormat;
    if (const qlInternalStatus s = qlBufReaderRead(reader, 4, b))
        return s;
    // Only three letters are compared, so the fourth byte of the chunk name may be anything.
    if (std::memcmp(b, "fmt", 3) != 0)
        return qlstatus::kBadFormat;
    if (const qlInternalStatus s = qlBufReaderRead(reader, 4, b))
        return s;
    // The fields below need 16 bytes; a longer format chunk is accepted and its extra bytes are
    // left unread.
    if (qlLoadLE32(b) < 16)
        return qlstatus::kBadFormat;
    if (const qlInternalStatus s = qlBufReaderRead(reader, 16, b))
        return s;
    info->formatTag = qlLoadLE16(b);
    info->channels = qlLoadLE16(b + 2);
    info->sampleRate = qlLoadLE32(b + 4);
    info->averageBytesPerSecond = qlLoadLE32(b + 8);
    // Bytes 12 and 13 of the chunk are skipped, which is why the offset jumps from 8 to 14.
    info->bitsPerSample = qlLoadLE16(b + 14);
    return 0;
}

}  // namespace

// Needs only the tell and seek hooks, because nothing is read: the whole stream length, header
// included, is taken as sample data.
PANOQUILT_EXPORT int32_t QLParseSoundProperties(qllStream* stream, qlSoundProperties* properties)
{
    if (!stream || !properties || !stream->tell || !stream->seek)
        return qlstatus::kExportBadArgument;
    uint32_t length = 0;
    const int32_t result = qlRunOnOpenedStream(stream, 1, [&](qlClientAdapter&) {
        uint32_t err = 0;
        length = QllStream_Length(stream, &err);
        return static_cast<int32_t>(err);
    });
    // A failed length query leaves properties untouched.
    if (result)
        return result;
    fillEstimate(length, properties);
    return 0;
}

// Works from its arguments alone and opens no file. Both checks come before the first write, so a
// refused name leaves properties as they were, while an accepted name without a picture number
// still succeeds with fileNumber 0.
PANOQUILT_EXPORT int32_t QLEstimateSoundProperties(const char* fileName, uint32_t dataSize, uint32_t userValue,
                                                    qlSoundProperties* properties)
{
    if (!fileName || !properties)
        return qlstatus::kExportBadArgument;
    if (!isCompanionName(fileName))
        return qlstatus::kExportBadFormat;
    properties->userValue = userValue;
    properties->fileNumber = fileNumberOf(fileName);
    fillEstimate(dataSize, properties);
    return 0;
}

PANOQUILT_EXPORT int32_t QLParseGetWAVEInfo(qllStream* stream, qlWaveInfo* info)
{
    if (!qlHasReadHooks(stream) || !info)
        return qlstatus::kExportBadArgument;
    return qlRunOnOpenedStream(stream, 1, [&](qlClientAdapter& adapter) {
        std::memset(info, 0, sizeof *info);
        qlBufReader reader;
        qlInternalStatus s = qlBufReaderOpen(&adapter.stream, 1024, &reader);
        if (s == 0) {
            // The scope ends before the status is chosen below, so the buffer is released whether
            // or not the header was accepted.
            qlBufReaderScope scope(reader);
            s = readWaveHeader(&reader, info);
        }
        // On failure the caller gets an all-zero info.
        if (s != 0)
            std::memset(info, 0, sizeof *info);
        // A nonzero clientStatus goes out as it is and takes precedence over the mapped internal
        // status.
        return adapter.clientStatus ? adapter.clientStatus : qlMapStatus(s);
    });
}
