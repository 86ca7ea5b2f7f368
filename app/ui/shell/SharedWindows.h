// The window controllers that live as shared instances. Their windows must go while the
// application object still exists: destroyed by the statics' own destructors, after it, a
// window tears down toolkit state that is already gone.
#pragma once

// Releases every shared window controller; the next use makes a new one.
void ReleaseSharedWindowControllers();
// Whether any of them is alive now.
bool AnySharedWindowController();
