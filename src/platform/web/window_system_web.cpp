/*
 * Builds the program's main window out of page elements, draws on its panels, and turns the page's
 * queued events into calls on WindowEvents. CreateMainWindow has to succeed first: it keeps the
 * events object, records each control's type and attaches a surface to each panel, with everything
 * hidden until ShowMainWindow. From then on Dispatch receives the fields of one event at a time
 * and routes it by kind. The created_ and destroyed_ flags make showing, dispatching and
 * destroying do nothing before creation or after destruction.
 */
#include <string>

#include "front_end_web.h"
#include "page_imports.h"
#include "platform/codec.h"
#include "platform/key_press.h"

namespace yaoheng::platform::web {
namespace {

int Length(std::u16string_view text) { return static_cast<int>(text.size()); }

// The page reads addresses as 32-bit integers.
static_assert(sizeof(void*) == sizeof(std::uint32_t));
std::uint32_t Address(const void* data) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(data));
}

}  // namespace

// --- CanvasSurface --------------------------------------------------------------------

Size CanvasSurface::ClientSize() const {
  if (!attached_) return {};
  int size[2] = {0, 0};
  yh_panel_size(panel_, size);
  return {size[0], size[1]};
}

void CanvasSurface::FillRect(const Rect& area, Colour colour) {
  if (!attached_) return;
  yh_fill_rect(panel_, area.left, area.top, area.right, area.bottom, colour);
}

Size CanvasSurface::MeasureText(std::string_view gbk) {
  if (!attached_) return {};
  const std::u16string text = GbkToUtf16(gbk);
  int size[2] = {0, 0};
  yh_measure_text(panel_, text.data(), Length(text), size);
  return {size[0], size[1]};
}

void CanvasSurface::DrawTextAt(Point at, std::string_view gbk, Colour colour) {
  if (!attached_ || gbk.empty()) return;
  const std::u16string text = GbkToUtf16(gbk);
  yh_draw_text(panel_, at.x, at.y, text.data(), Length(text), colour);
}

// --- WindowSystemWeb ------------------------------------------------------------------

bool WindowSystemWeb::CreateMainWindow(const WindowDescription& description, WindowEvents& events) {
  // One window for the object's life: created_ stays true after Destroy, so a later call is
  // refused too.
  if (created_) return false;
  events_ = &events;
  if (!yh_create_window(description.id, description.title.data(), Length(description.title),
                        description.outer_width, description.outer_height, description.background,
                        description.frame_border, description.frame_title_bar)) {
    return false;
  }
  created_ = true;
  window_unit_ = description.id;
  // Built hidden in reverse stored order, stacked with the first stored on top.
  const auto& controls = description.controls;
  // With three controls, index 2 is created first with stacking 1, the bottom, and index 0 last
  // with stacking 3, the top. The test decrements i after comparing, so the unsigned index never
  // passes below 0 and an empty list builds nothing.
  for (std::size_t i = controls.size(); i-- > 0;) {
    const ControlDescription& control = controls[i];
    // Declared outside the PageControl because its face name's address goes to the page and must
    // stay valid through yh_create_control.
    const LogFont none;
    const LogFont& font = control.font ? *control.font : none;
    const PageControl page{
        static_cast<std::int32_t>(control.type),
        control.id,
        control.left,
        control.top,
        control.width,
        control.height,
        Address(control.caption.data()),
        Length(control.caption),
        control.text_colour,
        control.back_colour,
        control.font ? font.height : 0,
        font.weight,
        font.italic,
        font.underline,
        font.strike_out,
        Address(font.face_name.data()),
        Length(font.face_name),
        static_cast<std::int32_t>(controls.size() - i),
        control.labelled_by,
    };
    if (!yh_create_control(&page)) {
      yh_remove_window();
      created_ = false;
      controls_.clear();
      return false;
    }
    controls_[control.id] = control.type;
    // Until Attach is called, a surface reports that it does not exist and ignores drawing.
    if (control.type == UnitType::kDrawPanel) surfaces_[control.id].Attach(control.id);
  }
  return true;
}

void WindowSystemWeb::ShowMainWindow() {
  if (!created_ || destroyed_) return;
  yh_show_window(events_->FirstFocus());
}

bool WindowSystemWeb::Exists(UnitId unit) const {
  if (!created_ || destroyed_) return false;
  return unit == window_unit_ || controls_.count(unit) != 0;
}

std::u16string WindowSystemWeb::ReadEditText(UnitId edit_box) const {
  // The window's own unit exists too, but is no control.
  const auto control = controls_.find(edit_box);
  if (!Exists(edit_box) || control == controls_.end() || control->second != UnitType::kEditBox) {
    return {};
  }
  // The length is read first to size the buffer; neither call waits, so the content cannot change
  // between them.
  std::u16string text(static_cast<std::size_t>(yh_edit_length(edit_box)), u'\0');
  yh_edit_copy(edit_box, text.data(), Length(text));
  return text;
}

void WindowSystemWeb::DestroyAll() { Destroy(false); }

// The flag is set before WindowDestroyed is called, so a shell that asks for destruction again
// from there returns at once. Surfaces are detached but kept in the map: references handed out by
// Surface stay valid, and drawing through them does nothing.
void WindowSystemWeb::Destroy(bool tell) {
  if (!created_ || destroyed_) return;
  destroyed_ = true;
  for (auto& [unit, surface] : surfaces_) surface.Detach();
  yh_remove_window();
  if (tell) events_->WindowDestroyed(window_unit_);
}

void WindowSystemWeb::Dispatch(const std::int32_t* fields) {
  // Events still queued when the window went are dropped here.
  if (!created_ || destroyed_) return;
  switch (static_cast<PageEvent>(fields[0])) {
    case PageEvent::kClick:
      events_->RaiseEvent(static_cast<UnitId>(fields[1]), EventKind::kClick);
      break;
    case PageEvent::kKey:
      OnKey(static_cast<UnitId>(fields[1]), fields[2],
            Modifiers{fields[3] != 0, fields[4] != 0, fields[5] != 0});
      break;
    case PageEvent::kClose:
      // No closing event has a routine: the window goes at once.
      Destroy(true);
      break;
    case PageEvent::kRepaint:
      events_->PanelRepaint(static_cast<UnitId>(fields[1]),
                            Rect{fields[2], fields[3], fields[4], fields[5]});
      break;
    case PageEvent::kNone:
      break;
  }
}

// The range test relies on kOther being the lowest Key and kSpace the highest. The verdict of
// PreTranslateKey is carried out on this object, which is how a key can move the focus or close
// the window.
void WindowSystemWeb::OnKey(UnitId focused, std::int32_t key, Modifiers modifiers) {
  // The page sends Key values; anything else is no key of the table.
  const Key which =
      key >= static_cast<std::int32_t>(Key::kOther) && key <= static_cast<std::int32_t>(Key::kSpace)
          ? static_cast<Key>(key)
          : Key::kOther;
  // The page held the table's keys back from the browser; what a single-line box or a
  // push button does with them when they pass is nothing.
  ApplyKeyVerdict(events_->PreTranslateKey(focused, which, modifiers), *this, modifiers);
}

// The direction is not needed here: the page is only told which unit gets the focus.
void WindowSystemWeb::FocusUnit(UnitId unit, bool) {
  if (Exists(unit)) yh_focus(unit);
}

// The same path as the close box, so the shell hears of it through WindowDestroyed, unlike with
// DestroyAll.
void WindowSystemWeb::RequestClose() { Destroy(true); }

}  // namespace yaoheng::platform::web
