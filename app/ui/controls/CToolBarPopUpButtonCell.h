// The cell of a pull-down toolbar button: faces and face state like the plain cell, a caption by
// number, and the small arrow that says a menu opens.
#pragma once

#include "CTaggedView.h"

#include <QImage>
#include <QString>

class QMenu;
class QPainter;

class CToolBarPopUpButtonCell : public CFaceCell {
public:
    void setEnableImage(const QImage& image) { m_pImageEnable = image; }
    void setDisableImage(const QImage& image) { m_pImageDisable = image; }
    void setFocusImage(const QImage& image) { m_pImageFocus = image; }
    void setPushedImage(const QImage& image) { m_pImagePushed = image; }
    const QImage& enableImage() const { return m_pImageEnable; }
    const QImage& faceForState() const;

    bool isFocus() const { return m_bFocus; }
    void changeButtonState(int state) override { _buttonStateFlag = state; }
    int getButtonState() const override { return _buttonStateFlag; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    void setTitleName_No(int number) { m_TitleName_No = number; }
    int titleNumber() const { return m_TitleName_No; }
    // Maps the caption number to the caption and sets the view's tooltip.
    const QString& getTitleName(QWidget* controlView);

    void setMenu(QMenu* menu) { m_menu = menu; }
    QMenu* menu() const { return m_menu; }
    void setPullsDown(bool pullsDown) { m_pullsDown = pullsDown; }
    bool pullsDown() const { return m_pullsDown; }
    void setPushedState(bool open) { m_PushedState = open; }

    void mouseDown();
    void mouseUp();
    void mouseEntered(QWidget* controlView);
    void mouseExited(QWidget* controlView);

    void drawInteriorWithFrame(QPainter& painter, const QRect& frame, QWidget* controlView);

private:
    QImage m_pImageDisable, m_pImageEnable, m_pImageFocus, m_pImagePushed;
    int m_TitleName_No = -1;
    QString m_TitleName;
    bool m_bFocus = false;
    bool m_PushedState = false;
    // A new pull-down cell shows its disabled face although it is enabled, until it is disabled
    // and enabled again, hovered or released.
    int _buttonStateFlag = 1;
    bool m_enabled = true;
    QMenu* m_menu = nullptr;
    bool m_pullsDown = true;
};
