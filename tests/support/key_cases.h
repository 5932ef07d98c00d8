// The window's key table as cases: a key press on a focused control and what follows.
// The core's tests check the verdicts; each front end's tests press the same cases as
// its native keys and check the focus, the window and the button's clicks.
#pragma once

#include <vector>

#include "platform/ports.h"
#include "ui/main_window.h"

namespace yaoheng::testing {

struct KeyCase {
  const char* name;
  platform::UnitId focused;
  platform::Key key;
  platform::Modifiers modifiers;
  platform::KeyVerdict::Action action;
  platform::UnitId target;  // where the focus goes, for kMoveFocus

  // Where the focus is after the press on a front end; 0 when the window is gone.
  platform::UnitId FocusAfter() const {
    switch (action) {
      case platform::KeyVerdict::Action::kMoveFocus:
        return target;
      case platform::KeyVerdict::Action::kClose:
        return 0;
      default:
        return focused;
    }
  }
  // Whether the button clicks: a push button clicks on the space bar it is given.
  bool Clicks() const {
    return action == platform::KeyVerdict::Action::kPass && key == platform::Key::kSpace &&
           focused == ui::kButtonId;
  }
};

inline const std::vector<KeyCase>& KeyTableCases() {
  using platform::Key;
  using Action = platform::KeyVerdict::Action;
  constexpr platform::Modifiers none{}, shift{true, false, false}, ctrl{false, true, false},
      alt{false, false, true}, ctrl_shift{true, true, false}, alt_shift{true, false, true};
  constexpr platform::UnitId edit = ui::kEditBoxId, button = ui::kButtonId;
  static const std::vector<KeyCase> cases = {
      {"Tab from the box", edit, Key::kTab, none, Action::kMoveFocus, button},
      {"Tab from the button wraps", button, Key::kTab, none, Action::kMoveFocus, edit},
      {"Shift+Tab from the box wraps", edit, Key::kTab, shift, Action::kMoveFocus, button},
      {"Shift+Tab from the button", button, Key::kTab, shift, Action::kMoveFocus, edit},
      {"Ctrl+Tab is the box's", edit, Key::kTab, ctrl, Action::kPass, 0},
      {"Ctrl+Shift+Tab is the box's", edit, Key::kTab, ctrl_shift, Action::kPass, 0},
      {"Alt+Tab is the box's", edit, Key::kTab, alt, Action::kPass, 0},
      {"Alt+Shift+Tab is the button's", button, Key::kTab, alt_shift, Action::kPass, 0},
      {"Escape in the box closes", edit, Key::kEscape, none, Action::kClose, 0},
      {"Escape on the button closes", button, Key::kEscape, none, Action::kClose, 0},
      {"Shift+Escape is the box's", edit, Key::kEscape, shift, Action::kPass, 0},
      {"Shift+Escape is the button's", button, Key::kEscape, shift, Action::kPass, 0},
      {"Alt+Escape is the box's", edit, Key::kEscape, alt, Action::kPass, 0},
      {"Enter in the box", edit, Key::kEnter, none, Action::kConsume, 0},
      {"Enter on the button", button, Key::kEnter, none, Action::kConsume, 0},
      {"Alt+Enter is the button's", button, Key::kEnter, alt, Action::kPass, 0},
      {"F1 in the box", edit, Key::kF1, none, Action::kConsume, 0},
      {"F1 on the button", button, Key::kF1, none, Action::kConsume, 0},
      {"space on the button clicks it", button, Key::kSpace, none, Action::kPass, 0},
      {"another key is the box's", edit, Key::kOther, none, Action::kPass, 0},
  };
  return cases;
}

}  // namespace yaoheng::testing
