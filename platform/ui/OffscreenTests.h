// The main of the user-interface test programs: the tests run inside an application object on
// the offscreen platform, so that timers, pictures and widgets work without a display.
#pragma once

namespace platform {

// Runs every test. Listing the tests (--gtest_list_tests) needs no application object, so the
// build can list them where no platform plug-in loads. Closing the last window never quits.
int RunOffscreenTests(int argc, char** argv);

}  // namespace platform
