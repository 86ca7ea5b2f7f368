// Handing files to other programs. This is the one place that says which program each hand-off
// runs: the desktop's default program (xdg-open) for a still image and for a movie, and no image
// browser unless one is configured. The environment variables PANOQUILT_VIEWER,
// PANOQUILT_MOVIE_PLAYER and PANOQUILT_IMAGE_BROWSER name another program (a path or a name on
// PATH); the program gets each file as its one argument, never through a shell.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

enum class HandOff { StillImage, Movie, ImageBrowser };

class Workspace {
public:
    using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;

    static QString programFor(HandOff handOff);
    // The program is configured and can be found.
    static bool isAvailable(HandOff handOff);
    // Starts the program once for every file that exists; false when the program is missing or
    // did not start for one of them. Files that do not exist are left out.
    static bool openFiles(HandOff handOff, const QStringList& paths);

    // Tests watch the launches instead of starting programs; empty: start them.
    static void setLauncher(Launcher launcher);
};

}  // namespace platform
