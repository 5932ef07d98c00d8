// Prints the key table's cases (tests/support/key_cases.h) as JSON for the page's test,
// which presses them as the browser's keys: name, focused and expected unit as the
// page's element ids, the key as the browser names it, the modifiers held, whether the
// window closes and whether the button clicks.
#include <cstdio>
#include <string>

#include "key_cases.h"

namespace {

const char* BrowserKey(yaoheng::platform::Key key) {
  using yaoheng::platform::Key;
  switch (key) {
    case Key::kTab:
      return "Tab";
    case Key::kEscape:
      return "Escape";
    case Key::kEnter:
      return "Enter";
    case Key::kF1:
      return "F1";
    case Key::kSpace:
      return "Space";
    case Key::kOther:
      break;
  }
  return "F2";  // a key that types nothing
}

std::string Element(yaoheng::platform::UnitId unit) {
  char id[32];
  std::snprintf(id, sizeof id, "unit-%08x", static_cast<unsigned>(unit));
  return id;
}

}  // namespace

int main() {
  const auto& cases = yaoheng::testing::KeyTableCases();
  std::printf("[\n");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const yaoheng::testing::KeyCase& c = cases[i];
    std::string modifiers;
    if (c.modifiers.shift) modifiers += "\"Shift\",";
    if (c.modifiers.ctrl) modifiers += "\"Control\",";
    if (c.modifiers.alt) modifiers += "\"Alt\",";
    if (!modifiers.empty()) modifiers.pop_back();
    std::printf(
        "  {\"name\": \"%s\", \"focused\": \"%s\", \"key\": \"%s\", \"modifiers\": [%s], "
        "\"focusAfter\": \"%s\", \"closes\": %s, \"clicks\": %s}%s\n",
        c.name, Element(c.focused).c_str(), BrowserKey(c.key), modifiers.c_str(),
        c.FocusAfter() == 0 ? "" : Element(c.FocusAfter()).c_str(),
        c.FocusAfter() == 0 ? "true" : "false", c.Clicks() ? "true" : "false",
        i + 1 < cases.size() ? "," : "");
  }
  std::printf("]\n");
  return 0;
}
