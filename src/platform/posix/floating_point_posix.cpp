#include <cfenv>

#include "platform/floating_point.h"

namespace yaoheng::platform {

// glibc's default environment covers the x87 control word and MXCSR alike.
void ResetFloatingPoint() { std::fesetenv(FE_DFL_ENV); }

}  // namespace yaoheng::platform
