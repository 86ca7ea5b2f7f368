#include "CQLTProgressCtrl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {
CQLTProgressCtrl* sCurrent = nullptr;
}

CQLTProgressCtrl::CQLTProgressCtrl()
{
    _text1 = new QLabel(this);
    _text2 = new QLabel(this);
    _progressBar = new QProgressBar(this);
    _progressBar->setRange(0, 100);
    _progressBar->setValue(0);
    _progressBar->setTextVisible(false);
    _button = new QPushButton(this);
    connect(_button, &QPushButton::clicked, this, [this] { dialogCancel(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(_button);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 14);
    layout->setSpacing(8);
    layout->addWidget(_text1);
    layout->addWidget(_text2);
    layout->addWidget(_progressBar);
    layout->addLayout(buttons);
    setFixedWidth(380);
    // Closing the window is no way out of the work: only the button stops it.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                   ~(Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint));

    // The session: an application-modal window, so no other window takes input while it runs.
    setWindowModality(Qt::ApplicationModal);
    _modalSession = true;
    sCurrent = this;
}

void CQLTProgressCtrl::showFirstTime()
{
    // Shown at the first run, once its user has given it its title, texts and button: never an
    // empty box with an unlabelled button, however briefly.
    _shown = true;
    adjustSize();
    QWidget* outer = QApplication::activeWindow();
    const QRect area = outer ? outer->frameGeometry()
                             : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                                 : QRect(0, 0, 800, 600));
    move(area.center() - rect().center());
    show();
    waitUntilShown();
}

void CQLTProgressCtrl::waitUntilShown()
{
    // The work runs the session only between its steps, which may be seconds apart: a window
    // the window manager has not mapped by the first run would stay an unpainted box until
    // the next. Its first picture is waited for, a short while at most.
    constexpr int kMostMilliseconds = 500;
    QElapsedTimer waited;
    waited.start();
    while (!(windowHandle() && windowHandle()->isExposed()) && waited.elapsed() < kMostMilliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    repaint();
}

CQLTProgressCtrl::~CQLTProgressCtrl()
{
    endDialog();
    if (sCurrent == this)
        sCurrent = nullptr;
}

CQLTProgressCtrl* CQLTProgressCtrl::current()
{
    return sCurrent;
}

void CQLTProgressCtrl::setTitle(const QString& title)
{
    setWindowTitle(title);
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

void CQLTProgressCtrl::setValue(double percent)
{
    _value = percent;
    _progressBar->setValue(int(std::lround(std::clamp(percent, 0.0, 100.0))));
}

int CQLTProgressCtrl::doDialog()
{
    if (_modalSession && !_shown)
        showFirstTime();
    if (_modalSession && !_stopped)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    return _stopped ? kCancelResponse : kContinueResponse;
}

void CQLTProgressCtrl::endDialog()
{
    if (!_modalSession)
        return;
    _modalSession = false;
    hide();
}

void CQLTProgressCtrl::dialogCancel()
{
    _stopped = true;
}
