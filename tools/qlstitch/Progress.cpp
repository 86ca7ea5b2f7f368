/*
 * Shows one stage at a time on standard error and turns a signal into a flag that is polled.
 * BeginStage closes the stage before it and resets the shared state that ReportPercent and
 * EndStage go by; after that the bar is redrawn only for a percentage higher than the last one
 * shown. The handler just stores the flag, so a cancel takes effect where CancelRequested is asked
 * or where ProgressCallback answers 0.
 */
#include "Progress.h"

#include <csignal>
#include <initializer_list>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace qlstitch {

namespace {

volatile std::sig_atomic_t g_cancel = 0;

void OnSignal(int) { g_cancel = 1; }

struct StageState {
    bool quiet = false;
    bool active = false;
    bool terminal = false;
    int shown = -1;
    const char* name = "";
};
StageState g_stage;

const int kBarWidth = 30;

void DrawBar(unsigned percent)
{
    char bar[kBarWidth + 1];
    // Rounds down, so 50 fills 15 of the 30 cells, 99 fills 29 and only 100 fills the bar.
    int filled = int(percent) * kBarWidth / 100;
    std::memset(bar, '#', size_t(filled));
    std::memset(bar + filled, ' ', size_t(kBarWidth - filled));
    bar[kBarWidth] = 0;
    std::fprintf(stderr, "\r%-10s [%s] %3u%%", g_stage.name, bar, percent);
    std::fflush(stderr);
}

}  // namespace

void InstallCancelHandler()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

bool CancelRequested() { return g_cancel != 0; }

void SetQuiet(bool quiet) { g_stage.quiet = quiet; }

void BeginStage(const char* name)
{
    EndStage();
    g_stage.active = true;
    g_stage.name = name;
    g_stage.shown = -1;
    g_stage.terminal = isatty(STDERR_FILENO);
    if (g_stage.quiet)
        return;
    if (g_stage.terminal)
        DrawBar(0);
    else
        std::fprintf(stderr, "qlstitch: %s\n", name);
}

void ReportPercent(unsigned percent)
{
    // DrawBar relies on this limit: 110 would fill 33 cells of its 31-byte buffer.
    if (percent > 100)
        percent = 100;
    // Redraw only on change: the engine repeats percentages often.
    if (g_stage.quiet || !g_stage.terminal || int(percent) <= g_stage.shown)
        return;
    g_stage.shown = int(percent);
    DrawBar(percent);
}

void EndStage()
{
    if (!g_stage.active)
        return;
    g_stage.active = false;
    if (!g_stage.quiet && g_stage.terminal)
        std::fputc('\n', stderr);
}

signed char ProgressCallback(unsigned short percent)
{
    ReportPercent(percent);
    return g_cancel ? 0 : 1;
}

}  // namespace qlstitch
