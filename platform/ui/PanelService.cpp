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
    std::function<QString()> requiredExtension;

    void accept() override
    {
        auto* name = findChild<QLineEdit*>("fileNameEdit");
        if (name && requiredExtension && !name->text().trimmed().isEmpty())
            name->setText(NameWithRequiredExtension(name->text().trimmed(), requiredExtension()));
        QFileDialog::accept();
    }
};

class DesktopPanelService : public PanelService {
public:
    std::optional<QStringList> runOpenPanel(const OpenPanelRequest& request) override
    {
        QFileDialog dialog(QApplication::activeWindow(), request.title, request.directory);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        if (request.canChooseDirectories)
            dialog.setFileMode(QFileDialog::Directory);
        else
            dialog.setFileMode(request.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        if (!request.extensions.isEmpty())
            dialog.setNameFilter(NameFilter(request.extensions));
        if (request.shouldShowFilename) {
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            dialog.setProxyModel(new HidingProxy(request.shouldShowFilename));
        }
        if (RunModal(dialog) != QDialog::Accepted)
            return std::nullopt;
        return dialog.selectedFiles();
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
            const QString description = panel ? panel->fileTypeDescription() : QString();
            dialog.setNameFilter(extension.isEmpty() ? QString()
                                                     : DescribedNameFilter(description, AcceptedExtensions(extension)));
            // The name shown follows the type, as the user would expect from the type pop-up.
            if (auto* name = dialog.findChild<QLineEdit*>("fileNameEdit"); name && !extension.isEmpty()) {
                QString text = name->text();
                const int dot = text.lastIndexOf('.');
                if (dot > 0)
                    text.truncate(dot);
                if (!text.isEmpty())
                    name->setText(text + "." + extension.toLower());
            }
        };
        auto currentType = [panel, &request] { return panel ? panel->requiredFileType() : request.requiredExtension; };
        dialog.requiredExtension = currentType;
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
        return info.dir().filePath(NameWithRequiredExtension(info.fileName(), currentType()));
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
