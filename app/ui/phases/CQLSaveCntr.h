// The save phase (phase 2): its toolbar (Save, Adjust, zoom, help), the zoom of the save view and
// the save command: the save panel with its file-type accessory, the size refusals and questions,
// the full-size render through the stitch bridge, the writers of the still types and the movie,
// and the question whether to open what was saved.
#pragma once

#include "CQLPhaseCntr.h"
#include "FinalImageSaver.h"

#include <QString>

class MainCntrServices;
class CQLTImage;
class CToolBarButton;
class CToolBarHelpButton;
class CImgViewSave;

class CQLSaveCntr : public CQLPhaseCntr {
public:
    CQLSaveCntr();

    CToolBarButton* mBtnBig;
    CToolBarButton* mBtnImageCoordinate;
    CToolBarButton* mBtnSave;
    CToolBarButton* mBtnSmall;
    CToolBarHelpButton* mBtnHelp;
    CImgViewSave* _saveView;

    void setMainCntr(MainCntrServices* mainCntr) { _mainCntr = mainCntr; }

    void toolbarSetup() override;
    void controlPanelUpDate() override;
    void setButtonDisable() override;
    void setButtonTracking() override;
    void deleteButtonTracking() override;
    void setHelpButtonTracking() override;
    void deleteHelpButtonTracking() override;

    void clickSave();
    // Writes the final image as the type of that display name; false when nothing was written.
    bool do_save_doing(const QString& fileType, const QString& bmpPath, const QString& destination, float horiAngle);
    void clickAdjust();
    void setSaveImage(const platform::Notification&);
    void updateSaveView();
    void deleteTrackingRect();

    // The movie's compression settings and the type last saved; they last as long as the
    // controller, so every run starts with JPEG and Cinepak.
    const save::MovieSettings& spatialSettings() const { return _spatialSettings; }

    // Where the save panel starts and the name it proposes.
    QString saveStartFolder() const;
    QString proposedSaveName() const;

private:
    void zoomChanged() override;
    // The first photo in the arrangement's cell order; null without photos.
    static const CQLTImage* firstPhoto();
    MainCntrServices* _mainCntr = nullptr;
    save::MovieSettings _spatialSettings;
    QString _saveFileType;
    QString _lastSaveFolder;  // of the last file written, for the next panel
};
