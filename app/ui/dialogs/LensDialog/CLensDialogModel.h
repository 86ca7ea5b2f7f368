// The values of the lens dialog: the focal length and name of the lens being added. It keeps
// those of the last OK.
#pragma once

#include <QString>

class CLensDialogModel {
public:
    static CLensDialogModel* sharedLensDialogModel();

    int focalLength() const { return _focalLength; }
    void setFocalLength(int focalLength) { _focalLength = focalLength; }
    const QString& lensName() const { return _lensName; }
    void setLensName(const QString& name) { _lensName = name; }

private:
    int _focalLength = 0;
    QString _lensName;
};
