// The stitch bridge's tests run on the offscreen platform against the scripted engine.
#include "ui/MainBundle.h"
#include "ui/OffscreenTests.h"

int main(int argc, char** argv)
{
    platform::MainBundle::setBundlePath(PANOQUILT_BUNDLE_DIR);
    return platform::RunOffscreenTests(argc, argv);
}
