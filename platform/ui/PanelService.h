// Open and save panels. The application asks the shared service, which tests replace with one
// that answers chosen paths without a window.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace platform {

struct OpenPanelRequest {
    QString title;
    QString directory;              // empty: the panel chooses
    QStringList extensions;         // without dots, any case; empty: every file
    // With a description the extensions' filter is named by it ("Photos (*.jpg *.tif)"); a
    // second, "All files" by its own description, then offers every file the panel shows.
    QString extensionsDescription;
    QString allFilesDescription;
    bool allowsMultipleSelection = false;
    bool canChooseDirectories = false;
    std::function<bool(const QString&)> shouldShowFilename;  // may hide files, e.g. ones already open
};

// The parts of a save panel that its owner and its accessory view change, also while the panel
// runs: the accessory under the panel's own controls and the file type the name must end with.
class SavePanel {
public:
    void setAccessoryView(QWidget* view) { m_accessory = view; }
    QWidget* accessoryView() const { return m_accessory; }
    // Without dot; the running panel changes the extension of the name it shows. The description
    // names the type in the panel's filter ("JPEG image").
    void setRequiredFileType(const QString& extension, const QString& description = QString());
    const QString& requiredFileType() const { return m_requiredFileType; }
    const QString& fileTypeDescription() const { return m_fileTypeDescription; }
    void setCanSelectHiddenExtension(bool can) { m_canSelectHiddenExtension = can; }
    bool canSelectHiddenExtension() const { return m_canSelectHiddenExtension; }
    void setExtensionHidden(bool hidden) { m_extensionHidden = hidden; }
    bool isExtensionHidden() const { return m_extensionHidden; }

    // Set by the panel service while the panel shows.
    std::function<void(const QString& extension)> requiredFileTypeChanged;
    // Set by the owner: asked with the extension of a typed name that is not the required
    // type's; true when the extension names a type the owner offers and that type is now the
    // required one.
    std::function<bool(const QString& extension)> typeForExtension;

private:
    QWidget* m_accessory = nullptr;  // not owned
    QString m_requiredFileType;
    QString m_fileTypeDescription;
    bool m_canSelectHiddenExtension = false;
    bool m_extensionHidden = false;
};

struct SavePanelRequest {
    QString title;
    QString directory;
    QString proposedName;
    QString requiredExtension;  // without dot; added when the name lacks it
    // The accessory and a required type that may change while the panel runs; when given, its
    // type holds instead of requiredExtension.
    SavePanel* panel = nullptr;
};

// The name the save panel hands back for a typed name and the required extension (without
// dot): the name itself when it already ends with that extension or its long form (jpeg, tiff,
// pict), in any case; otherwise the name with the extension added, so that a TIFF typed as
// "pano.pct" is written as "pano.pct.tif" and never as a .pct file holding TIFF data.
QString NameWithRequiredExtension(const QString& name, const QString& extension);

// The name the save panel hands back for a name typed in it: a name whose extension names
// another of the owner's types (the panel's typeForExtension) keeps it, and that type is chosen;
// any other name gets the required extension as NameWithRequiredExtension adds it. Without a
// panel requiredExtension is the type.
QString ChosenSaveName(SavePanel* panel, const QString& name, const QString& requiredExtension);

// The name the save panel shows once the user picks another type: the extension of the file's
// name (never a folder's) replaced by the given one, added when the name has none; a text
// without a file name ("", "/some/dir/") stays as it is.
QString NameWithExtensionReplaced(const QString& text, const QString& extension);

// The names typed in an open panel's name field: one name as it stands, or the names between
// quotes ("one.jpg" "two.jpg"), as the panel itself writes a selection of several files.
QStringList TypedFileNames(const QString& text);

// The extensions a name of the type may end with, lower case: the type's own and its long form.
QStringList AcceptedExtensions(const QString& extension);

// The save panel's filter of a type: "JPEG image (*.jpg *.jpeg)"; without a description only the
// patterns in parentheses.
QString DescribedNameFilter(const QString& description, const QStringList& extensions);

class PanelService {
public:
    virtual ~PanelService() = default;
    // The chosen paths, or nothing when the user cancelled.
    virtual std::optional<QStringList> runOpenPanel(const OpenPanelRequest& request) = 0;
    virtual std::optional<QString> runSavePanel(const SavePanelRequest& request) = 0;

    static PanelService& shared();
    static void replace(PanelService* service);  // not owned; nullptr: the desktop's panels
};

}  // namespace platform
