#pragma once
// The keys held down when the program starts: Shift and Ctrl from the keyboard modifiers, Escape from
// the X11 key map where there is one (otherwise it counts as up). Needs the application object.

#include "app/OperatingMode.h"

KeysAtStart QueryKeysAtStart();
