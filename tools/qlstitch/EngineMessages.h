// What an engine code means to the user: the application's alert for it, as a
// one-line message, and the exit status it ends qlstitch with.
#pragma once

#include "ExitStatus.h"

namespace qlstitch {

// The alert code the application derives from an engine code (0 for success).
int AlertCode(int engineCode);
// The alert of joins that each fit but do not fit together.
constexpr int kJoinsDoNotFitAlert = 11908;

// Throws the Failure for a non-zero engine code; `doing` names the step, for codes
// whose alert says nothing.
void ThrowIfEngineError(int engineCode, const char* doing);

}  // namespace qlstitch
