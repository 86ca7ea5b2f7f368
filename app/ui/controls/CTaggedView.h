// Views that controllers find by tag, as the buttons of the toolbars and the phase tabs are.
#pragma once

#include <QWidget>

// The face state of a button (0 enabled or current, 1 disabled or choosable, 2 hovered or
// default, 3 pushed), kept by a toolbar button's cell or by a tab button itself.
class CFaceCell {
public:
    virtual ~CFaceCell() = default;
    virtual void changeButtonState(int state) = 0;
    virtual int getButtonState() const = 0;
};

class CTaggedView : public QWidget {
public:
    explicit CTaggedView(QWidget* parent = nullptr) : QWidget(parent) {}

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // The cell of a toolbar button; none for other views.
    virtual CFaceCell* faceCell() { return nullptr; }

private:
    int m_tag = 0;
};

// The subviews of a container with the given tag, in the order they were added.
CTaggedView* FindTaggedSubview(QWidget* container, int tag);
QList<CTaggedView*> TaggedSubviews(QWidget* container);
