// Sound of companion WAVE files: estimates from a name and a data size or from a stream's length,
// and the format read from a WAVE header.
#include <gtest/gtest.h>

#include "ByteWriter.h"
#include "qlParse.h"
#include "support/ClientStreams.h"

using namespace qltest;

namespace {

TEST(SoundEstimateTest, CompanionNamesGiveFileNumberAndDuration)
{
    // Durations follow from 11000 one-byte samples a second: 22000 bytes last 2 seconds. In a
    // 12-character name the number is the digits before the dot, five if index 3 is a digit
    // (ABC12345) and four otherwise (MVI_0123). A name without a usable number is still accepted,
    // with file number 0.
    const struct {
        const char* name;
        uint32_t dataSize;
        int32_t status;
        uint32_t fileNumber;
        float seconds;
    } cases[] = {
        {"MVI_0123.WAV", 22000, 0, 123, 2.0f},
        {"ABC12345.JPG", 11000, 0, 12345, 1.0f},
        {"abcx1234.VKF", 5500, 0, 1234, 0.5f},  // a lower-case letter at index 3: four digits
        {"AB_1234.JPG", 0, 0, 0, 0.0f},         // not 12 characters: accepted, no number
        {"ABC1234X.TIF", 0, 0, 0, 0.0f},        // not all digits
        {"a.b.WAV", 0, 0, 0, 0.0f},             // the last '.' counts
        {"MVI_0123.THM", 0, 0x0400002C, 7, 9.0f},
        {"MVI_0123.wav", 0, 0x0400002C, 7, 9.0f},  // compared case-sensitively
        {"MVI_0123", 0, 0x0400002C, 7, 9.0f},
        {"MVI_0123.WA", 0, 0x0400002C, 7, 9.0f},
    };
    for (const auto& c : cases) {
        qlSoundProperties p{};
        // The presets tell two outcomes apart: a refused extension leaves 7 and 9.0 in place,
        // while an accepted name without a number overwrites them with 0.
        p.fileNumber = 7;
        p.durationSeconds = 9.0f;
        EXPECT_EQ(QLEstimateSoundProperties(c.name, c.dataSize, 0xABCD, &p), c.status) << c.name;
        EXPECT_EQ(+p.fileNumber, c.fileNumber) << c.name;
        EXPECT_FLOAT_EQ(+p.durationSeconds, c.seconds) << c.name;
        if (c.status == 0) {
            EXPECT_EQ(+p.userValue, 0xABCDu);
            // The estimate assumes one fixed format, mono with 8 bits at 11000 samples a second;
            // no sound file is opened to confirm it.
            EXPECT_EQ(+p.sampleRate, 11000u);
            EXPECT_EQ(p.sampleFormat, 1);
            EXPECT_EQ(p.channels, 1);
            EXPECT_EQ(p.bitsPerSample, 8);
        } else {
            EXPECT_EQ(+p.sampleRate, 0u) << "a refused name leaves the record untouched";
        }
    }
    qlSoundProperties p{};
    // A null name gets the status for unusable arguments, not the one for a refused extension.
    EXPECT_EQ(QLEstimateSoundProperties(nullptr, 0, 0, &p), 0x04000060);
}

TEST(SoundStreamTest, DurationFollowsTheStreamLengthAndKeepsTheCallersFields)
{
    // The whole stream length counts as samples, with no header taken off: 16500 / 11000 = 1.5
    // seconds. An empty stream is accepted and lasts 0 seconds.
    for (const auto& [size, seconds] : {std::pair<size_t, float>{0, 0.0f}, {16500, 1.5f}}) {
        MemoryFile sound(Bytes(size, 0x80));
        qlSoundProperties p{};
        p.userValue = 5;
        p.fileNumber = 6;
        ASSERT_EQ(QLParseSoundProperties(sound.stream(), &p), 0);
        EXPECT_FLOAT_EQ(+p.durationSeconds, seconds);
        EXPECT_EQ(+p.sampleRate, 11000u);
        EXPECT_EQ(+p.userValue, 5u);
        EXPECT_EQ(+p.fileNumber, 6u);
        EXPECT_EQ(sound.lastOpenMode, 1);
        EXPECT_EQ(sound.closes, 1);
    }
    MemoryFile failing(Bytes(100));
    // The status of the failing close is returned and the record stays empty, so the results may
    // be stored only after the stream has closed without error.
    failing.failClose = 77;
    qlSoundProperties p{};
    EXPECT_EQ(QLParseSoundProperties(failing.stream(), &p), 77);
    EXPECT_EQ(+p.sampleRate, 0u);

    MemoryFile noSeek(Bytes(100));
    // A stream that cannot seek is refused before it is opened, so there is nothing to close
    // either.
    noSeek.withoutSeek();
    EXPECT_EQ(QLParseSoundProperties(noSeek.stream(), &p), 0x04000060);
    EXPECT_EQ(noSeek.opens, 0);
}

// Builds a 36-byte header: 12 bytes of RIFF and WAVE, 8 of chunk name and length, 16 of format.
// The parameters damage the chunk's name or length without moving anything else.
Bytes waveHeader(const char* chunk = "fmt ", uint32_t chunkLength = 16)
{
    ByteWriter w;
    // The RIFF size of 1000 does not match the bytes that follow, yet the header is accepted
    // below, so the parser does not depend on it.
    w.text("RIFF").u32(1000).text("WAVE").text(chunk).u32(chunkLength);
    // The numbers agree with each other: two channels of 16 bits make 4 bytes a frame, and 44100
    // frames a second make 176400 bytes.
    w.u16(1).u16(2).u32(44100).u32(176400).u16(4).u16(16);
    return w.take();
}

TEST(WaveInfoTest, ReadsTheFormatChunkOrRefusesTheHeader)
{
    MemoryFile good(waveHeader());
    qlWaveInfo info{};
    ASSERT_EQ(QLParseGetWAVEInfo(good.stream(), &info), 0);
    EXPECT_EQ(info.formatTag, 1);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(+info.sampleRate, 44100u);
    EXPECT_EQ(+info.averageBytesPerSecond, 176400u);
    EXPECT_EQ(info.bitsPerSample, 16);
    EXPECT_EQ(info.zero, 0);
    EXPECT_EQ(good.closes, 1);

    Bytes notRiff = waveHeader();
    notRiff[0] = 'X';
    Bytes truncated = waveHeader();
    // Cuts the 36-byte header inside the format fields. This is reported as a short read,
    // 0x04000002, and not as a wrong format.
    truncated.resize(30);
    const struct {
        const char* what;
        Bytes file;
        int32_t status;
    } refused[] = {
        {"first chunk is not the format chunk", waveHeader("data"), 0x0400002C},
        {"format chunk shorter than 16", waveHeader("fmt ", 14), 0x0400002C},
        {"not RIFF", notRiff, 0x0400002C},
        {"header cut short", truncated, 0x04000002},
    };
    for (const auto& c : refused) {
        MemoryFile f(c.file);
        qlWaveInfo cleared;
        // Filling the struct with 0xEE first means that a sample rate of 0 afterwards can come
        // only from the call clearing it, which it must do for refused headers as well.
        std::memset(&cleared, 0xEE, sizeof cleared);
        EXPECT_EQ(QLParseGetWAVEInfo(f.stream(), &cleared), c.status) << c.what;
        EXPECT_EQ(+cleared.sampleRate, 0u) << c.what;
        EXPECT_EQ(f.closes, 1) << c.what;
    }

    MemoryFile noSeek(waveHeader());
    noSeek.withoutSeek();
    EXPECT_EQ(QLParseGetWAVEInfo(noSeek.stream(), &info), 0x04000060);
    EXPECT_EQ(noSeek.opens, 0);
    EXPECT_EQ(QLParseGetWAVEInfo(good.stream(), nullptr), 0x04000060);

    MemoryFile readFails(waveHeader());
    readFails.failRead = 55;
    EXPECT_EQ(QLParseGetWAVEInfo(readFails.stream(), &info), 55);

    // A failing close is reported for a header read whole, but never hides the read's own failure.
    MemoryFile closeFails(waveHeader());
    closeFails.failClose = 77;
    EXPECT_EQ(QLParseGetWAVEInfo(closeFails.stream(), &info), 77);
    // Now both the read and the close of this stream fail, and the earlier failure, 55, has to
    // win.
    readFails.failClose = 77;
    EXPECT_EQ(QLParseGetWAVEInfo(readFails.stream(), &info), 55);
}

}  // namespace
