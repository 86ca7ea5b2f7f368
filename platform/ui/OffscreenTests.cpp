#include "OffscreenTests.h"

#include <QApplication>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace platform {

namespace {

// Whether a thread of Qt's pool is still among the process's threads. Waiting for the pool's
// work returns once each pool thread has left its loop, not once it has gone: a thread still
// winding down drops its share of the thread data it holds only as it ends.
bool PoolThreadAlive()
{
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name == "Thread (pooled)")
            return true;
    }
    return false;
}

}  // namespace

int RunOffscreenTests(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0)
            return RUN_ALL_TESTS();
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int result = RUN_ALL_TESTS();
    // Qt scales and converts large images on its global pool; its threads must be gone before the
    // process ends, or a thread still winding down at exit shows up as leaked thread data.
    QThreadPool::globalInstance()->waitForDone();
    // ...and the leak check at exit counts the data of a pool thread that has not ended yet as
    // lost: its threads are let end first, for a few seconds at most.
    for (int i = 0; i < 500 && PoolThreadAlive(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return result;
}

}  // namespace platform
