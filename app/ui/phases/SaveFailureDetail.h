// What the alert of a failed save adds below its message: why, in the user's words.
#pragma once

#include "FinalImageSaver.h"

#include <QString>

// The folder the user may not write in, the full disk, or the writer's own reason about the file.
QString SaveFailureDetail(const save::SaveOutcome& outcome, const QString& destination);
