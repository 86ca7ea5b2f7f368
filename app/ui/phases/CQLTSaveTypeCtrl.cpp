/*
 * Keeps the pop-up of file types and the save panel's required extension in step, in both
 * directions. A choice in the pop-up is looked up in the save type table by its localized title,
 * and the row found gives the panel its extension; an extension handed over by the panel selects
 * the matching entry. Titles are the only link between pop-up and table, so setupView has to run
 * before the still types can be found.
 */
#include "CQLTSaveTypeCtrl.h"

#include "SaveTypes.h"
#include "ui/PanelService.h"
#include "ui/StringsTable.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

const save::SaveTypeRow* CQLTSaveTypeCtrl::rowOfDisplayName(const QString& displayName)
{
    int count = 0;
    const save::SaveTypeRow* rows = save::SaveTypeRows(&count);
    for (int i = 0; i < count; ++i)
        if (platform::LocalizedString(rows[i].key) == displayName)
            return &rows[i];
    return nullptr;
}

CQLTSaveTypeCtrl::CQLTSaveTypeCtrl() : m_view(std::make_unique<QWidget>())
{
    view = m_view.get();
    text = new QLabel(view);
    popupButton = new QComboBox(view);
    auto* layout = new QHBoxLayout(view);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->addStretch(1);
    layout->addWidget(text);
    layout->addWidget(popupButton);
    layout->addStretch(1);
    // As the view comes from its resources: four still types whose titles setupView gives, and the
    // movie, titled already.
    for (int i = 0; i < 4; ++i)
        popupButton->addItem(QString());
    popupButton->addItem(platform::LocalizedString("#ImageTypePopupMenu_QuickTimeVR"));
    // The activated signal comes only from a choice by the user, not from setCurrentIndex.
    QObject::connect(popupButton, &QComboBox::activated, view, [this](int) { changeFileType(); });
}

CQLTSaveTypeCtrl::~CQLTSaveTypeCtrl() = default;

void CQLTSaveTypeCtrl::setupView()
{
    text->setText(platform::LocalizedString("#SaveTypeView.nib_ImageType"));
    const char* keys[] = {"#ImageTypePopupMenu_PICT", "#ImageTypePopupMenu_JPEG", "#ImageTypePopupMenu_BMP",
                          "#ImageTypePopupMenu_TIFF"};
    for (int i = 0; i < 4; ++i)
        popupButton->setItemText(i, platform::LocalizedString(keys[i]));
}

QString CQLTSaveTypeCtrl::fileType() const
{
    return popupButton->currentText();
}

void CQLTSaveTypeCtrl::setSaveFileType(const QString& displayName)
{
    // A title not in the pop-up gives -1, and the present choice stays.
    const int item = popupButton->findText(displayName);
    if (item >= 0)
        popupButton->setCurrentIndex(item);
}

void CQLTSaveTypeCtrl::setExtension(const QString& displayName, platform::SavePanel* panel)
{
    const save::SaveTypeRow* row = rowOfDisplayName(displayName);
    if (row && panel)
        panel->setRequiredFileType(row->extension, platform::LocalizedString(row->filterKey));
}

void CQLTSaveTypeCtrl::setPanel(platform::SavePanel* panel)
{
    // The panel is borrowed, and its handler below captures this controller, which must still
    // exist whenever the panel calls it.
    _panel = panel;
    if (!panel)
        return;
    // "graz.bmp" typed with TIFF chosen means a BMP file: the name says which type the user
    // wants, and the pop-up follows it rather than the name being given a second extension.
    panel->typeForExtension = [this](const QString& extension) {
        int count = 0;
        const save::SaveTypeRow* rows = save::SaveTypeRows(&count);
        for (int i = 0; i < count; ++i) {
            // Case is ignored, so "BMP" and "bmp" pick the same row; the first row that accepts
            // the extension decides.
            if (!platform::AcceptedExtensions(rows[i].extension).contains(extension, Qt::CaseInsensitive))
                continue;
            const int item = popupButton->findText(platform::LocalizedString(rows[i].key));
            if (item < 0)
                return false;
            popupButton->setCurrentIndex(item);
            // Called directly because setting the index from code does not emit activated; without
            // it the panel would keep the former extension.
            changeFileType();
            return true;
        }
        return false;
    };
}

void CQLTSaveTypeCtrl::changeFileType()
{
    setExtension(fileType(), _panel);
}
