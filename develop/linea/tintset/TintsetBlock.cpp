/*
 * Builds and checks the 476-byte header that stands before a colour table. The builder clears the
 * header, writes its fields at the offsets of TintsetField, and has the id generated straight into
 * its place. The check reads back only the fields that decide whether the table behind the header
 * can be used here.
 */
#include "TintsetBlock.h"

#include <sys/random.h>

#include <cstring>
#include <random>

#include "DevStatus.h"
#include "TintsetTable.h"
#include "bytes/qlByteOrder.h"

namespace devlib {

namespace {

constexpr char kCreator[] = "Flashcam DV-KIT";
constexpr char kMaker[] = "ORVAN";
constexpr uint32_t kTextLength = 64;

// The kernel's generator; should it ever fail, a freshly seeded device generator.
void RandomBytes(uint8_t* out, size_t length)
{
    size_t got = 0;
    // getrandom may return fewer bytes than asked, so the rest is asked for again; after an error
    // the bytes already received stay and the fallback fills only the remainder.
    while (got < length) {
        const ssize_t n = getrandom(out + got, length - got, 0);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    if (got < length) {
        std::random_device device;
        for (; got < length; ++got)
            out[got] = static_cast<uint8_t>(device());
    }
}

}  // namespace

void qlDevMakeTintsetId(const timespec& utc, uint8_t id[kTintsetIdLength])
{
    // All 32 bytes are filled first and the first 11 then overwritten, which leaves bytes 11 to 31
    // random.
    RandomBytes(id, kTintsetIdLength);
    tm parts{};
    const time_t seconds = utc.tv_sec;
    gmtime_r(&seconds, &parts);
    const auto fraction = static_cast<uint16_t>(uint64_t(utc.tv_nsec) * 65536 / 1000000000);
    id[0] = 1;
    id[1] = static_cast<uint8_t>((parts.tm_year + 1900) % 100);
    id[2] = static_cast<uint8_t>(parts.tm_mon + 1);
    id[3] = static_cast<uint8_t>(parts.tm_mday);
    id[4] = static_cast<uint8_t>(parts.tm_hour);
    id[5] = static_cast<uint8_t>(parts.tm_min);
    id[6] = static_cast<uint8_t>(parts.tm_sec);
    // Milliseconds from the 16-bit fraction: half a second gives 32768, and 32768 * 1000 / 65535
    // gives 500.
    qlStoreLE16(id + 7, static_cast<uint16_t>(uint32_t(fraction) * 1000 / 65535));
    qlStoreLE16(id + 9, fraction);
}

void qlDevBuildTintsetHeader(uint8_t header[kTintsetHeaderLength], const void* sourceColor, const void* targetColor,
                             TintsetOrigin origin, uint16_t valueA, uint16_t valueB, const timespec& utc)
{
    // Clearing first leaves zeros after the two texts and in the three bytes between origin and
    // maker.
    std::memset(header, 0, kTintsetHeaderLength);
    qlStoreLE16(header + kTsByteOrder, kTintsetLittleEndian);
    std::memcpy(header + kTsMagic, kTintsetMagic, sizeof kTintsetMagic);
    qlStoreLE16(header + kTsHeaderSize, kTintsetHeaderLength);
    qlStoreLE16(header + kTsVersion, kTintsetVersion);
    qlStoreLE16(header + kTsTableOffset, kTintsetHeaderLength);
    qlDevMakeTintsetId(utc, header + kTsUniqueId);
    std::memcpy(header + kTsSourceColor, sourceColor, kTintsetColorLength);
    std::memcpy(header + kTsTargetColor, targetColor, kTintsetColorLength);
    static_assert(sizeof kCreator <= kTextLength && sizeof kMaker <= kTextLength);
    std::memcpy(header + kTsCreator, kCreator, sizeof kCreator);
    header[kTsOrigin] = static_cast<uint8_t>(origin);
    std::memcpy(header + kTsMaker, kMaker, sizeof kMaker);
    for (uint32_t i = 0; i < 10; ++i)
        qlStoreLE16(header + kTsParameters + 2 * i, kTintsetParameters[i]);
    // Parameters 8 and 9 lie at byte offsets 16 and 18. The loop has to run first, or its zeros
    // would replace the caller's values.
    qlStoreLE16(header + kTsParameters + 16, valueA);
    qlStoreLE16(header + kTsParameters + 18, valueB);
}

int32_t qlDevCheckTintsetHeader(const uint8_t header[kTintsetHeaderLength])
{
    if (std::memcmp(header + kTsMagic, kTintsetMagic, sizeof kTintsetMagic) != 0)
        return kPrefix | 0x50;
    // Byte 4 of the parameters is parameter 2, the table length, and byte 2 is parameter 1, the
    // grid size.
    if (qlLoadLE16(header + kTsHeaderSize) != kTintsetHeaderLength ||
        qlLoadLE16(header + kTsParameters + 4) != kTintsetTableLength ||
        qlLoadLE16(header + kTsParameters + 2) != kTintsetGridNodes)
        return kErrBadValue;
    return 0;
}

}  // namespace devlib
