// The file-type accessory of the save panel: a label and a pop-up of the types, PICT, JPEG, BMP,
// TIFF and QuickTime VR, each named by its display text. Made anew for every save command.
#pragma once

#include <QString>

#include <memory>

class QComboBox;
class QLabel;
class QWidget;

namespace platform {
class SavePanel;
}
namespace save {
struct SaveTypeRow;
}

class CQLTSaveTypeCtrl {
public:
    CQLTSaveTypeCtrl();
    ~CQLTSaveTypeCtrl();
    CQLTSaveTypeCtrl(const CQLTSaveTypeCtrl&) = delete;
    CQLTSaveTypeCtrl& operator=(const CQLTSaveTypeCtrl&) = delete;

    QComboBox* popupButton;
    QLabel* text;
    QWidget* view;  // owned here, lent to the panel while it shows

    void setupView();
    QWidget* saveTypeView() const { return view; }
    // Also lets a name typed with a type's extension choose that type.
    void setPanel(platform::SavePanel* panel);
    // The pop-up's selected title, a display name.
    QString fileType() const;
    void setSaveFileType(const QString& displayName);
    // Requires the type's extension on the panel; a name of no type changes nothing.
    static void setExtension(const QString& displayName, platform::SavePanel* panel);
    void changeFileType();
    // The type of a display name, matched against the localized texts as the save code does;
    // null for a name of no type.
    static const save::SaveTypeRow* rowOfDisplayName(const QString& displayName);

private:
    std::unique_ptr<QWidget> m_view;
    platform::SavePanel* _panel = nullptr;  // not owned
};
