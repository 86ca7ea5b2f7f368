/*
 * Holds the table that pairs exit statuses with their meanings and hands it out as a pointer and a
 * count.
 */
#include "ExitStatus.h"

namespace qlstitch {

namespace {
// Row order is the order in which --help lists them. A status added to the enum needs its row
// added here by hand.
const ExitStatusRow kRows[] = {
    {kExitOk, "the panorama was written"},
    {kExitStitchFailed, "stitching failed for another reason"},
    {kExitUsage, "bad command line"},
    {kExitUnreadablePhoto, "a photo is missing, unreadable, truncated or corrupt"},
    {kExitUnsupportedFormat, "a photo or the output is not JPEG, TIFF or BMP"},
    {kExitTooFewPhotos, "fewer than two photos"},
    {kExitSizesDiffer, "the photos differ in size"},
    {kExitUnsuitablePhotos, "a photo is too small or too narrow, or the focal lengths do not fit"},
    {kExitNoFocalLength, "no focal length known (give --focal-35mm)"},
    {kExitNoOverlap, "the photos could not be joined (they do not overlap)"},
    {kExitOutputNotWritable, "the output file cannot be written"},
    {kExitOutOfMemory, "not enough memory"},
    {kExitCancelled, "cancelled (Ctrl-C)"},
};
}  // namespace

const ExitStatusRow* ExitStatusTable(int* count)
{
    *count = int(sizeof kRows / sizeof kRows[0]);
    // The rows are static, so the pointer stays valid and the caller must not free it.
    return kRows;
}

}  // namespace qlstitch
