// The thread's floating-point environment, reset through the C runtime.
#pragma once

namespace yaoheng::platform {

// Round to nearest, every exception masked and no flag raised, whatever the process was
// started with: both the x87 and the SSE state, since a C runtime's own reset may cover
// only one of them.
void ResetFloatingPoint();

}  // namespace yaoheng::platform
