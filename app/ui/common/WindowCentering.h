// Placing a dialog centred on an outer window (on the screen when there is none); every dialog
// of the application is placed this way.
#pragma once

class QWidget;

void centeringWindow(QWidget* window, QWidget* outerWindow);
void centerOnScreen(QWidget* window);
