// A joint dialog that records the joints it was opened for and closes at once, installed in
// place of the program's own for as long as the recorder lives.
#pragma once

#include "dialogs/ModifyDialog/CQLTModifyDialogCtrl.h"
#include "shell/CPanoquiltCntr.h"

#include <functional>
#include <memory>
#include <vector>

class JointDialogRecorder {
public:
    JointDialogRecorder()
    {
        CPanoquiltCntr::setModifyDialogFactory([this] { return std::make_unique<Dialog>(&seen, &whileOpen); });
    }
    ~JointDialogRecorder() { CPanoquiltCntr::setModifyDialogFactory({}); }
    JointDialogRecorder(const JointDialogRecorder&) = delete;
    JointDialogRecorder& operator=(const JointDialogRecorder&) = delete;

    std::vector<qlt_SJointInfo> seen;
    // Run while each dialog is open, before it is cancelled.
    std::function<void()> whileOpen;

private:
    struct Dialog : CQLTModifyDialogCtrl {
        Dialog(std::vector<qlt_SJointInfo>* seen, std::function<void()>* whileOpen) : m_seen(seen), m_whileOpen(whileOpen) {}
        void setParam(const qlt_SJointInfo& joint) override { m_seen->push_back(joint); }
        void subGuidanceVisible(bool) override {}
        void guidanceVisible(bool) override {}
        QWidget* window() const override { return nullptr; }
        int doDialog() override
        {
            if (*m_whileOpen)
                (*m_whileOpen)();
            return CQLTModifyDialogCtrl::kResultCancel;
        }
        std::vector<qlt_SJointInfo>* m_seen;
        std::function<void()>* m_whileOpen;
    };
};
