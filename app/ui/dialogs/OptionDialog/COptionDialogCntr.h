// The options dialog as the rest of the application talks to it: it runs the dialog and, when a
// new preview size was chosen, tells the user that it applies from the next start and stores it.
#pragma once

template <class T>
class SharedInstance;

class COptionDialogModel;
class COptionDialogWinCntr;
class CPreferences;
class QObject;
class QWidget;

class COptionDialogCntr {
public:
    static COptionDialogCntr* sharedOptionDialogCntr();
    // Releases the triple; the next request reads the preferences again.
    static void releaseShared();

    void centeringWindow(QWidget* outerWindow, QObject* sender);
    int showDialog();
    int middleSize() const;
    void setMiddleSize(int size);

    CPreferences* preferences;
    COptionDialogWinCntr* myWinCntr;
    COptionDialogModel* myModel;

private:
    friend class SharedInstance<COptionDialogCntr>;
    COptionDialogCntr();
};
