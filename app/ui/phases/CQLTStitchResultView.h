// The merged panorama's card in the stitch phase: the preview at the phase's zoom with a margin
// of 16 points and, while the model's display-joints flag is on, a marker over every joint the
// merge has reached.
#pragma once

#include "CQLTItemView.h"

#include <QList>

class CQLTJointPointView;

class CQLTStitchResultView : public CQLTItemView {
public:
    explicit CQLTStitchResultView(QWidget* parent = nullptr);
    ~CQLTStitchResultView() override;

    bool isStitched() const override { return true; }
    void update() override;

    // Finds the joints from the stitch bridge's last record, then shows or removes the markers.
    void createJointView();
    void make_joints(bool shift);
    void make_new_joints();
    void deleteAllJointView();
    void deleteJointTrackingRect();
    // Highlights the marker under a point in window coordinates: the one added last wins.
    void updateHilite(const QPoint& windowPoint);

    const QList<qlt_SJointInfo>& joints() const { return _jointsArray; }
    const QList<CQLTJointPointView*>& jointViews() const { return _jointsViewArray; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QList<qlt_SJointInfo> _jointsArray;
    QList<CQLTJointPointView*> _jointsViewArray;
    int _horNoOfImg = 0;
    int _verNoOdImg = 0;
    int _stitchCnt = 0;
};
