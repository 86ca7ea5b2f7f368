// The application's pictures by name: Resources/<name>.png, read once and kept.
#pragma once

#include <QImage>
#include <QString>

namespace platform {

// A null image when the bundle has no such picture.
QImage ImageNamed(const QString& name);
void ForgetPictures();  // after the bundle path changed

}  // namespace platform
