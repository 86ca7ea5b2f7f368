// The lens dialog as the merge settings dialog talks to it: it runs the dialog, checks the lens
// the user typed and, after OK, adds it to the user's lenses in the preferences.
#pragma once

class CLensDialogModel;
class CLensDialogWinCntr;
class CPreferences;
class QObject;
class QString;
class QWidget;

class CLensDialogCntr {
public:
    static CLensDialogCntr* sharedLensDialogCntr();

    // 1001 after OK (the lens is in the preferences), 1002 after Cancel.
    int showDialog();
    void centeringWindow(QWidget* outerWindow, QObject* sender);
    // A focal length from 20 to 10000 mm that the user has not added under the same name already;
    // otherwise the alert that says why, and false.
    bool checkFocalLengthData();
    void setFocalLength(int focalLength);
    void setLensName(const QString& name);

    CPreferences* preferences;
    CLensDialogWinCntr* myWinCntr;
    CLensDialogModel* myModel;

private:
    CLensDialogCntr();
};
