#include "ui/main_window.h"

#include <algorithm>

namespace yaoheng::ui {
namespace {

using platform::ControlDescription;
using platform::Key;
using platform::KeyVerdict;
using platform::UnitType;

// The 14-pixel bold record of the name box and its label; the face is left to the
// platform.
platform::LogFont NameFont() {
  platform::LogFont font;
  font.height = -14;
  font.weight = 700;
  font.char_set = 134;  // GB2312
  return font;
}

// A label's caption as the name of the control it labels: without the colon that ends
// it, as screen readers name a field by its label.
std::u16string NameFromLabel(std::u16string caption) {
  if (!caption.empty() && (caption.back() == u':' || caption.back() == u'\uFF1A')) {
    caption.pop_back();
  }
  return caption;
}

platform::WindowDescription BuildDescription() {
  platform::WindowDescription window;
  window.id = kMainWindowId;
  window.name = u"MainWindow";
  window.title = u"曜衡匣";
  window.outer_width = 414;
  window.outer_height = 222;
  window.frame_border = 3;
  window.frame_title_bar = 23;
  window.background = 0x00C0C0C0;

  ControlDescription button;
  button.type = UnitType::kButton;
  button.name = u"按钮1";
  button.id = kButtonId;
  button.left = 8;
  button.top = 56;
  button.width = 387;
  button.height = 32;
  button.tab_stop = true;
  button.caption = u"计算";

  ControlDescription panel;
  panel.type = UnitType::kDrawPanel;
  panel.name = u"画板1";
  panel.id = kPanelId;
  panel.left = 0;
  panel.top = 105;
  panel.width = 408;
  panel.height = 88;
  panel.back_colour = 0x00000000;
  panel.text_colour = 0x00000000;

  ControlDescription label;
  label.type = UnitType::kTransLabel;
  label.name = u"透明标签1";
  label.id = kLabelId;
  label.left = 16;
  label.top = 14;
  label.width = 40;
  label.height = 32;
  label.caption = u"名称:";
  label.font = NameFont();

  ControlDescription edit;
  edit.type = UnitType::kEditBox;
  edit.name = u"编辑框1";
  edit.id = kEditBoxId;
  edit.left = 56;
  edit.top = 16;
  edit.width = 328;
  edit.height = 32;
  edit.tab_stop = true;
  edit.back_colour = 0x00FFFFFF;
  edit.font = NameFont();
  edit.labelled_by = kLabelId;
  edit.reader_name = NameFromLabel(label.caption);

  window.controls = {button, panel, label, edit};
  window.bindings = {{kButtonId, platform::EventKind::kClick, "OnCalculateClick"}};
  return window;
}

}  // namespace

const platform::WindowDescription& MainWindowDescription() {
  static const platform::WindowDescription description = BuildDescription();
  return description;
}

const ControlDescription* FindControl(const platform::WindowDescription& window,
                                      platform::UnitId id) {
  const auto it = std::find_if(window.controls.begin(), window.controls.end(),
                               [id](const ControlDescription& c) { return c.id == id; });
  return it == window.controls.end() ? nullptr : &*it;
}

std::vector<platform::UnitId> FocusOrder(const platform::WindowDescription& window) {
  std::vector<const ControlDescription*> candidates;
  for (const ControlDescription& control : window.controls) {
    if (control.visible && control.enabled && control.tab_stop) candidates.push_back(&control);
  }
  // Later-stored first among equal tab indices: reverse the stored order, then sort stably.
  std::reverse(candidates.begin(), candidates.end());
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const ControlDescription* a, const ControlDescription* b) {
                     return a->tab_index < b->tab_index;
                   });
  std::vector<platform::UnitId> order;
  for (const ControlDescription* control : candidates) order.push_back(control->id);
  return order;
}

namespace {

// The verdict of a key that moves the focus one step along the focus order.
KeyVerdict StepFocus(const platform::WindowDescription& window, platform::UnitId focused,
                     bool backwards) {
  const std::vector<platform::UnitId> order = FocusOrder(window);
  if (order.empty()) return {KeyVerdict::Action::kConsume, 0};
  const auto it = std::find(order.begin(), order.end(), focused);
  const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(order.size());
  std::ptrdiff_t next = 0;
  if (it == order.end()) {
    next = backwards ? n - 1 : 0;
  } else {
    const std::ptrdiff_t at = it - order.begin();
    next = backwards ? (at + n - 1) % n : (at + 1) % n;
  }
  return {KeyVerdict::Action::kMoveFocus, order[static_cast<std::size_t>(next)]};
}

}  // namespace

KeyVerdict PreTranslateKey(const platform::WindowDescription& window, platform::UnitId focused,
                           Key key, platform::Modifiers modifiers) {
  const bool none = !modifiers.shift && !modifiers.ctrl && !modifiers.alt;
  const bool shift_only = modifiers.shift && !modifiers.ctrl && !modifiers.alt;
  if (key == Key::kTab && (none || shift_only)) return StepFocus(window, focused, shift_only);
  if (!none) return {};
  switch (key) {
    case Key::kEscape:
      return {window.close_on_escape ? KeyVerdict::Action::kClose : KeyVerdict::Action::kPass, 0};
    case Key::kEnter:
      // Enter clicks no button either way: 按钮1 is no default button.
      if (window.enter_moves_focus) return StepFocus(window, focused, false);
      return {KeyVerdict::Action::kConsume, 0};
    case Key::kF1:
      return {window.f1_opens_help ? KeyVerdict::Action::kPass : KeyVerdict::Action::kConsume, 0};
    default:
      return {};
  }
}

}  // namespace yaoheng::ui
