// Writes every picture of the application into the folder given: qlpictures <Resources folder>.
#include "PictureKit.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // A wrong argument count returns 2, while a failure to make the folder or write a picture
    // returns 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: qlpictures <folder>\n");
        return 2;
    }
    // Qt reads this when the application object is made, so it has to come first. The offscreen
    // platform lets fonts and painting work without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "qlpictures: cannot make %s\n", argv[1]);
        return 1;
    }
    std::vector<pictures::Picture> all;
    pictures::AddTabPictures(all);
    pictures::AddToolbarPictures(all);
    pictures::AddGuidancePictures(all);
    pictures::AddJointGuidancePictures(all);
    pictures::AddSplashPictures(all);
    pictures::AddCursorPictures(all);
    pictures::AddShootingModePictures(all);
    // The first failed save ends the run and leaves the earlier files in place. Two pictures of
    // one name would overwrite each other.
    for (const pictures::Picture& picture : all) {
        const QString path = folder + "/" + picture.name + ".png";
        if (!picture.image.save(path, "PNG")) {
            std::fprintf(stderr, "qlpictures: cannot write %s\n", path.toLocal8Bit().constData());
            return 1;
        }
    }
    return 0;
}
