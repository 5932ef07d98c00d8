// Carrying out the window's key table, the same on every front end. A front end maps its
// native key to a Key, asks WindowEvents::PreTranslateKey, and hands the verdict here.
#pragma once

#include "platform/ports.h"

namespace yaoheng::platform {

// Does what `verdict` says through `windows` (focus, close); true when the key press is
// consumed, false when it goes on to the focused control as usual.
bool ApplyKeyVerdict(const KeyVerdict& verdict, WindowSystem& windows, Modifiers modifiers);

}  // namespace yaoheng::platform
