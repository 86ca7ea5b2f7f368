// The crop factor of a camera body, by the make and model its photos record, from the lens
// database photographers' tools share. A body's sensor size is what tells the 35 mm
// equivalent of its lens: unlike the photo's focal-plane resolution tags, it does not go
// stale when the photo is resized after shooting.
#pragma once

#include <string>

namespace qlstitch {

// The crop factor (35 mm diagonal over the sensor's) of the body the database knows by
// this make and model; 0 when it knows none, or the database cannot be read. Safe to call
// from several threads; the database's files that may list the make are read once, on the
// make's first call.
double CropFactorOf(const std::string& make, const std::string& model);

}  // namespace qlstitch
