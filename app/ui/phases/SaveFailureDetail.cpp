#include "SaveFailureDetail.h"

#include "ui/StringsTable.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace {

struct SystemErrorDetail {
    int error;
    const char* key;  // formatted with the folder's name
};

constexpr SystemErrorDetail kSystemErrorDetails[] = {
    {EACCES, "#SaveDetail_NoPermission"}, {EPERM, "#SaveDetail_NoPermission"}, {EROFS, "#SaveDetail_ReadOnly"},
    {ENOSPC, "#SaveDetail_DiskFull"},     {EDQUOT, "#SaveDetail_DiskFull"},     {ENOENT, "#SaveDetail_NoFolder"},
    {ENOTDIR, "#SaveDetail_NoFolder"},
};

}  // namespace

QString SaveFailureDetail(const platform::SaveOutcome& outcome, const QString& destination)
{
    const QFileInfo file(destination);
    for (const SystemErrorDetail& detail : kSystemErrorDetails)
        if (outcome.systemError == detail.error)
            return platform::FormatString(platform::LocalizedString(detail.key),
                                          {QDir::toNativeSeparators(file.absolutePath())});
    if (outcome.reason.empty())
        return QString();
    platform::ImageStatus status = platform::ImageStatus::Fail(outcome.code, outcome.reason, outcome.systemError);
    return QString::fromStdString(status.MessageAbout(file.fileName().toStdString()));
}
