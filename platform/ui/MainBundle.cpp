/*
 * Locates the application's files from one bundle folder, either the override or the parent of the
 * program's directory. Resource lookup, the language choice and the Info values derive from that
 * path anew on each call, so a changed override takes effect at once. Without an override, the
 * QCoreApplication must exist first.
 */
#include "MainBundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace platform {

namespace {

QString& bundleOverride()
{
    static QString path;
    return path;
}

}  // namespace

QString MainBundle::bundlePath()
{
    if (!bundleOverride().isEmpty())
        return bundleOverride();
    // cleanPath folds the ".." as text: /opt/app/bin/.. becomes /opt/app.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/..");
}

void MainBundle::setBundlePath(const QString& path)
{
    bundleOverride() = path;
}

QString MainBundle::resourcePath()
{
    return bundlePath() + "/Resources";
}

QString MainBundle::pathForResource(const QString& name, const QString& type)
{
    const QString file = type.isEmpty() ? name : name + "." + type;
    // A name reaching outside Resources/ is nobody's resource.
    if (file.isEmpty() || file.contains('/') || file.startsWith(".."))
        return QString();
    const QString language = preferredLocalization();
    QStringList candidates;
    if (!language.isEmpty())
        candidates << resourcePath() + "/" + language + ".lproj/" + file;
    // Comes second, so a localized file wins over a shared one of the same name.
    candidates << resourcePath() + "/" + file;
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return QString();
}

QStringList MainBundle::localizations()
{
    QStringList names;
    const QStringList folders = QDir(resourcePath()).entryList({"*.lproj"}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Drops the six characters of ".lproj": "de.lproj" gives "de".
    for (const QString& folder : folders)
        names << folder.chopped(6);
    return names;
}

QString MainBundle::preferredLocalization()
{
    const QStringList available = localizations();
    if (available.isEmpty())
        return QString();
    for (QString language : QLocale::system().uiLanguages()) {
        // Folder names are compared with underscores: "pt-BR" is tried as "pt_BR", then as "pt",
        // before the user's next language gets its turn.
        language.replace('-', '_');
        if (available.contains(language))
            return language;
        const QString base = language.section('_', 0, 0);
        if (available.contains(base))
            return base;
    }
    return available.contains("en") ? QString("en") : available.first();
}

QString MainBundle::infoValue(const QString& key)
{
    QFile file(bundlePath() + "/Info");
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    // The Info file is a handful of short lines; anything larger is not ours.
    const QByteArray content = file.read(64 * 1024);
    for (const QByteArray& line : content.split('\n')) {
        // The first '=' splits the line, so "a=b=c" gives key "a" and value "b=c". Lines without
        // '=' or with nothing before it are skipped, and the first matching key wins.
        const int equals = line.indexOf('=');
        if (equals > 0 && QString::fromUtf8(line.left(equals)).trimmed() == key)
            return QString::fromUtf8(line.mid(equals + 1)).trimmed();
    }
    return QString();
}

}  // namespace platform
