// The splash window: the application's picture with its version and copyright, shown at launch
// for two seconds or until it is clicked.
#pragma once

#include <QDialog>
#include <QLabel>

#include <functional>

class QEventLoop;

class CSplashWindow : public QDialog {
public:
    CSplashWindow();
};

class CSplashImageView : public QLabel {
public:
    explicit CSplashImageView(QWidget* parent, std::function<void()> stopModal)
        : QLabel(parent), m_stopModal(std::move(stopModal))
    {
    }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_stopModal;
};

class CSplashWindowCtrl {
public:
    CSplashWindowCtrl();
    ~CSplashWindowCtrl();

    void doModal();
    void stopModal();

    // How long the splash stays; tests shorten it.
    static void setDuration(double seconds);

    CSplashWindow* window() const { return m_window; }
    QLabel* text1;
    QLabel* text2;

private:
    CSplashWindow* m_window;
    CSplashImageView* m_image;
    QEventLoop* m_loop = nullptr;
};
