/*
 * Hands the command line to RunOffscreenTests and returns its result as exit code.
 */
#include "ui/OffscreenTests.h"

int main(int argc, char** argv)
{
    return platform::RunOffscreenTests(argc, argv);
}
