/*
 * Keeps one entry per unordered image pair: every lookup goes through Find, and Refuse and Accept
 * leave the log unchanged when the pair was never logged.
 */
#include "records/JointLog.h"

tagQLPROC_JOINT* JointLog::Find(int first, int second)
{
    for (tagQLPROC_JOINT& joint : m_joints)
        if ((joint.wFstImg == first && joint.wSndImg == second) ||
            (joint.wFstImg == second && joint.wSndImg == first))
            return &joint;
    return nullptr;
}

void JointLog::Log(const tagQLPROC_JOINT& entry)
{
    // The whole entry is overwritten, so the order of its images and an earlier Refuse or Accept
    // mark are replaced too.
    if (tagQLPROC_JOINT* known = Find(entry.wFstImg, entry.wSndImg))
        *known = entry;
    else
        m_joints.push_back(entry);
}

void JointLog::Refuse(int first, int second, int cause)
{
    if (tagQLPROC_JOINT* known = Find(first, second)) {
        known->chJoined = 0;
        known->chCause = static_cast<signed char>(cause);
    }
}

void JointLog::Accept(int first, int second)
{
    if (tagQLPROC_JOINT* known = Find(first, second)) {
        known->chJoined = 1;
        known->chCause = QLDEF_CAUSE_NO_OVERLAP;
    }
}
