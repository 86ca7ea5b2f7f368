// Where the focal length a stitch is made at came from, as a run tells it: the first thing
// to doubt when joints do not fit, and the one fact a resized photo gets wrong.
#pragma once

#include <string>
#include <vector>

#include "Options.h"
#include "Photo.h"

namespace qlstitch {

// The source in a few words, e.g. "given with --focal-35mm" or "from the lens database:
// the Canon EOS 20D's 16.0 mm lens at its crop factor of 1.6", for a sentence naming the
// focal length.
std::string FocalSourceText(const std::vector<Photo>& photos, const Options& options);

// What a run says of its focal length once the panorama is written; "" when there is nothing
// to say (a scan, or --focal-35mm).
std::string NoteOnFocal(const std::vector<Photo>& photos, const Options& options, double focal35mm);

}  // namespace qlstitch
