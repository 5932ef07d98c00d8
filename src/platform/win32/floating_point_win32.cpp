#include <float.h>

#include <cfenv>

#include "platform/floating_point.h"

namespace yaoheng::platform {

void ResetFloatingPoint() {
  // The default environment of the mingw runtime resets the x87 unit only; doubles are
  // computed in SSE registers, whose control the runtime's _controlfp sets.
  std::fesetenv(FE_DFL_ENV);
  _controlfp(_RC_NEAR | _MCW_EM | _DN_SAVE, _MCW_RC | _MCW_EM | _MCW_DN);
  std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace yaoheng::platform
