/*
 * Checks the main window as plain data, and the functions that work from that data: FindControl,
 * FocusOrder and PreTranslateKey. No window is created; a description and, for keys, the focused
 * control and the modifiers go in, and the answer is compared. Tests that need other settings
 * change their own copy of the description, so the shared one stays as it is for the tests after
 * them.
 */
#include "ui/main_window.h"

#include <gtest/gtest.h>

#include "support/key_cases.h"

namespace yaoheng::ui {
namespace {

using platform::KeyVerdict;
using Action = platform::KeyVerdict::Action;

// The order of the controls is part of what is checked, because FocusOrder uses it to decide
// between controls with the same tab index.
TEST(MainWindowDescription, HoldsTheWindowAndItsControlsInStoredOrder) {
  const platform::WindowDescription& window = MainWindowDescription();
  EXPECT_EQ(window.id, 0x52010001u);
  EXPECT_EQ(window.title, u"曜衡匣");
  EXPECT_EQ(window.outer_width, 414);
  EXPECT_EQ(window.outer_height, 222);
  EXPECT_EQ(window.background, 0x00C0C0C0u);
  struct Expected {
    std::u16string name;
    platform::UnitId id;
    int left, top, width, height;
    bool tab_stop;
  } expected[] = {
      {u"按钮1", 0x16010005, 8, 56, 387, 32, true},
      {u"画板1", 0x16010004, 0, 105, 408, 88, false},
      {u"透明标签1", 0x16010003, 16, 14, 40, 32, false},
      {u"编辑框1", 0x16010002, 56, 16, 328, 32, true},
  };
  // Stops the test here if the count differs, since the loop indexes both lists up to 3.
  ASSERT_EQ(window.controls.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    const platform::ControlDescription& c = window.controls[i];
    EXPECT_EQ(c.name, expected[i].name);
    EXPECT_EQ(c.id, expected[i].id);
    // The extra parentheses keep the macro from splitting the braced lists at their commas.
    EXPECT_EQ(
        (std::array{c.left, c.top, c.width, c.height}),
        (std::array{expected[i].left, expected[i].top, expected[i].width, expected[i].height}));
    EXPECT_EQ(c.tab_stop, expected[i].tab_stop);
    // With equal indices throughout, the stored order alone decides how Tab moves.
    EXPECT_EQ(c.tab_index, 0);
    EXPECT_TRUE(c.visible && c.enabled);
  }
  // The panel reaches the bottom of the 408 x 193 client area; no rectangles overlap.
  EXPECT_EQ(window.controls[1].top + window.controls[1].height, 193);
}

TEST(MainWindowDescription, FontsCaptionsColoursAndTheOneBinding) {
  const platform::WindowDescription& window = MainWindowDescription();
  // FindControl's result is dereferenced unchecked here, so these ids must be present in the
  // description.
  const platform::ControlDescription& edit = *FindControl(window, kEditBoxId);
  const platform::ControlDescription& label = *FindControl(window, kLabelId);
  ASSERT_TRUE(edit.font.has_value());
  EXPECT_EQ(edit.font->height, -14);
  EXPECT_EQ(edit.font->weight, 700);
  EXPECT_EQ(edit.font->char_set, 134);
  EXPECT_TRUE(edit.font->face_name.empty());
  EXPECT_EQ(edit.back_colour, 0x00FFFFFFu);
  EXPECT_EQ(edit.text_colour, 0x00000000u);
  EXPECT_TRUE(edit.caption.empty());
  ASSERT_TRUE(label.font.has_value());
  EXPECT_EQ(label.font->height, -14);
  EXPECT_EQ(label.caption, u"名称:");
  EXPECT_EQ(label.text_back_colour, platform::kDefaultColour);  // nothing behind the glyphs
  EXPECT_EQ(FindControl(window, kButtonId)->caption, u"计算");
  EXPECT_FALSE(FindControl(window, kButtonId)->font.has_value());
  const platform::ControlDescription& panel = *FindControl(window, kPanelId);
  EXPECT_FALSE(panel.font.has_value());
  EXPECT_EQ(panel.back_colour, 0x00000000u);
  EXPECT_FALSE(panel.auto_redraw);
  // Must hold before bindings[0] is read; it also makes a second binding fail the test.
  ASSERT_EQ(window.bindings.size(), 1u);
  EXPECT_EQ(window.bindings[0].unit, kButtonId);
  EXPECT_EQ(window.bindings[0].routine, "OnCalculateClick");
}

TEST(MainWindowDescription, TheNameBoxIsNamedForReadersByItsLabel) {
  const platform::WindowDescription& window = MainWindowDescription();
  for (const platform::ControlDescription& control : window.controls) {
    // The loop covers the other controls too, so a label link or reader name that turns up on one
    // of them fails as surely as one missing from the edit box.
    const bool edit = control.id == kEditBoxId;
    EXPECT_EQ(control.labelled_by, edit ? kLabelId : 0u) << control.id;
    // The label's caption without its colon; the others are named by their caption.
    EXPECT_EQ(control.reader_name, edit ? u"名称" : u"") << control.id;
  }
}

TEST(FocusOrder, TabIndexAscendingAndLaterStoredFirst) {
  // Only the button (stored first) and the edit box (stored last) are tab stops. Both have index
  // 0, so the later stored edit box comes first.
  EXPECT_EQ(FocusOrder(MainWindowDescription()),
            (std::vector<platform::UnitId>{kEditBoxId, kButtonId}));
  platform::WindowDescription window = MainWindowDescription();
  window.controls[0].tab_index = 1;    // 按钮1 now after everything with index 0
  window.controls[2].tab_stop = true;  // 透明标签1 joins
  // The edit box and the label share index 0 and go in reverse stored order, fourth before third;
  // the button with index 1 follows although it is stored before both.
  EXPECT_EQ(FocusOrder(window), (std::vector<platform::UnitId>{kEditBoxId, kLabelId, kButtonId}));
  // A disabled control leaves the order even though it is still marked as a tab stop.
  window.controls[3].enabled = false;
  EXPECT_EQ(FocusOrder(window), (std::vector<platform::UnitId>{kLabelId, kButtonId}));
}

TEST(KeyTable, ExactModifiersOnly) {
  for (const testing::KeyCase& c : testing::KeyTableCases()) {
    const KeyVerdict verdict =
        PreTranslateKey(MainWindowDescription(), c.focused, c.key, c.modifiers);
    EXPECT_EQ(verdict.action, c.action) << c.name;
    // The target is compared only where the focus is to move; for other actions this test leaves
    // it open.
    if (c.action == Action::kMoveFocus) {
      EXPECT_EQ(verdict.focus_target, c.target) << c.name;
    }
  }
}

TEST(KeyTable, TheWindowsSettingsDecideEscapeEnterAndF1) {
  platform::WindowDescription window = MainWindowDescription();
  window.close_on_escape = false;
  window.enter_moves_focus = true;
  window.f1_opens_help = true;
  const platform::Modifiers none{}, shift{true, false, false};
  // Enter follows the focus order, from the edit box to the button, and wraps from the button back
  // to the edit box. With Shift held it passes through, as Escape does once close_on_escape is
  // off. F1 is expected to pass even with f1_opens_help on.
  struct Case {
    platform::UnitId focused;
    platform::Key key;
    platform::Modifiers modifiers;
    Action action;
    platform::UnitId target;
  } cases[] = {
      {kEditBoxId, platform::Key::kEscape, none, Action::kPass, 0},
      {kEditBoxId, platform::Key::kEnter, none, Action::kMoveFocus, kButtonId},
      {kButtonId, platform::Key::kEnter, none, Action::kMoveFocus, kEditBoxId},
      {kButtonId, platform::Key::kEnter, shift, Action::kPass, 0},
      {kEditBoxId, platform::Key::kF1, none, Action::kPass, 0},
  };
  for (const Case& c : cases) {
    const KeyVerdict verdict = PreTranslateKey(window, c.focused, c.key, c.modifiers);
    EXPECT_EQ(verdict.action, c.action)
        << static_cast<int>(c.key) << " from " << std::hex << c.focused;
    // Unlike the table test above, this compares the target in each case, so a key that passes
    // must come with target 0.
    EXPECT_EQ(verdict.focus_target, c.target) << static_cast<int>(c.key);
  }
}

}  // namespace
}  // namespace yaoheng::ui
