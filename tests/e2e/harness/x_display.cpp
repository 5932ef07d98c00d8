/*
 * Starts an Xvfb server and drives it over Xlib: fake input through XTest, screen pixels, and
 * window queries. XServer::Start learns the display name that XDisplay::Open then connects to, so
 * the server has to outlive the connection. Input calls end in XSync, so the X server has
 * processed an event before the next step, though the program under test may not have reacted yet.
 * X errors are swallowed by a handler, so a failed request shows in return values, if at all.
 */
#include "harness/x_display.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace yaoheng::e2e {

std::unique_ptr<XServer> XServer::Start(const std::string& log_file, std::string* error) {
  int fds[2];
  // Both ends are close-on-exec; the child gets just the write end, through keep_open_fds.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    if (error != nullptr) *error = "pipe failed";
    return nullptr;
  }
  LaunchOptions options;
  options.argv = {"Xvfb",      "-displayfd", std::to_string(fds[1]),
                  "-screen",   "0",          "1024x768x24",
                  "-nolisten", "tcp",        "-noreset"};
  options.output_file = log_file;
  options.keep_open_fds = {fds[1]};
  std::optional<ChildProcess> process = ChildProcess::Start(options, error);
  // While this process held a write end, read could never report end of file after Xvfb died.
  close(fds[1]);
  if (!process.has_value()) {
    close(fds[0]);
    return nullptr;
  }
  // Xvfb writes the display number once it accepts connections.
  std::string number;
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < deadline) {
    pollfd pfd{fds[0], POLLIN, 0};
    // Waits in steps of 100 ms, so an Xvfb that exits early ends the loop well before the 20
    // seconds are up.
    if (poll(&pfd, 1, 100) <= 0) {
      if (!process->Running()) break;
      continue;
    }
    char buffer[32];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    number.append(buffer, static_cast<std::size_t>(n));
    // The number may arrive in pieces; the newline marks it complete. "99\n" becomes display
    // ":99".
    if (number.find('\n') != std::string::npos) break;
  }
  close(fds[0]);
  while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
  if (number.empty()) {
    if (error != nullptr) {
      *error = std::string("Xvfb did not report a display: ") +
               (process->Running() ? "still starting at the deadline" : process->DescribeExit()) +
               " (log: " + log_file + ")";
    }
    return nullptr;
  }
  std::unique_ptr<XServer> server(new XServer());
  server->process_ = std::move(*process);
  server->display_name_ = ":" + number;
  return server;
}

XServer::~XServer() { process_.Stop(); }

namespace {

// Windows of the program come and go while the harness looks at them; an error about a
// window that has just gone is no failure of the harness.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

std::unique_ptr<XDisplay> XDisplay::Open(const std::string& display_name, std::string* error) {
  Display* display = XOpenDisplay(display_name.c_str());
  if (display == nullptr) {
    if (error != nullptr) *error = "cannot open X display " + display_name;
    return nullptr;
  }
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
    XCloseDisplay(display);
    if (error != nullptr) *error = "the X server has no XTest extension";
    return nullptr;
  }
  // Xlib's handler is one per process, and its default exits the program on an error such as
  // BadWindow.
  XSetErrorHandler(IgnoreXError);
  return std::unique_ptr<XDisplay>(new XDisplay(display));
}

XDisplay::~XDisplay() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

Image XDisplay::Capture(const Rect& rect) const {
  // Clamps the edges, not the size: x = -10 with width 30 gives columns 0 to 20, an image 20 wide
  // whose first column is screen column 0. XGetImage fails for an area that reaches off the
  // screen.
  const int x0 = std::clamp(rect.x, 0, kScreenWidth);
  const int y0 = std::clamp(rect.y, 0, kScreenHeight);
  const int x1 = std::clamp(rect.Right(), 0, kScreenWidth);
  const int y1 = std::clamp(rect.Bottom(), 0, kScreenHeight);
  if (x1 <= x0 || y1 <= y0) return Image();
  XImage* shot =
      XGetImage(display_, DefaultRootWindow(display_), x0, y0, static_cast<unsigned>(x1 - x0),
                static_cast<unsigned>(y1 - y0), AllPlanes, ZPixmap);
  if (shot == nullptr) return Image();
  // Counts the zero bits below a channel's mask: 0xff0000 gives 16. The test for zero keeps an
  // empty mask from looping forever.
  auto shift_of = [](unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
      mask >>= 1;
      ++shift;
    }
    return shift;
  };
  const int rs = shift_of(shot->red_mask), gs = shift_of(shot->green_mask),
            bs = shift_of(shot->blue_mask);
  Image image(x1 - x0, y1 - y0);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const unsigned long p = XGetPixel(shot, x, y);
      // The casts to one byte rely on channels of at most 8 bits, as on the 24-bit screen Xvfb is
      // started with.
      image.Set(x, y,
                Rgb{static_cast<std::uint8_t>((p & shot->red_mask) >> rs),
                    static_cast<std::uint8_t>((p & shot->green_mask) >> gs),
                    static_cast<std::uint8_t>((p & shot->blue_mask) >> bs)});
    }
  }
  XDestroyImage(shot);
  return image;
}

