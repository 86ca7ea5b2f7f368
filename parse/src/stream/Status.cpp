/*
 * Turns an internal status into the code clients receive, first by the not-found bit and then
 * through a table of exact matches.
 */
#include "stream/Status.h"

namespace {

struct StatusRow {
    qlInternalStatus internal;
    int32_t exported;
};

constexpr StatusRow kStatusTable[] = {
    {qlstatus::kNoMemory, 0x04000003},
    {qlstatus::kBadArgument, 0x04000060},
    {qlstatus::kNoRoom, 0x04000065},
    {qlstatus::kBadFormat, 0x0400002C},
    {qlstatus::kBadDirectory, 0x0400002D},
    {qlstatus::kUnused5A, 0x0400002A},
    {qlstatus::kIfd0NotAt8, 0x04000002},
    {qlstatus::kInconsistent, 0x04000002},
};

}  // namespace

int32_t qlMapStatus(qlInternalStatus status)
{
    if (status == 0)
        return 0;
    // Codes of the not-found family all look alike to clients.
    if (status & 0x0800)
        return qlstatus::kExportNotFound;
    for (const StatusRow& row : kStatusTable)
        if (row.internal == status)
            return row.exported;
    // The small reader and adapter codes, such as 0x22 and 0x40, have no row and end up here.
    return qlstatus::kExportNotFound;
}
