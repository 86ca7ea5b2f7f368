// Progress on standard error and the Ctrl-C that cancels: the engine's callbacks
// report here and ask here whether to go on.
#pragma once

namespace qlstitch {

// Installs the SIGINT/SIGTERM/SIGHUP handler, which only raises the cancel flag.
void InstallCancelHandler();
bool CancelRequested();

// One stage of the run ("merging", "rendering", ...). A bar on a terminal, a line per
// stage otherwise, nothing when quiet.
void SetQuiet(bool quiet);
void BeginStage(const char* name);
void ReportPercent(unsigned percent);
void EndStage();

// The engine's progress callback: reports the percentage, answers 0 once a cancel was
// asked for.
signed char ProgressCallback(unsigned short percent);

}  // namespace qlstitch
