// The joint-modification dialog as the main window controller and the Guidance command see it.
// The dialog itself implements this and is made through the factory the main window controller
// holds.
#pragma once

#include "model/QLTypes.h"

class QWidget;

class CQLTModifyDialogCtrl {
public:
    virtual ~CQLTModifyDialogCtrl() = default;

    virtual void setParam(const qlt_SJointInfo& joint) = 0;
    virtual void subGuidanceVisible(bool visible) = 0;
    virtual void guidanceVisible(bool visible) = 0;
    virtual QWidget* window() const = 0;
    // Runs the dialog modally until it ends.
    virtual void doDialog() = 0;
};
