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

// A folder's path shown in an alert is one unbroken word: the text layout would otherwise break
// the line after any slash or at a space inside it, and the path would read as two.
QString UnbrokenPath(const QString& path)
{
    QString kept;
    kept.reserve(path.size() * 2);
    for (const QChar c : path) {
        if (c == QLatin1Char(' ')) {
            kept += QChar(0x00A0);
            continue;
        }
        kept += c;
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('-'))
            kept += QChar(0x2060);
    }
    return kept;
}

}  // namespace

QString SaveFailureDetail(const save::SaveOutcome& outcome, const QString& destination)
{
    const QFileInfo file(destination);
    for (const SystemErrorDetail& detail : kSystemErrorDetails)
        if (outcome.systemError == detail.error)
            return platform::FormatString(platform::LocalizedString(detail.key),
                                          {UnbrokenPath(QDir::toNativeSeparators(file.absolutePath()))});
    if (outcome.reason.empty())
        return QString();
    platform::ImageStatus status = platform::ImageStatus::Fail(outcome.code, outcome.reason, outcome.systemError);
    return QString::fromStdString(status.MessageAbout(file.fileName().toStdString()));
}
