// Calls back whenever the parent of a view changes size, following the view when it moves to
// another parent: the phase views fill their scroll view and lay themselves out again with it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class ParentResizeWatcher : public QObject {
public:
    ParentResizeWatcher(QWidget* view, std::function<void()> onParentResize);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchParent();

    QWidget* m_view;
    std::function<void()> m_onParentResize;
    QPointer<QWidget> m_parent;
};
