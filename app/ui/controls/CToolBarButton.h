// A plain toolbar button: a large picture with a caption under it, four faces composed from an
// icon picture on the state's background, and hover feedback while its tracking is installed.
#pragma once

#include "CToolBarButtonCell.h"
#include "CToolBarFaceButton.h"

#include <functional>
#include <memory>

class CToolBarButton : public CToolBarFaceButton {
public:
    explicit CToolBarButton(QWidget* parent = nullptr);
    ~CToolBarButton() override;

    CToolBarButtonCell* cell() { return m_cell.get(); }
    CToolBarFaceCell* faceCell() override { return m_cell.get(); }

    // The short name from which the caption and the tooltip come ("FileOpen", "Big", ...).
    void setTitle(const QString& nameKey);
    void setAction(std::function<void()> action);

    // Hover feedback runs only while the tracking is installed.
    void setTrackingRect();
    void deleteButtonTrackingRect();

    // The press and hover steps, also reached directly by tests and by the help button.
    virtual void mouseDown(const QPoint& where);
    virtual void mouseUp(const QPoint& where);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    static int nextTrackingTag();

    QImage _btn_small;
    bool _buttonDown = false;

private:
    std::unique_ptr<CToolBarButtonCell> m_cell;
};
