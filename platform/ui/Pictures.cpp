/*
 * Looks each name up in a process-wide hash and goes to the bundle only on a miss; a picture that
 * was not found is kept as a null image and not sought again until ForgetPictures.
 */
#include "Pictures.h"

#include "MainBundle.h"

#include <QHash>

namespace platform {

namespace {

QHash<QString, QImage>& cache()
{
    static QHash<QString, QImage> pictures;
    return pictures;
}

}  // namespace

QImage ImageNamed(const QString& name)
{
    auto& pictures = cache();
    auto it = pictures.find(name);
    if (it == pictures.end()) {
        QImage image;
        const QString path = MainBundle::pathForResource(name, "png");
        if (!path.isEmpty())
            image.load(path, "PNG");
        it = pictures.insert(name, image);
    }
    return *it;
}

void ForgetPictures()
{
    cache().clear();
}

}  // namespace platform
