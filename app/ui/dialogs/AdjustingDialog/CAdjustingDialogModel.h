// The crop and adjust dialog's working copy of the save settings.
#pragma once

#include <QSizeF>

// Plain storage: the setters neither check nor derive anything. A new ratio or original size
// leaves _saveImageSize stale until the controller's update_save_imagesize_mymodel runs.
class CAdjustingDialogModel {
public:
    static CAdjustingDialogModel* sharedAdjustingDialogModel();
    static void releaseShared();

    int isCrop() const { return _isCrop; }
    void setIsCrop(int crop) { _isCrop = crop; }
    QSizeF saveImageSize() const { return _saveImageSize; }
    void setSaveImageSize(const QSizeF& size) { _saveImageSize = size; }
    QSizeF saveImageSizeOrg() const { return _saveImageSizeOrg; }
    void setSaveImageSizeOrg(const QSizeF& size) { _saveImageSizeOrg = size; }
    int reductionRate() const { return _reductionRate; }
    void setReductionRate(int percent) { _reductionRate = percent; }
    int displayFormat() const { return _displayFormat; }
    void setDisplayFormat(int format) { _displayFormat = format; }
    bool isChangedCropRect() const { return _isChangedCropRect; }
    void setIsChangedCropRect(bool changed) { _isChangedCropRect = changed; }

private:
    // Used as a flag, 0 or 1.
    int _isCrop = 0;
    QSizeF _saveImageSize;
    QSizeF _saveImageSizeOrg;
    // In percent; it can leave 1 to 100 while the user types, and is checked on closing.
    int _reductionRate = 100;
    // 1 selects Wide; the window shows other values as Normal.
    int _displayFormat = 0;
    bool _isChangedCropRect = false;
};
