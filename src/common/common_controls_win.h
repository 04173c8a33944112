#pragma once
// The common controls, initialised on first need rather than at start-up: a program idling
// in the tray has no window with controls, and comctl32 (delay-loaded) costs it memory.

namespace pd {

// Loads comctl32 and registers its classes (the standard and Windows 95 ones), once per
// process; safe from any thread. Every window with controls and every message box asks
// for it first, so their buttons, lists and texts are comctl32's as they were when the
// library was loaded at start-up.
void EnsureCommonControls();

}  // namespace pd
