#include "PanelService.h"

#include "ModalRun.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLineEdit>
#include <QSortFilterProxyModel>

namespace platform {

namespace {

// Lets the panel's owner hide files it does not want offered; folders always show so the user
// can still move around.
class HidingProxy : public QSortFilterProxyModel {
public:
    explicit HidingProxy(std::function<bool(const QString&)> predicate) : m_predicate(std::move(predicate)) {}

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const QModelIndex index = sourceModel()->index(row, 0, parent);
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (!files || files->isDir(index))
            return true;
        return m_predicate(files->filePath(index));
    }

private:
    std::function<bool(const QString&)> m_predicate;
};

QString NameFilter(const QStringList& extensions)
{
    if (extensions.isEmpty())
        return QString();
    QStringList patterns;
    for (const QString& extension : extensions) {
        patterns << "*." + extension.toLower();
        patterns << "*." + extension.toUpper();
    }
    patterns.removeDuplicates();
    return QString("(%1)").arg(patterns.join(' '));
}

// Adds the required extension before the dialog accepts, so that its own question about
// replacing an existing file is asked for the name that is really written.
class SaveFileDialog : public QFileDialog {
public:
    SaveFileDialog(QWidget* parent, const QString& title, const QString& directory)
        : QFileDialog(parent, title, directory)
    {
    }
    std::function<QString(const QString& typed)> chosenName;

    void accept() override
    {
        auto* name = findChild<QLineEdit*>("fileNameEdit");
        if (name && chosenName && !name->text().trimmed().isEmpty())
            name->setText(chosenName(name->text().trimmed()));
        QFileDialog::accept();
    }
};

// The open panel's own answer prefers the files highlighted in its list to the names typed
// in its name field, and typing quoted names highlights only those the list has already
// read: typed names reach the caller as they were typed, every one of them.
class OpenFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    QStringList chosenFiles() const { return m_typed.isEmpty() ? selectedFiles() : m_typed; }

