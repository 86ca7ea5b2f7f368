// The values the merge settings dialog edits, copied from the image model at every opening:
// the shooting mode, whether the focal length comes from the photographs, and the lens list with
// the selected lens.
#pragma once

#include <QString>
#include <QVariantList>

class CStitchSettingDialogModel {
public:
    static CStitchSettingDialogModel* sharedStitichSettingDialogModel();

    int shootingMode() const { return _shootingMode; }
    void setShootingMode(int mode) { _shootingMode = mode; }
    bool isAuto() const { return _isAuto; }
    void setIsAuto(bool automatic) { _isAuto = automatic; }
    const QString& cameraModelName() const { return _cameraModelName; }
    void setCameraModelName(const QString& name) { _cameraModelName = name; }
    const QVariantList& lensArray() const { return _lensArray; }
    void setLensArray(const QVariantList& lenses) { _lensArray = lenses; }
    int currentIndex() const { return _currentIndex; }
    void setCurrentIndex(int index) { _currentIndex = index; }

private:
    int _shootingMode = 0;
    bool _isAuto = false;
    QString _cameraModelName;
    QVariantList _lensArray;
    int _currentIndex = 0;
};
