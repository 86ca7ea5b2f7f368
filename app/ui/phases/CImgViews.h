// The document views of the stitch and save phases (the arrange phase has its own,
// CImgViewSelectPos). They grow their own content with each phase (the stitch cards and result,
// the save view with its crop frame); until then
// each is the phase's empty image area, which fills its scroll view.
#pragma once

#include <QWidget>

class CPhaseDocumentView : public QWidget {
public:
    explicit CPhaseDocumentView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class CImgViewStitch : public CPhaseDocumentView {};
