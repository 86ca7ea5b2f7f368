// The application's own bundle: the relocatable folder whose bin/ holds the program, with its
// Resources/ (strings tables in <language>.lproj folders, pictures, data files) and its Info file
// of key=value lines.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

class MainBundle {
public:
    // The folder above the program's bin/, unless a test pointed the bundle elsewhere.
    static QString bundlePath();
    static void setBundlePath(const QString& path);  // empty: back to the program's own

    static QString resourcePath();
    // The language folder in use first, then Resources/ itself; empty when there is no such file.
    static QString pathForResource(const QString& name, const QString& type);

    // Names of the <language>.lproj folders, sorted, and the one chosen for this user.
    static QStringList localizations();
    static QString preferredLocalization();

    // A value of the Info file; empty when the key or the file is missing.
    static QString infoValue(const QString& key);
};

}  // namespace platform
