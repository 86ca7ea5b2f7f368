/*
 * Moves a window so that its content rectangle is centred on an outer window's, or on the screen's
 * available area when no outer window is given; the size stays as it was.
 */
#include "WindowCentering.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

void centeringWindow(QWidget* window, QWidget* outerWindow)
{
    if (!window)
        return;
    if (!outerWindow) {
        centerOnScreen(window);
        return;
    }
    const QRect outer = outerWindow->geometry();
    const QSize size = window->size();
    // Rounding down matters when the window is larger than the outer one: 400 against 501 gives
    // -50.5 and so -51, where integer division would give -50.
    const int x = int(std::floor((outer.width() - size.width()) / 2.0));
    const int y = int(std::floor((outer.height() - size.height()) / 2.0));
    window->setGeometry(QRect(outer.topLeft() + QPoint(x, y), size));
}

void centerOnScreen(QWidget* window)
{
    if (!window)
        return;
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect visible = screen->availableGeometry();
    // Placed by its content rectangle, which is what the stored frames record too.
    window->setGeometry(visible.x() + (visible.width() - window->width()) / 2,
                        visible.y() + (visible.height() - window->height()) / 2, window->width(), window->height());
}
