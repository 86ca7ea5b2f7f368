// The help window: the page titles on the left, the page text on the right. The pages come from
// the strings table, numbered from 1 until a number is missing.
#pragma once

template <class T>
class SharedInstance;

#include <QDialog>
#include <QRect>
#include <QVariantMap>

class QTableWidget;
class QTextEdit;

class HelpWindowCntr : public QDialog {
public:
    static HelpWindowCntr* sharedHelpWindowCntr();
    static void releaseShared();
    static bool hasShared();

    void showHelpWindowWithOuterWindow(QWidget* outerWindow, bool isModal);

    // Table data source.
    int numberOfRowsInTableView() const { return int(helpArray.size()); }
    QVariant tableView_objectValueForTableColumn_row(const QString& columnIdentifier, int row) const;
    void tableViewSelectionDidChange();

    const QList<QVariantMap>& pages() const { return helpArray; }
    QTableWidget* tableView() const { return mTblView; }
    QTextEdit* textView() const { return mTxtView; }
    QRect initialFrame() const { return initialWindowRect; }
    bool isRunningModal() const { return m_runningModal; }

    // The pages as the strings table holds them, and their checks.
    static QList<QVariantMap> set_help_str_array();
    static void check_help_str_array(const QList<QVariantMap>& pages);

private:
    friend class SharedInstance<HelpWindowCntr>;
    HelpWindowCntr();
    void awakeFromNib();
    void reloadData();

    QTableWidget* mTblView;
    QTextEdit* mTxtView;
    QList<QVariantMap> helpArray;
    QRect initialWindowRect;
    bool m_runningModal = false;
};
