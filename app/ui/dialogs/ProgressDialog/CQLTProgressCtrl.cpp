/*
 * Shows a modal progress window that stays responsive only because the working code keeps calling
 * doDialog between its steps. The button and a rejected dialog both just set a flag, which
 * doDialog reports as its answer; stopping the work is up to the caller. Texts and value may be
 * changed at any time in between, and endDialog or the destructor takes the window away.
 */
#include "CQLTProgressCtrl.h"

#include "shell/WindowCentering.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

CQLTProgressCtrl::RunObserver& Observer()
{
    static CQLTProgressCtrl::RunObserver observer;
    return observer;
}

}  // namespace

void CQLTProgressCtrl::setRunObserver(RunObserver observer)
{
    Observer() = std::move(observer);
}

CQLTProgressCtrl::CQLTProgressCtrl()
{
    QWidget* outer = QApplication::activeWindow();
    // CustomizeWindowHint drops the default title-bar controls and leaves the title. Escape still
    // rejects the dialog and thus counts as Cancel.
    m_window = new QDialog(outer, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_window->setObjectName("ProgressDialog");
    m_window->setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(20, 16, 20, 14);
    layout->setSpacing(8);
    _text1 = new QLabel(m_window);
    _text2 = new QLabel(m_window);
    _text2->setTextFormat(Qt::PlainText);
    _text1->setTextFormat(Qt::PlainText);
    _progressBar = new QProgressBar(m_window);
    _progressBar->setRange(0, 100);
    _progressBar->setValue(0);
    _progressBar->setTextVisible(false);
    _button = new QPushButton(m_window);
    // Otherwise QDialog would make its only button the default one, and Enter would cancel the
    // work.
    _button->setAutoDefault(false);
    layout->addWidget(_text1);
    layout->addWidget(_text2);
    layout->addWidget(_progressBar);
    layout->addWidget(_button, 0, Qt::AlignRight);
    m_window->setFixedWidth(380);
    connect(_button, &QPushButton::clicked, this, [this] { dialogCancel(); });
    // Closing the window by its title bar is the same as Cancel.
    connect(m_window, &QDialog::rejected, this, [this] { dialogCancel(); });
    // Sized before centring, which needs the final height.
    m_window->adjustSize();
    centeringWindow(m_window, outer);
    m_window->show();
    m_running = true;
}

CQLTProgressCtrl::~CQLTProgressCtrl()
{
    endDialog();
    // The pointer is null if the outer window, as parent, has already destroyed the dialog;
    // deleting null does nothing.
    delete m_window;
}

void CQLTProgressCtrl::setTitle(const QString& title)
{
    m_window->setWindowTitle(title);
}

void CQLTProgressCtrl::setText1(const QString& text)
{
    _text1->setText(text);
}

void CQLTProgressCtrl::setText2(const QString& text)
{
    _text2->setText(text);
}

void CQLTProgressCtrl::setButtunText(const QString& text)
{
    _button->setText(text);
}

void CQLTProgressCtrl::setButtonState(int state)
{
    _button->setEnabled(state == 1);
}

void CQLTProgressCtrl::setValue(double value)
{
    // The exact value is kept for getValue while the bar drops the fraction: 42.9 shows as 42.
    m_value = value;
    _progressBar->setValue(int(value));
}

int CQLTProgressCtrl::doDialog()
{
    // Once cancelled or ended, no more events are handled here, and the answer stays the same.
    if (m_running && !m_cancelled) {
        if (Observer())
            Observer()(*this);
        QApplication::processEvents();
    }
    // Read after the events, so a click handled in this very run is already reported.
    return m_cancelled ? kResponseCancel : kResponseContinue;
}

void CQLTProgressCtrl::endDialog()
{
    if (!m_running)
        return;
    m_running = false;
    if (m_window)
        m_window->hide();
}

void CQLTProgressCtrl::dialogCancel()
{
    m_cancelled = true;
}

QString CQLTProgressCtrl::title() const
{
    return m_window->windowTitle();
}

QString CQLTProgressCtrl::text1() const
{
    return _text1->text();
}

QString CQLTProgressCtrl::text2() const
{
    return _text2->text();
}

QString CQLTProgressCtrl::buttonText() const
{
    return _button->text();
}

bool CQLTProgressCtrl::isButtonEnabled() const
{
    return _button->isEnabled();
}
