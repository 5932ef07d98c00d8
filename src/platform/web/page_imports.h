// The page's side of the web front end (page_library.js), as the WebAssembly module
// imports it. Texts cross as UTF-16 units; colours as 0x00BBGGRR. The page never calls
// into the module: its event listeners only append to the page's event queue, and the
// module takes them from there.
#pragma once

#include <cstdint>

// One control of the window as the page builds it. Only 32-bit fields, so that the page
// reads it as 32-bit integers at the indices page_vocabulary_gen writes for it (the
// module's addresses are 32-bit); texts are addresses of UTF-16 units and their lengths.
struct PageControl {
  std::int32_t kind;  // UnitType
  std::uint32_t id;
  std::int32_t left;
  std::int32_t top;
  std::int32_t width;
  std::int32_t height;
  std::uint32_t caption;
  std::int32_t caption_length;
  std::uint32_t text_colour;
  std::uint32_t back_colour;  // kDefaultColour: the platform's
  std::int32_t font_height;   // 0: the default user-interface font
  std::int32_t font_weight;
  std::int32_t italic;
  std::int32_t underline;
  std::int32_t strike_out;
  std::uint32_t face;
  std::int32_t face_length;
  std::int32_t stacking;      // 1 is the bottom
  std::uint32_t labelled_by;  // the unit whose caption names this one for readers; 0: none
};

extern "C" {

// The window box, hidden, with its title bar and the frame its outer size was measured
// with; false if the page cannot hold it.
int yh_create_window(std::uint32_t id, const char16_t* title, int title_length, int outer_width,
                     int outer_height, std::uint32_t background, int frame_border,
                     int frame_title_bar);
// One control of the window, hidden, at its rectangle in the client area.
int yh_create_control(const PageControl* control);
// Shows the controls and the window, and gives `focus` the keyboard focus.
void yh_show_window(std::uint32_t focus);
void yh_remove_window();
void yh_focus(std::uint32_t id);

// The edit box's content: its length in UTF-16 units, then a copy of them.
int yh_edit_length(std::uint32_t id);
void yh_edit_copy(std::uint32_t id, char16_t* units, int length);

// The panel's canvas, in CSS pixels. Every call draws into the canvas before it returns.
void yh_panel_size(std::uint32_t id, int* width_height);
void yh_fill_rect(std::uint32_t id, int left, int top, int right, int bottom, std::uint32_t colour);
void yh_measure_text(std::uint32_t id, const char16_t* text, int length, int* width_height);
void yh_draw_text(std::uint32_t id, int x, int y, const char16_t* text, int length,
                  std::uint32_t colour);

// The event queue: how many events wait, and the first of them taken into `fields`
// (kind, then up to six values); kind 0 when there is none.
int yh_queue_length();
int yh_take_event(std::int32_t* fields);
// Suspends the module (Asyncify) until an event is queued or `timeout_ms` have passed;
// a negative timeout waits for an event only.
void yh_wait(int timeout_ms);

// The modal notice: suspends the module until it is dismissed.
void yh_show_notice(const char16_t* title, int title_length, const char16_t* text, int text_length);
// The end of the program: the page shows the exit status; the module never resumes.
void yh_end(int status);

// The page's path: its length in UTF-16 units, and up to `capacity` of them copied.
int yh_page_path(char16_t* units, int capacity);

// MD5 of `length` bytes at `bytes` into `digest` (16 bytes).
void yh_md5(const std::uint8_t* bytes, int length, std::uint8_t* digest);

}  // extern "C"

namespace yaoheng::platform::web {

// Kinds of event in the page's queue.
enum class PageEvent : std::int32_t {
  kNone = 0,
  kClick = 1,    // unit
  kKey = 2,      // focused unit, platform::Key, shift, ctrl, alt
  kClose = 3,    // the close box
  kRepaint = 4,  // panel unit, left, top, right, bottom
};

}  // namespace yaoheng::platform::web
