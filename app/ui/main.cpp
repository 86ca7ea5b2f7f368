/*
 * Starts the program; the result of QLApplicationMain becomes the exit status.
 */
#include "shell/CQLTApplication.h"

int main(int argc, char** argv)
{
    return QLApplicationMain(argc, argv);
}
