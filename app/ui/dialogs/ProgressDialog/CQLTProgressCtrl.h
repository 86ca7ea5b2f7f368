// The progress dialog of every long piece of work: a title, two lines of text, a bar of 0 to 100
// and a Cancel button, in an application-modal session that the working code runs by hand
// between its steps (doDialog), since the work itself runs on the main thread.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

#include <QDialog>
class QLabel;
class QProgressBar;
class QPushButton;

class CQLTProgressCtrl : public QObject {
public:
    // What doDialog answers: the stop code of Cancel, and the platform's continue response,
    // which must not be taken for it.
    enum { kResponseCancel = 1002, kResponseContinue = -1002 };

    // Shows the window centred on the active window and begins the session.
    CQLTProgressCtrl();
    ~CQLTProgressCtrl() override;

    void setTitle(const QString& title);
    void setText1(const QString& text);
    void setText2(const QString& text);
    void setButtunText(const QString& text);
    // The button is enabled exactly when the value is 1.
    void setButtonState(int state);
    void setValue(double value);
    double getValue() const { return m_value; }

    // Runs the session once: pending events are handled (a click on Cancel among them) and the
    // answer is kResponseCancel from the first cancelled run on, kResponseContinue before it.
    int doDialog();
    void endDialog();
    void dialogCancel();

    QString title() const;
    QString text1() const;
    QString text2() const;
    QString buttonText() const;
    bool isButtonEnabled() const;
    bool isRunning() const { return m_running; }
    QDialog* window() const { return m_window; }

    // Tests watch every run of a session through this observer (it runs before the events are
    // handled, so it may cancel); empty: none.
    using RunObserver = std::function<void(CQLTProgressCtrl&)>;
    static void setRunObserver(RunObserver observer);

private:
    QPointer<QDialog> m_window;
    QLabel* _text1;
    QLabel* _text2;
    QProgressBar* _progressBar;
    QPushButton* _button;
    double m_value = 0;
    bool m_cancelled = false;
    bool m_running = false;
};
