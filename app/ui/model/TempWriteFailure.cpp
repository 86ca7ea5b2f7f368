/*
 * Chooses between two alerts after a failed write by comparing the free space on the folder's disk
 * with the bytes needed. The choice is a function of two numbers, separate from the disk query.
 */
#include "TempWriteFailure.h"

#include "ui/AlertService.h"
#include "ui/StringsTable.h"

#include <QDir>
#include <QStorageInfo>

const char* TempWriteFailureKey(qint64 bytesAvailable, qint64 bytesNeeded)
{
    // The comparison is strict: 1000 bytes free for 1000 needed is reported as a write failure.
    if (bytesAvailable >= 0 && bytesAvailable < bytesNeeded)
        return "#MacOSErrors_NotEnoughedDiskSpace";
    return "#ErrorMsg_TempFileNotWritten";
}

void ShowTempWriteFailure(const QString& folder, qint64 bytesNeeded)
{
    const QStorageInfo storage(folder);
    const qint64 available = storage.isValid() && storage.isReady() ? storage.bytesAvailable() : -1;
    const char* key = TempWriteFailureKey(available, bytesNeeded);
    if (QLatin1String(key) == QLatin1String("#MacOSErrors_NotEnoughedDiskSpace")) {
        platform::RunErrorAlert(key);
        return;
    }
    platform::RunErrorAlertWithDetail(
        key, platform::FormatString(platform::LocalizedString("#StitchTempFolder0"), {QDir::toNativeSeparators(folder)}));
}
