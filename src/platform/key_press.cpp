#include "platform/key_press.h"

namespace yaoheng::platform {

bool ApplyKeyVerdict(const KeyVerdict& verdict, WindowSystem& windows, Modifiers modifiers) {
  switch (verdict.action) {
    case KeyVerdict::Action::kPass:
      return false;
    case KeyVerdict::Action::kConsume:
      return true;
    case KeyVerdict::Action::kMoveFocus:
      // Only Tab moves the focus, so Shift is the direction.
      windows.FocusUnit(verdict.focus_target, modifiers.shift);
      return true;
    case KeyVerdict::Action::kClose:
      windows.RequestClose();
      return true;
  }
  return true;
}

}  // namespace yaoheng::platform
