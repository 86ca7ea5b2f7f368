// A joint marker over the result card: a small green frame over the area where two neighbouring
// photographs meet. The marker under the mouse is highlighted; a click posts "showModifyDialog"
// with the joint, which opens the joint modification dialog.
#pragma once

#include "model/QLTypes.h"

#include <QWidget>

class CQLTJointPointView : public QWidget {
public:
    explicit CQLTJointPointView(QWidget* parent = nullptr);

    void setParam(const qlt_SJointInfo& param) { _param = param; }
    const qlt_SJointInfo& param() const { return _param; }
    void setHilite(bool hilite) { _hilite = hilite; }
    bool isHilite() const { return _hilite; }

    // The platform follows the mouse over the marker by itself; these keep the record of it.
    void setupTrackingRect();
    void deleteTrackingRect();
    bool hasTrackingRect() const { return _trackingTag != 0; }

    // The "showModifyDialog" notification of this marker's joint.
    void postShowModifyDialog();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool _hilite = false;
    QRect _lastTrackingRect;
    int _trackingTag = 0;
    qlt_SJointInfo _param;
};
