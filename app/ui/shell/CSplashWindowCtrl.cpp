/*
 * Shows a picture with two lines of text and holds its caller in a local event loop until time
 * runs out or the picture is clicked. Both ways end in the quit of that loop, after which doModal
 * closes the window. The window itself stays allocated until the controller is destroyed.
 */
#include "CSplashWindowCtrl.h"

#include "common/WindowCentering.h"
#include "ui/Pictures.h"
#include "ui/StringsTable.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>

namespace {

double& splashSeconds()
{
    static double seconds = 2.0;
    return seconds;
}

}  // namespace

CSplashWindow::CSplashWindow()
{
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
}

void CSplashImageView::mousePressEvent(QMouseEvent* event)
{
    if (m_stopModal)
        m_stopModal();
    QLabel::mousePressEvent(event);
}

CSplashWindowCtrl::CSplashWindowCtrl() : m_window(new CSplashWindow)
{
    const QImage picture = platform::ImageNamed("Splash");
    const QSize size = picture.isNull() ? QSize(480, 300) : picture.size();
    m_window->setFixedSize(size);
    m_image = new CSplashImageView(m_window, [this] { stopModal(); });
    m_image->setGeometry(0, 0, size.width(), size.height());
    m_image->setPixmap(QPixmap::fromImage(picture));
    // The labels are made after the picture and so lie above it; being transparent to the mouse,
    // they let clicks through to it. At 480 by 300 the lines start at y 248 and 268, each 432
    // wide.
    auto makeText = [&](int y, int pixels) {
        auto* field = new QLabel(m_window);
        field->setAttribute(Qt::WA_TransparentForMouseEvents);
        QFont font = field->font();
        font.setPixelSize(pixels);
        field->setFont(font);
        QPalette palette = field->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        field->setPalette(palette);
        field->setGeometry(24, y, size.width() - 48, pixels + 6);
        return field;
    };
    text1 = makeText(size.height() - 52, 13);
    text2 = makeText(size.height() - 32, 11);
}

CSplashWindowCtrl::~CSplashWindowCtrl()
{
    delete m_window;
}

void CSplashWindowCtrl::setDuration(double seconds)
{
    splashSeconds() = seconds;
}

void CSplashWindowCtrl::stopModal()
{
    // Null unless doModal is waiting, so a call at another time does nothing.
    if (m_loop)
        m_loop->quit();
}

void CSplashWindowCtrl::doModal()
{
    text1->setText(platform::LocalizedString("#SplashWindow.nib_Version"));
    text2->setText(platform::LocalizedString("#SplashWindow.nib_Copyright"));
    centerOnScreen(m_window);
    m_window->show();
    m_window->raise();
    QEventLoop loop;
    m_loop = &loop;
    // The loop is also the timer's context object: if a click ends it early, the pending timeout
    // is dropped with the loop and cannot reach a dead object.
    QTimer::singleShot(int(splashSeconds() * 1000), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    m_loop = nullptr;
    m_window->close();
}
