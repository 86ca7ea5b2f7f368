#include "OffscreenTests.h"

#include <QApplication>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cstring>

namespace platform {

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
    return result;
}

}  // namespace platform
