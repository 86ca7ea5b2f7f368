// The progress dialog of every long piece of work (gathering and merging photographs, changing
// the projection, correcting a joint, rendering at full size, opening photographs, writing a
// movie). The work runs on the main thread and pumps the dialog's application-modal session by
// hand between its steps; the dialog's button is the one way to stop it.
//
// The protocol: create it (the window shows, centred); set the title, texts and button text; run
// doDialog once before the work (1002: already cancelled, skip the work); after each step set
// the value and run doDialog, stopping at 1002; endDialog, then delete it.
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class CQLTProgressCtrl : public QDialog {
public:
    // The cancel code, and the platform's own continue answer: they must not be confused.
    enum { kCancelResponse = 1002, kContinueResponse = -1002 };

    CQLTProgressCtrl();
    ~CQLTProgressCtrl() override;

    // The dialog of the work running now, or null (one exists at a time).
    static CQLTProgressCtrl* current();

    void setTitle(const QString& title);
    void setText1(const QString& text);
    void setText2(const QString& text);
    void setButtunText(const QString& text);
    void setButtonState(int state);  // enabled exactly when 1
    void setValue(double percent);
    double getValue() const { return _value; }

    // Processes the pending events of the session once: 1002 once the button was clicked,
    // else the continue answer.
    int doDialog();
    void endDialog();
    void dialogCancel();

    QPushButton* _button;
    QProgressBar* _progressBar;
    QLabel* _text1;
    QLabel* _text2;

private:
    void waitUntilShown();
    void showFirstTime();
    bool _modalSession = false;
    bool _shown = false;
    bool _stopped = false;
    double _value = 0;
};
