// The document view of the save phase (the arrange and stitch phases have their own,
// CImgViewSelectPos and CImgViewStitch). It grows its content with the phase (the save view with
// its crop frame); until then it is the phase's empty image area, which fills its scroll view.
#pragma once

#include <QWidget>

class CPhaseDocumentView : public QWidget {
public:
    explicit CPhaseDocumentView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class CImgViewSave : public CPhaseDocumentView {};