void XDisplay::KeyEvent(unsigned long keysym, bool down) {
  // A keycode names a physical key, not a character: XK_a and XK_A share one on a usual layout, so
  // Shift must be pressed separately.
  const KeyCode code = XKeysymToKeycode(display_, keysym);
  XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
  XSync(display_, False);
}

void XDisplay::PressKey(unsigned long keysym, Modifiers modifiers) {
  if (modifiers.control) KeyEvent(XK_Control_L, true);
  if (modifiers.alt) KeyEvent(XK_Alt_L, true);
  if (modifiers.shift) KeyEvent(XK_Shift_L, true);
  KeyEvent(keysym, true);
  KeyEvent(keysym, false);
  // Modifiers go up after the key and in reverse order, so the key is seen with all of them held
  // and none stays down for later input.
  if (modifiers.shift) KeyEvent(XK_Shift_L, false);
  if (modifiers.alt) KeyEvent(XK_Alt_L, false);
  if (modifiers.control) KeyEvent(XK_Control_L, false);
}

void XDisplay::TypeText(const std::string& text) {
  for (char c : text) {
    if (c >= 'a' && c <= 'z') {
      PressKey(XK_a + (c - 'a'));
    } else if (c >= 'A' && c <= 'Z') {
      // Keeps the lower-case keysym and adds Shift: 'C' is XK_a + 2 with Shift held. Characters
      // outside the handled ranges are dropped without an error.
      PressKey(XK_a + (c - 'A'), {.shift = true});
    } else if (c >= '0' && c <= '9') {
      PressKey(XK_0 + (c - '0'));
    } else if (c == ' ') {
      PressKey(XK_space);
    }
  }
}

void XDisplay::MovePointer(Point at) {
  // Screen -1 means the one the pointer is on.
  XTestFakeMotionEvent(display_, -1, at.x, at.y, CurrentTime);
  XSync(display_, False);
}

void XDisplay::Click(Point at) {
  MovePointer(at);
  XTestFakeButtonEvent(display_, 1, True, CurrentTime);
  XSync(display_, False);
  XTestFakeButtonEvent(display_, 1, False, CurrentTime);
  XSync(display_, False);
}

namespace {

// Prefers the UTF-8 _NET_WM_NAME and falls back to the older WM_NAME when that is missing, empty
// or of another type. The length 1024 counts 32-bit units, so up to 4096 bytes are read.
std::string WindowTitle(Display* display, Window window) {
  const Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(display, window, net_wm_name, 0, 1024, False, utf8, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr && type == utf8) {
    title.assign(reinterpret_cast<char*>(data), count);
  }
  // Xlib may hand back a buffer even when the type didn't match, so it is freed whatever the
  // outcome above.
  if (data != nullptr) XFree(data);
  if (title.empty()) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) != 0 && name != nullptr) {
      title = name;
      XFree(name);
    }
  }
  return title;
}

}  // namespace

std::vector<TopLevel> XDisplay::Children(Window of) const {
  std::vector<TopLevel> result;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display_, of, &root, &parent, &children, &count) == 0) {
    return result;
  }
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    // A window can vanish between the tree query and this call; it is left out, so the result may
    // be shorter than count.
    if (XGetWindowAttributes(display_, children[i], &attributes) == 0) continue;
    TopLevel top;
    top.window = children[i];
    top.title = WindowTitle(display_, children[i]);
    int x = 0, y = 0;
    Window child = 0;
    // The position in the attributes is relative to the parent. Translating the window's origin to
    // the root gives screen coordinates for nested windows too.
    XTranslateCoordinates(display_, children[i], DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    top.rect = {x, y, attributes.width, attributes.height};
    // Viewable means that the window and all its ancestors are mapped; another window may still
    // cover it.
    top.viewable = attributes.map_state == IsViewable;
    result.push_back(top);
  }
  if (children != nullptr) XFree(children);
  return result;
}

bool XDisplay::ClipboardOwned() const {
  return XGetSelectionOwner(display_, XInternAtom(display_, "CLIPBOARD", False)) != None;
}

std::optional<std::vector<long>> XDisplay::FrameExtents(Window window) const {
  // Looks the atom up without creating it: if it doesn't exist on the server, no window can carry
  // the property.
  const Atom extents = XInternAtom(display_, "_NET_FRAME_EXTENTS", True);
  if (extents == None) return std::nullopt;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::optional<std::vector<long>> result;
  if (XGetWindowProperty(display_, window, extents, 0, 4, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) == Success &&
      data != nullptr && count == 4) {
    // Xlib returns 32-bit property items as an array of long, which is 8 bytes each on 64-bit
    // Linux, so they can't be read as 32-bit integers.
    const long* values = reinterpret_cast<const long*>(data);
    result = std::vector<long>(values, values + 4);
  }
  if (data != nullptr) XFree(data);
  return result;
}

void XDisplay::Focus(Window window) {
  // If the window later goes away, the focus reverts to the root under the pointer. Focusing a
  // window that isn't viewable is an X error, which the handler swallows, leaving the focus
  // unchanged.
  XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
  XSync(display_, False);
}

// This is a request, not a kill: the window stays until its program acts on the message.
void XDisplay::RequestClose(Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  XSendEvent(display_, window, False, NoEventMask, &event);
  XSync(display_, False);
}

}  // namespace yaoheng::e2e
