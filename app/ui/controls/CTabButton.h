// One phase tab: four face pictures (current, choosable, default highlight, pressed) and a
// centred white title.
#pragma once

#include "CTaggedView.h"

#include <QImage>

#include <functional>

class QLabel;

class CTabButton : public CTaggedView {
public:
    enum FaceState { kCurrentFace = 0, kChoosableFace = 1, kFocusFace = 2, kPushedFace = 3 };

    explicit CTabButton(QWidget* parent = nullptr);

    // "SelectPos", "Stitch" or "Save"; other names leave the title as it is.
    void setTitleName(const QString& name);
    const QString& getTitleName() const { return _titleName; }
    void setTextField();
    qreal getTextFieldWidth() const;
    QLabel* textField() const { return _textField; }

    void setButtonSelected(bool selected) { _isSelected = selected; }
    bool isSelected() const { return _isSelected; }

    void setEnableImage(const QImage& image) { _enableImage = image; }
    void setBackImage(const QImage& image) { _backImage = image; }
    void setFocusImage(const QImage& image) { _focusImage = image; }
    void setPushedImage(const QImage& image) { _pushImage = image; }
    const QImage& enableImage() const { return _enableImage; }
    const QImage& backImage() const { return _backImage; }
    const QImage& focusImage() const { return _focusImage; }
    const QImage& pushedImage() const { return _pushImage; }

    void changeButtonState(int state) { _buttonStateFlag = state; }
    int getButtonState() const { return _buttonStateFlag; }
    // The picture drawn now follows the face state; a state outside 0 to 3 keeps the last one.
    void setTagImage();
    const QImage& image() const { return m_image; }

    void setAction(std::function<void(CTabButton*)> action) { m_action = std::move(action); }
    // A click as the tracking of a press and its release inside would end.
    void performClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeTextField();

    bool _isSelected = false;
    QString _titleName;
    QLabel* _textField;
    int _buttonStateFlag = kChoosableFace;
    QImage _enableImage, _backImage, _pushImage, _focusImage;
    QImage m_image;
    bool m_pressed = false;
    std::function<void(CTabButton*)> m_action;
};
