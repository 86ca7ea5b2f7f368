// The parse library's internal 16-bit statuses and their exported 32-bit forms.
#pragma once

#include <cstdint>

using qlInternalStatus = uint16_t;

namespace qlstatus {
constexpr qlInternalStatus kOk = 0;
// Not final for every caller: readIfd0Window takes it as the sign to load a second window.
constexpr qlInternalStatus kIfd0NotAt8 = 0x6011;
constexpr qlInternalStatus kInconsistent = 0x6012;
constexpr qlInternalStatus kNoMemory = 0x6015;
constexpr qlInternalStatus kBadArgument = 0x6020;
constexpr qlInternalStatus kNoRoom = 0x6022;
constexpr qlInternalStatus kBadFormat = 0x6044;
constexpr qlInternalStatus kBadDirectory = 0x6045;
constexpr qlInternalStatus kUnused5A = 0x605A;
// Has the 0x0800 bit set, by which qlMapStatus knows the not-found family; the codes above have it
// clear.
constexpr qlInternalStatus kNotFound = 0x6900;

// Buffered reader and parser-stream adapter.
constexpr qlInternalStatus kReaderNoMemory = 0x15;
constexpr qlInternalStatus kReaderBadOrigin = 0x20;
// qlReadTiffHeader turns this into kBadFormat, because a stream too short for the header is no
// TIFF.
constexpr qlInternalStatus kReaderPastEnd = 0x22;
// Stands for every client hook failure; the hook's own status is in qlClientAdapter::clientStatus.
constexpr qlInternalStatus kClientFailed = 0x40;

// Exported codes.
constexpr int32_t kExportBase = 0x04000000;
// qlMapStatus also gives this for kIfd0NotAt8, kInconsistent and any status without a row.
constexpr int32_t kExportNotFound = 0x04000002;
constexpr int32_t kExportNoMemory = 0x04000003;
constexpr int32_t kExportOtherMaker = 0x04000007;
constexpr int32_t kExportBadFormat = 0x0400002C;
constexpr int32_t kExportBadDirectory = 0x0400002D;
constexpr int32_t kExportNoShootingInfo = 0x04000050;
constexpr int32_t kExportOutsideBlock = 0x04000051;
constexpr int32_t kExportBadArgument = 0x04000060;
constexpr int32_t kExportNoRoom = 0x04000065;
constexpr int32_t kExportShortRead = 0x040000A7;
constexpr int32_t kExportShortWrite = 0x040000A8;

// Detection moves on to the next format only on these.
constexpr bool isNotThisFormat(qlInternalStatus s)
{
    // Other statuses, such as kNoMemory or kClientFailed, must not be taken for a mere mismatch.
    return s == kBadFormat || s == kNotFound;
}
}  // namespace qlstatus

int32_t qlMapStatus(qlInternalStatus status);
