// The coloured container of the joint modification dialog's guidance area: the animation on the
// left, the titled guidance text beside it.
#pragma once

#include <QWidget>

class CQLTGuidanceView : public QWidget {
public:
    explicit CQLTGuidanceView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
