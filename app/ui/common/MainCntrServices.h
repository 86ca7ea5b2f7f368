// What the phases and the dialogs ask of the main window's controller. The controller sits above
// them and hands itself down as this, so that none of them needs to see the shell.
#pragma once

class MainCntrServices {
public:
    virtual bool isStitched() const = 0;
    virtual void resetStitch() = 0;
    virtual void showStitchSettingDialog() = 0;
    virtual void showAdjustingDialog() = 0;
    // For the crop and adjust dialog: each passes its change on and redraws the save view.
    virtual bool applyDisplayFormat() = 0;
    virtual void resetCropRect() = 0;
    virtual void changeIsCrop() = 0;

protected:
    ~MainCntrServices() = default;
};
