// MainWindow as data: the window description the shell builds the window from, and the
// window's focus and keyboard rules.
#pragma once

#include <vector>

#include "platform/description.h"
#include "platform/ports.h"

namespace yaoheng::ui {

inline constexpr platform::UnitId kMainWindowId = 0x52010001;
inline constexpr platform::UnitId kEditBoxId = 0x16010002;  // 编辑框1
inline constexpr platform::UnitId kLabelId = 0x16010003;    // 透明标签1
inline constexpr platform::UnitId kPanelId = 0x16010004;    // 画板1
inline constexpr platform::UnitId kButtonId = 0x16010005;   // 按钮1

// The stored description of MainWindow, its four controls and its event bindings.
const platform::WindowDescription& MainWindowDescription();

// The description of one control by identifier; nullptr if there is none.
const platform::ControlDescription* FindControl(const platform::WindowDescription& window,
                                                platform::UnitId id);

// Controls that are visible, enabled and tab stops, by tab index ascending; among equal
// indices the one stored later comes first.
std::vector<platform::UnitId> FocusOrder(const platform::WindowDescription& window);

// The window's own handling of a key press before the focused control sees it.
platform::KeyVerdict PreTranslateKey(const platform::WindowDescription& window,
                                     platform::UnitId focused, platform::Key key,
                                     platform::Modifiers modifiers);

}  // namespace yaoheng::ui
