// The scroll view of a phase's document view.
#pragma once

#include <QScrollArea>

class CImgScrollView : public QScrollArea {
public:
    explicit CImgScrollView(QWidget* parent = nullptr);

    // The origin of the visible part of the document, and scrolling it there.
    QPointF documentVisibleOrigin() const;
    void scrollPoint(const QPointF& point);
    QSizeF contentSize() const;
};
