// The window as its stored description lays it out, in the harness's terms: what the
// checks and the bench compare the screen with.
#pragma once

#include <string>
#include <string_view>

#include "harness/image.h"
#include "platform/description.h"

namespace yaoheng::e2e {

// A control's rectangle in the client area, by its identifier (ui/main_window.h, which
// is best included before any X header: X's macros clash with the ports' names).
Rect StoredRect(platform::UnitId control);
// The rectangles the harness itself works with.
Rect StoredNameBox();
Rect StoredButton();
Rect StoredPanel();
// The client area the window was laid out for (the frame its stored outer size was
// measured with): the panel spans its full width and reaches its bottom edge.
Rect LaidOutClientArea();
// The window's title as X reports it, in UTF-8.
std::string StoredTitle();

// UTF-16 to UTF-8 (as far as it converts: it is for people to read) and UTF-8 to UTF-16
// (the harness's own texts, which are valid: a failure aborts), by the C library.
std::string Utf8(std::u16string_view utf16);
std::u16string Utf16(std::string_view utf8);

}  // namespace yaoheng::e2e
