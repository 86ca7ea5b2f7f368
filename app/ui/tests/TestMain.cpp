// The desktop program's tests run on the offscreen platform, against the bundle the build made.
#include "ui/OffscreenTests.h"

int main(int argc, char** argv)
{
    return platform::RunOffscreenTests(argc, argv);
}
