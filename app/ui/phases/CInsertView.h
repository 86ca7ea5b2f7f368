// The insert marker of the arrangement view while something is dragged over it: a green bar
// where a row or column takes the drop, or a green outline of the grid cell that takes it.
#pragma once

#include <QWidget>

class CInsertView : public QWidget {
public:
    explicit CInsertView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
