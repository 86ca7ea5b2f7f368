// The about box: the version, the number of localizations and the copyright.
#pragma once

#include <QDialog>

class QLabel;

class CAboutBoxWinCtrl : public QDialog {
public:
    static CAboutBoxWinCtrl* sharedAboutBox();
    static bool hasSharedAboutBox();
    // Released when the application terminates; the next request makes a new one.
    static void releaseShared();
    ~CAboutBoxWinCtrl() override;

    static int languageCount();

    QLabel* mInfoText1;
    QLabel* mInfoText2;

private:
    CAboutBoxWinCtrl();
};
