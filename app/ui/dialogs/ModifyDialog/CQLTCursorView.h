// The pointer square: in point mode it follows the pointer over a photograph to show where a new
// pair would start. It lets every press through to the photograph beneath it.
#pragma once

#include "YUpFramedView.h"

class CQLTCursorView : public YUpFramedView {
public:
    explicit CQLTCursorView(QWidget* parent = nullptr);

    // Whether the square draws itself; the widget itself stays shown (QWidget's setVisible is
    // another thing).
    void setSquareVisible(bool visible);
    bool isSquareVisible() const { return _isVisible; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool _isVisible = true;
};
