// The reset guard of the arrange phase: once a stitch result exists, a change of the photos,
// their order, rotation or arrangement first asks the user to throw the result away.
#pragma once

// True when the change may go on: no result (an engine state without one is ended), or the
// user answered Yes, after which the model's stitch data are cleared and the engine's state ended.
bool AskResetStitching();
