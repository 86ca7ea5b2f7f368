// The alert of a temporary file (a photograph's work file, the full-size render) that could not
// be written: the disk-space text only when the disk of the temporary folder is short of room
// for it, else the write failure itself, naming the folder.
#pragma once

#include <QString>

// The message's key for a write of bytesNeeded into a folder with bytesAvailable free; a
// negative bytesAvailable is not known and never taken for a full disk.
const char* TempWriteFailureKey(qint64 bytesAvailable, qint64 bytesNeeded);

// Shows the alert for a write of bytesNeeded into the folder.
void ShowTempWriteFailure(const QString& folder, qint64 bytesNeeded);
