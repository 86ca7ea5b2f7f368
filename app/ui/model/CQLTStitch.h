// The user interface's one way into the engine. The shell needs only whether the engine holds a
// stitch and the way to end it.
#pragma once

#include <QSizeF>

class CQLTStitch {
public:
    CQLTStitch();
    ~CQLTStitch();
    static CQLTStitch* GetCurrent();

    bool isInitialized() const { return _initialized; }
    void terminate() { _initialized = false; }

    // The save phase's crop switch and output size, kept for the full-size render.
    void set_cropping(bool cropping) { _cropping = cropping; }
    QSizeF get_save_image_org_size() const { return _saveImageOrgSize; }
    void set_save_image_org_size(int width, int height) { _saveImageOrgSize = QSizeF(width, height); }

private:
    bool _initialized = false;
    bool _cropping = true;
    QSizeF _saveImageOrgSize;
};
