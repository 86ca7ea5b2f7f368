/*
 * Ties a file's record, fields and stream to the cache of its decoded planes. The constructor
 * builds the cache once the fields are in place, and an idle object either spills that cache or
 * releases it.
 */
#include "module/qlcRawInfo.h"

#include <sys/statvfs.h>

#include "decode/qlVkfDecoder.h"
#include "develop/qlWhiteBalanceLibrary.h"
#include "temp/qlTempFiles.h"

qlcRawInfo::qlcRawInfo(const qlRawModProfile& profile, qllStream* source, std::vector<uint8_t> accepted,
                       const qlDevelopInfo& fields)
    : record(std::move(accepted)), info(fields), source(source)
{
    context.profile = &profile;
    if (profile.whiteBalance)
        wbWork.assign(profile.whiteBalance->workBytes, 0);
    cash = std::make_unique<qlcCash>(info, source, profile.decoder ? profile.decoder : &qlVkfDecode, profile.cash);
}

qlcRawInfo::~qlcRawInfo() = default;

void qlcRawInfo::ReplaceStream(qllStream* newSource)
{
    // The object and the cache each hold the pointer, so both must change together.
    source = newSource;
    cash->SetSourceStream(newSource);
}

// Spilled planes go to the private temporary folder, so that is the volume whose room counts.
void qlcRawInfo::UnFocus()
{
    // Stays -1 when there is no folder or statvfs fails, which leads to a release.
    int64_t freeBytes = -1;
    const std::string folder = ql::privateTempFolder();
    struct statvfs fs {};
    if (!folder.empty() && statvfs(folder.c_str(), &fs) == 0)
        freeBytes = int64_t(uint64_t(fs.f_bavail) * uint64_t(fs.f_frsize));
    UnFocusWithFreeSpace(freeBytes);
}

void qlcRawInfo::UnFocusWithFreeSpace(int64_t freeBytes)
{
    // Whole MiB are compared, so 150.9 MiB free still releases and 151 spills.
    if (freeBytes >= 0 && (uint64_t(freeBytes) >> 20) > kSpillFreeMiB) {
        cash->Spill();
        return;
    }
    cash->Release();
    // Cleared only on release; a spill leaves the mark standing.
    prepared = 0;
}

qllStream* qlcRawInfo::GetPlaneStream(int32_t* status)
{
    return cash->GetPlaneStream(output, status);
}
