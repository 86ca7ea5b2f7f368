/*
 * Shows the help pages as a list of titles beside the text of the selected one. The pages are read
 * from the strings table once, in the constructor, into helpArray, and a table row is the index of
 * its page there. Each new showing refills the list, selects the first page, restores the initial
 * size and centres the window before running it modally or as a normal window. Missing texts are
 * reported as internal errors.
 */
#include "HelpWindowCntr.h"

#include "common/SharedInstance.h"

#include "common/WindowCentering.h"
#include "ui/InternalError.h"
#include "ui/ModalRun.h"
#include "ui/StringsTable.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QTextEdit>

namespace {

constexpr char kTitleColumn[] = "title";
constexpr char kHelpTitle[] = "Help_Title";
constexpr char kHelpContents[] = "Help_Contents";

QFont UserFont12()
{
    QFont font;
    font.setPixelSize(12);
    return font;
}

}  // namespace

HelpWindowCntr* HelpWindowCntr::sharedHelpWindowCntr()
{
    return SharedInstance<HelpWindowCntr>::get();
}

void HelpWindowCntr::releaseShared()
{
    SharedInstance<HelpWindowCntr>::release();
}

HelpWindowCntr::HelpWindowCntr()
{
    // The window as laid out: a list of titles beside the text of the chosen page.
    resize(620, 420);
    auto* splitter = new QSplitter(this);
    // Starts without rows; reloadData() fills it at each new showing.
    mTblView = new QTableWidget(0, 1, splitter);
    mTblView->horizontalHeader()->hide();
    mTblView->verticalHeader()->hide();
    mTblView->horizontalHeader()->setStretchLastSection(true);
    mTblView->setSelectionBehavior(QAbstractItemView::SelectRows);
    mTblView->setSelectionMode(QAbstractItemView::SingleSelection);
    mTblView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mTblView->setShowGrid(false);
    mTxtView = new QTextEdit(splitter);
    mTxtView->setReadOnly(true);
    splitter->setSizes({200, 420});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(splitter);
    connect(mTblView, &QTableWidget::itemSelectionChanged, this, [this] { tableViewSelectionDidChange(); });

    helpArray = set_help_str_array();
    check_help_str_array(helpArray);
    awakeFromNib();
}

void HelpWindowCntr::awakeFromNib()
{
    // Kept so that each new showing starts at the laid-out size, whatever the user resized the
    // window to before.
    initialWindowRect = geometry();
    mTxtView->setFont(UserFont12());
    setMinimumSize(320, 240);
    setWindowTitle(platform::LocalizedString("#HelpWindow_Help"));
}

// Pages are numbered from 1 without gaps, and the first missing title ends the search: with titles
// 01, 02 and 04 in the table, two pages are read. %02d pads to two digits, so page 3 looks for
// #Help_Page03Title.
QList<QVariantMap> HelpWindowCntr::set_help_str_array()
{
    QList<QVariantMap> pages;
    for (int n = 1;; ++n) {
        const QString titleKey = QString::asprintf("#Help_Page%02dTitle", n);
        if (!platform::StringsTable::mainTable().contains(titleKey))
            break;
        const QString title = platform::LocalizedString(titleKey);
        const QString contentsKey = QString::asprintf("#Help_Page%02dContents", n);
        // A page without contents stays in the list with an empty text, and check_help_str_array()
        // reports it.
        const QString contents = platform::StringsTable::mainTable().contains(contentsKey)
                                     ? platform::LocalizedString(contentsKey)
                                     : QString();
        pages.append({{kHelpTitle, title}, {kHelpContents, contents}});
    }
    if (pages.isEmpty())
        platform::ReportInternalError("readHelpTitleError");
    return pages;
}

// Reports only and removes nothing, so rows and pages keep matching. An empty list passes here,
// having been reported when it was read.
void HelpWindowCntr::check_help_str_array(const QList<QVariantMap>& pages)
{
    for (const QVariantMap& page : pages) {
        if (page.value(kHelpTitle).toString().isEmpty())
            platform::ReportInternalError("HelpTitleError");
        if (page.value(kHelpContents).toString().isEmpty())
            platform::ReportInternalError("HelpContentsError");
    }
}

// An unknown column or a row outside the list gives an invalid QVariant, which turns into an empty
// title.
QVariant HelpWindowCntr::tableView_objectValueForTableColumn_row(const QString& columnIdentifier, int row) const
{
    if (columnIdentifier != kTitleColumn || row < 0 || row >= helpArray.size())
        return QVariant();
    return helpArray[row].value(kHelpTitle);
}

void HelpWindowCntr::reloadData()
{
    // Refilling and reselecting could otherwise call tableViewSelectionDidChange() midway, where
    // an empty selection counts as an error. The text view is not updated either, so the caller
    // has to do that.
    const QSignalBlocker blocker(mTblView);
    const int selected = mTblView->currentRow();
    mTblView->setRowCount(numberOfRowsInTableView());
    for (int row = 0; row < numberOfRowsInTableView(); ++row) {
        auto* item = new QTableWidgetItem(tableView_objectValueForTableColumn_row(kTitleColumn, row).toString());
        item->setForeground(QColor::fromRgbF(0, 0.6f, 0, 1));
        item->setFont(UserFont12());
        // The table takes ownership of the item and deletes the one it replaces.
        mTblView->setItem(row, 0, item);
    }
    if (selected >= 0 && selected < mTblView->rowCount())
        mTblView->selectRow(selected);
}

void HelpWindowCntr::tableViewSelectionDidChange()
{
    const QList<QTableWidgetItem*> selected = mTblView->selectedItems();
    if (selected.isEmpty()) {
        platform::ReportInternalError("Error");
        return;
    }
    // One column and single selection make the first item enough to find the row.
    const int row = selected.first()->row();
    if (row < 0 || row >= helpArray.size())
        return;
    // Set as plain text, so markup characters in a page appear as written.
    mTxtView->setPlainText(helpArray[row].value(kHelpContents).toString());
    // Starts the new page at its top instead of where the last one was scrolled to.
    mTxtView->verticalScrollBar()->setValue(0);
}

void HelpWindowCntr::showHelpWindowWithOuterWindow(QWidget* outerWindow, bool isModal)
{
    // An open window is not filled or placed again, so the page being read stays. A modal request
    // then returns at once without starting a session.
    if (isVisible()) {
        if (!isModal) {
            raise();
            activateWindow();
        }
        return;
    }
    reloadData();
    if (numberOfRowsInTableView() > 0) {
        mTblView->selectRow(0);
        // Called by hand because selectRow() signals only a change: if row 0 is still selected
        // from the last showing, nothing would load its text. When the signal does fire, the same
        // text is simply set twice.
        tableViewSelectionDidChange();
    }
    // Comes before the centring, which depends on the window's size.
    setGeometry(initialWindowRect);
    centeringWindow(this, outerWindow);
    if (isModal) {
        // The dialog's own session: Escape, the close box and every button end it through done(),
        // so none of them can leave it running behind a hidden window.
        setWindowModality(Qt::ApplicationModal);
        m_runningModal = true;
        platform::RunModal(*this);
        m_runningModal = false;
        return;
    }
    // Undoes the modality left by an earlier modal showing. It must precede show(), since Qt
    // applies a change of modality only when the window is next shown.
    setWindowModality(Qt::NonModal);
    show();
    raise();
    activateWindow();
}

bool HelpWindowCntr::hasShared()
{
    return SharedInstance<HelpWindowCntr>::existing() != nullptr;
}
