/*
 * Checks the panorama's size at the chosen scale against its format's limits and, when it is too
 * large, words a failure that suggests a smaller scale. The caller supplies the size as a function
 * of the scale, so nothing is rendered.
 */
#include "OutputLimits.h"

#include <cmath>
#include <cstdio>

#include "ExitStatus.h"
#include "image/ImageFile.h"

namespace qlstitch {

namespace {

bool Fits(platform::ImageFormat format, tagSIZE size)
{
    return platform::CheckFormatLimits(format, size.cx, size.cy).ok();
}

std::string PercentText(double percent)
{
    char text[32];
    // Prints 100 as "100" and 62.5 as "62.5", without trailing zeros.
    std::snprintf(text, sizeof text, "%g", percent);
    return text;
}

}  // namespace

int FittingScale(platform::ImageFormat format, double scalePercent, const SizeAtScale& sizeAt)
{
    // The size grows with the scale, so the first fit from the top is the largest.
    for (int percent = int(std::floor(scalePercent)); percent >= 1; --percent)
        if (Fits(format, sizeAt(percent)))
            return percent;
    return 0;
}

void CheckOutputFits(const std::string& target, double scalePercent, const SizeAtScale& sizeAt)
{
    const platform::ImageFormat format = platform::FormatFromExtension(target);
    const tagSIZE size = sizeAt(scalePercent);
    platform::ImageStatus limits = platform::CheckFormatLimits(format, size.cx, size.cy);
    if (limits.ok())
        return;
    std::string message = target + ": the panorama is too large for its format: " + limits.reason +
                          ", and at --scale " + PercentText(scalePercent) + " it would be " +
                          std::to_string(size.cx) + " x " + std::to_string(size.cy) + " pixels";
    // With 0, no whole percentage fits and the message makes no suggestion.
    if (int fitting = FittingScale(format, scalePercent, sizeAt))
        message += "; --scale " + std::to_string(fitting) + " fits";
    throw Failure(kExitOutputNotWritable, message);
}

}  // namespace qlstitch
