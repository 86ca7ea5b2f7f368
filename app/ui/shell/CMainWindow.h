// The main window: it hands its closing, resizing, activation and zooming to the main window
// controller, which decides what they mean.
#pragma once

#include <QMainWindow>

class CPanoquiltCntr;

class CMainWindow : public QMainWindow {
public:
    CMainWindow();

    void setController(CPanoquiltCntr* controller) { m_controller = controller; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    CPanoquiltCntr* m_controller = nullptr;
};

// The window's content: the guidance pane, the tab strip, the phase pages and the status bar,
// laid out by the controller whenever the content changes size.
class CMainContentView : public QWidget {
public:
    explicit CMainContentView(QWidget* parent) : QWidget(parent) {}
    void setController(CPanoquiltCntr* controller) { m_controller = controller; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CPanoquiltCntr* m_controller = nullptr;
};
