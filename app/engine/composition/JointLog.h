// The pairs registered in the stitch in progress, with the evidence their registration
// found, for the caller to name a pair that was refused.
#pragma once

#include "qlproc.h"

struct PairEvidence;

void ClearJointLog();
// Records (or, for a pair registered again, replaces) the entry of a pair.
void LogJoint(int first, int second, const PairEvidence& evidence, bool joined,
              double panDegrees);
// Marks a logged pair refused, for a rule that looks at several pairs together.
void RefuseJoint(int first, int second);
unsigned long JointCount();
const tagQLPROC_JOINT* JointAt(unsigned long index);
