// A phase's empty image area, which fills its scroll view; the phases' own document views
// (CImgViewSelectPos, CImgViewStitch, CImgViewSave) replace it as they grow their content.
#pragma once

#include <QWidget>

class CPhaseDocumentView : public QWidget {
public:
    explicit CPhaseDocumentView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
