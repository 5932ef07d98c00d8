/*
 * Scales rectangles of the window description to a display's DPI, measures the ink in the name box
 * from a screen capture, and runs the part of a session's life that its kinds share. StartDisplay
 * has to succeed before input, captures or screenshots are used, because they dereference the
 * connection without a check. A file-wide pointer remembers the session whose display came up
 * last.
 */
#include "harness/session.h"

#include <algorithm>
#include <filesystem>

namespace yaoheng::e2e {
namespace {

Session* active_session = nullptr;

}  // namespace

// Adding or subtracting 48, half of 96, before the truncating division rounds halves outward: 6 at
// 120 dpi is 720, then 768 / 96 = 8, and -6 gives -8.
int ScaledLength(int length, int dpi) {
  const long long scaled = static_cast<long long>(length) * dpi;
  return static_cast<int>(scaled >= 0 ? (scaled + 48) / 96 : (scaled - 48) / 96);
}

Rect Scaled(const Rect& stored, int dpi) {
  return {ScaledLength(stored.x, dpi), ScaledLength(stored.y, dpi), ScaledLength(stored.width, dpi),
          ScaledLength(stored.height, dpi)};
}

NameBoxInk ReadNameBoxAt(const XDisplay& x, Point client, int dpi) {
  // Inside the border; the caret stands right behind it, one pixel in.
  const Rect name_box = Scaled(StoredNameBox(), dpi);
  const Rect inside{name_box.x + 2, name_box.y + 2, name_box.width - 4, name_box.height - 4};
  const Image box = x.Capture(inside.Offset(client));
  NameBoxInk ink;
  // A glyph's widest stroke at the box's size is about one em (12 px at 96 dpi); an
  // underline below two or more composed characters is longer.
  const int underline = Scaled(Rect{0, 0, 20, 0}, dpi).width;
  int highlighted = 0;
  for (int row = 0; row < box.height(); ++row) {
    int run = 0;
    for (int column = 0; column < box.width(); ++column) {
      const Rgb p = box.At(column, row);
      const int high = std::max({p.r, p.g, p.b}), low = std::min({p.r, p.g, p.b});
      if (high - low >= 96) ++highlighted;
      // Dark means a channel average below 128; one lighter pixel restarts the run, so separate
      // strokes never add up to an underline.
      run = p.r + p.g + p.b < 3 * 128 ? run + 1 : 0;
      if (run >= underline) ink.composition_shown = true;
    }
  }
  if (highlighted >= 20) ink.composition_shown = true;
  for (int column = 0; column < box.width(); ++column) {
    int run = 0;
    bool dark_column = false;
    for (int row = 0; row < box.height(); ++row) {
      const Rgb p = box.At(column, row);
      if (p.r + p.g + p.b < 3 * 128) {
        dark_column = true;
        ink.tallest_run = std::max(ink.tallest_run, ++run);
      } else {
        run = 0;
      }
    }
    if (dark_column) {
      ++ink.dark_columns;
      if (ink.first_column < 0) ink.first_column = column;
    }
  }
  return ink;
}

// The program stops while its X server still runs. A kind's destructor may have done both steps
// already, and resetting empty pointers does nothing.
Session::~Session() {
  program_.Stop();
  StopDisplay();
  // A later session may have taken the pointer over, so it is cleared only by its holder.
  if (active_session == this) active_session = nullptr;
}

Session* Session::Active() { return active_session; }

bool Session::StartDisplay(const std::string& program, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(work_dir_, ec);
  if (!std::filesystem::exists(program)) {
    if (error != nullptr) *error = "the program under test is not built: " + program;
    return false;
  }
  server_ = XServer::Start(work_dir_ + "/xvfb.log", error);
  if (server_ == nullptr) return false;
  display_ = XDisplay::Open(server_->display_name(), error);
  if (display_ == nullptr) return false;
  active_session = this;
  return true;
}

void Session::StopDisplay() {
  // The connection closes before the server it talks to.
  display_.reset();
  server_.reset();
}

bool Session::SaveScreenshot(const std::string& path, std::string* error) const {
  return WritePng(display_->CaptureScreen(), path, error);
}

bool Session::SaveWindowShot(const std::string& path, std::string* error) const {
  return WritePng(display_->Capture(place().outer), path, error);
}

}  // namespace yaoheng::e2e
