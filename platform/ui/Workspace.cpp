/*
 * Chooses a program for each kind of hand-off and starts it detached, once per existing file.
 * programFor takes the name from the environment or the table, and ResolveProgram turns it into a
 * runnable path, or an empty string. A launcher set through setLauncher replaces the start and
 * also bypasses that search, so it receives the name as configured.
 */
#include "Workspace.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace platform {

namespace {

struct HandOffEntry {
    HandOff handOff;
    const char* environmentVariable;
    const char* defaultProgram;  // empty: none
};

constexpr HandOffEntry kHandOffs[] = {
    {HandOff::StillImage, "PANOQUILT_VIEWER", "xdg-open"},
    {HandOff::Movie, "PANOQUILT_MOVIE_PLAYER", "xdg-open"},
    {HandOff::ImageBrowser, "PANOQUILT_IMAGE_BROWSER", ""},
};

Workspace::Launcher& launcher()
{
    static Workspace::Launcher current;
    return current;
}

// A name with a slash is a path, relative ones counting from the working directory; a bare name is
// searched on PATH.
QString ResolveProgram(const QString& program)
{
    if (program.isEmpty())
        return QString();
    if (program.contains('/')) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(program);
}

}  // namespace

QString Workspace::programFor(HandOff handOff)
{
    for (const HandOffEntry& entry : kHandOffs) {
        if (entry.handOff != handOff)
            continue;
        const QString configured = qEnvironmentVariable(entry.environmentVariable);
        // An unset variable and an empty one look the same here, and both select the default.
        return configured.isEmpty() ? QString(entry.defaultProgram) : configured;
    }
    return QString();
}

bool Workspace::isAvailable(HandOff handOff)
{
    if (launcher())
        return !programFor(handOff).isEmpty();
    return !ResolveProgram(programFor(handOff)).isEmpty();
}

bool Workspace::openFiles(HandOff handOff, const QStringList& paths)
{
    if (!isAvailable(handOff))
        return false;
    const QString program = launcher() ? programFor(handOff) : ResolveProgram(programFor(handOff));
    // Stays true for an empty list or when no file exists. A failed start turns it false but does
    // not keep the remaining files from being tried.
    bool allStarted = true;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (!info.exists())
            continue;
        // An absolute path never starts with '-', so the program cannot take it for an option.
        const QStringList arguments{info.absoluteFilePath()};
        const bool started = launcher() ? launcher()(program, arguments) : QProcess::startDetached(program, arguments);
        allStarted = allStarted && started;
    }
    return allStarted;
}

void Workspace::setLauncher(Launcher newLauncher)
{
    launcher() = std::move(newLauncher);
}

}  // namespace platform
