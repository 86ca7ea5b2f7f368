// The container of a phase's toolbar buttons. It draws nothing itself (the phase area's base
// picture shows through); it keeps the buttons marked for the right end at the right end.
#pragma once

#include <QWidget>

class CQLTToolBarView : public QWidget {
public:
    explicit CQLTToolBarView(QWidget* parent = nullptr) : QWidget(parent) {}

    void anchorToRightEnd(QWidget* child, int margin);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Anchor {
        QWidget* child;
        int margin;
    };
    QList<Anchor> m_anchors;
};
