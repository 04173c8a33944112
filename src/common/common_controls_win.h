#pragma once
// The common controls, initialised on first need rather than at start-up: a program idling
// in the tray has no window with controls, and comctl32 (delay-loaded) costs it memory.

namespace pd {

// Loads comctl32 and registers its classes (the standard and Windows 95 ones), once per
// process; safe from any thread. Every window that may hold controls asks for it first
// (WindowBase::Create), so its buttons, lists and texts are comctl32's as they were when
// the library was loaded at start-up. A message box does not: loading the library while
// the box comes up can hang a thread that watches for the box.
void EnsureCommonControls();

}  // namespace pd