    void accept() override
    {
        m_typed.clear();
        const auto* name = findChild<QLineEdit*>("fileNameEdit");
        const QStringList typed = name ? TypedFileNames(name->text()) : QStringList();
        QStringList paths;
        for (const QString& file : typed) {
            const QFileInfo info(directory(), file);
            // A folder or a missing name is the panel's own business: it opens the folder or
            // says what is missing.
            if (!info.isFile())
                break;
            paths << info.absoluteFilePath();
        }
        const bool several = fileMode() == QFileDialog::ExistingFiles;
        const bool files = several || fileMode() == QFileDialog::ExistingFile;
        if (files && !paths.isEmpty() && paths.size() == typed.size() && (several || paths.size() == 1)) {
            m_typed = paths;
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }

private:
    QStringList m_typed;
};

class DesktopPanelService : public PanelService {
public:
    std::optional<QStringList> runOpenPanel(const OpenPanelRequest& request) override
    {
        OpenFileDialog dialog(QApplication::activeWindow(), request.title, request.directory);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        if (request.canChooseDirectories)
            dialog.setFileMode(QFileDialog::Directory);
        else
            dialog.setFileMode(request.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        if (!request.extensions.isEmpty() && !request.extensionsDescription.isEmpty()) {
            QStringList filters{DescribedNameFilter(request.extensionsDescription, request.extensions)};
            if (!request.allFilesDescription.isEmpty())
                filters << request.allFilesDescription + " (*)";
            dialog.setNameFilters(filters);
        } else if (!request.extensions.isEmpty()) {
            dialog.setNameFilter(NameFilter(request.extensions));
        }
        if (request.shouldShowFilename) {
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            dialog.setProxyModel(new HidingProxy(request.shouldShowFilename));
        }
        if (RunModal(dialog) != QDialog::Accepted)
            return std::nullopt;
        return dialog.chosenFiles();
    }

    std::optional<QString> runSavePanel(const SavePanelRequest& request) override
    {
        SaveFileDialog dialog(QApplication::activeWindow(), request.title, request.directory);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.selectFile(request.proposedName);
        SavePanel* panel = request.panel;
        QWidget* accessory = panel ? panel->accessoryView() : nullptr;
        if (accessory) {
            // The platform's own panel takes no extra controls; ours does.
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
                grid->addWidget(accessory, grid->rowCount(), 0, 1, grid->columnCount());
            accessory->show();
        }
        auto requireType = [&dialog, panel](const QString& extension) {
            dialog.setDefaultSuffix(extension.toLower());
            // The name shown follows the type, as the user would expect from the type pop-up.
            // It changes before the filter does: the panel then finds the name's extension the
            // filter's own, and leaves it be.
            if (auto* name = dialog.findChild<QLineEdit*>("fileNameEdit"); name && !extension.isEmpty())
                name->setText(NameWithExtensionReplaced(name->text(), extension));
            const QString description = panel ? panel->fileTypeDescription() : QString();
            dialog.setNameFilter(extension.isEmpty() ? QString()
                                                     : DescribedNameFilter(description, AcceptedExtensions(extension)));
        };
        auto currentType = [panel, &request] { return panel ? panel->requiredFileType() : request.requiredExtension; };
        dialog.chosenName = [panel, &request](const QString& typed) {
            return ChosenSaveName(panel, typed, request.requiredExtension);
        };
        requireType(currentType());
        if (panel)
            panel->requiredFileTypeChanged = requireType;
        const bool accepted = RunModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
        if (panel)
            panel->requiredFileTypeChanged = nullptr;
        if (accessory) {
            // The accessory belongs to its owner, not to the panel that showed it.
            accessory->hide();
            accessory->setParent(nullptr);
        }
        if (!accepted)
            return std::nullopt;
        // A native dialog does not pass through accept(); its name is mended here.
        const QString chosen = dialog.selectedFiles().first();
        const QFileInfo info(chosen);
        return info.dir().filePath(ChosenSaveName(panel, info.fileName(), request.requiredExtension));
    }
};

PanelService*& replacement()
{
    static PanelService* service = nullptr;
    return service;
}

}  // namespace

QStringList AcceptedExtensions(const QString& extension)
{
    static const QStringList longForms[] = {{"jpg", "jpeg"}, {"tif", "tiff"}, {"pct", "pict"}};
    for (const QStringList& forms : longForms)
        if (forms.contains(extension, Qt::CaseInsensitive))
            return forms;
    return {extension.toLower()};
}

QString DescribedNameFilter(const QString& description, const QStringList& extensions)
{
    if (extensions.isEmpty())
        return QString();
    // The panel matches its filters without regard to case.
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns << "*." + extension.toLower();
    patterns.removeDuplicates();
    const QString list = QString("(%1)").arg(patterns.join(' '));
    return description.isEmpty() ? list : description + " " + list;
}

QString NameWithRequiredExtension(const QString& name, const QString& extension)
{
    if (extension.isEmpty() || name.isEmpty())
        return name;
    const QStringList accepted = AcceptedExtensions(extension);
    const int dot = name.lastIndexOf('.');
    if (dot > 0 && accepted.contains(name.mid(dot + 1), Qt::CaseInsensitive))
        return name;
    return name + "." + extension.toLower();
}

QString ChosenSaveName(SavePanel* panel, const QString& name, const QString& requiredExtension)
{
    // Only the last part of a typed path is the file's name; a dot in a folder's name is no
    // extension.
    const int nameStart = int(name.lastIndexOf('/')) + 1;
    const int dot = int(name.lastIndexOf('.'));
    if (panel && panel->typeForExtension && dot > nameStart && dot + 1 < name.size()) {
        const QString typed = name.mid(dot + 1);
        if (!AcceptedExtensions(panel->requiredFileType()).contains(typed, Qt::CaseInsensitive))
            panel->typeForExtension(typed);
    }
    return NameWithRequiredExtension(name, panel ? panel->requiredFileType() : requiredExtension);
}

QString NameWithExtensionReplaced(const QString& text, const QString& extension)
{
    if (extension.isEmpty())
        return text;
    // Only the last part of a typed path is the file's name; a dot in a folder's name is no
    // extension.
    const int nameStart = int(text.lastIndexOf('/')) + 1;
    if (nameStart >= text.size())
        return text;
    QString name = text;
    const int dot = int(text.lastIndexOf('.'));
    if (dot > nameStart)
        name.truncate(dot);
    return name + "." + extension.toLower();
}

QStringList TypedFileNames(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.contains('"'))
        return trimmed.isEmpty() ? QStringList() : QStringList{trimmed};
    // "one.jpg" "two.jpg": the names are the parts between the quotes.
    const QStringList parts = trimmed.split('"');
    QStringList names;
    for (int i = 1; i < parts.size(); i += 2)
        if (!parts[i].isEmpty())
            names << parts[i];
    return names;
}

void SavePanel::setRequiredFileType(const QString& extension, const QString& description)
{
    m_requiredFileType = extension;
    m_fileTypeDescription = description;
    if (requiredFileTypeChanged)
        requiredFileTypeChanged(extension);
}

PanelService& PanelService::shared()
{
    static DesktopPanelService desktop;
    return replacement() ? *replacement() : desktop;
}

void PanelService::replace(PanelService* service)
{
    replacement() = service;
}

}  // namespace platform
