/*
 * Draws and measures the panel's text and fills in design pixels, converting to device pixels at
 * each call, and keeps the readable text for screen readers. Attach supplies the window, font and
 * scale; without a live window the drawing and text calls do nothing. Text is stored even before a
 * reader appears, and TellReaders hands it over later.
 */
#include "panel_surface_win32.h"

#include <string>

#include "accessibility_win32.h"
#include "owned_handles.h"
#include "platform/codec.h"
#include "wide_text.h"

namespace yaoheng::platform::win32 {

bool PanelSurface::Exists() const { return panel_ != nullptr && IsWindow(panel_); }

Size PanelSurface::ClientSize() const {
  RECT client{};
  if (!Exists() || !GetClientRect(panel_, &client)) return {};
  return {scale_.ToDesign(client.right - client.left), scale_.ToDesign(client.bottom - client.top)};
}

void PanelSurface::FillRect(const Rect& area, Colour colour) {
  if (!Exists()) return;
  const WindowDc dc(panel_);
  if (dc.get() == nullptr) return;
  RECT rect = scale_.ToDevice(area);
  // The limit is in device pixels, so it is applied after scaling; an empty intersection leaves
  // nothing to fill.
  if (limited_ && !IntersectRect(&rect, &rect, &limit_)) return;
  const OwnedBrush brush(CreateSolidBrush(colour));
  ::FillRect(dc.get(), &rect, brush.get());
}

Size PanelSurface::MeasureText(std::string_view gbk) {
  if (!Exists()) return {};
  const std::wstring text = ToWide(GbkToUtf16(gbk));
  const WindowDc dc(panel_);
  if (dc.get() == nullptr) return {};
  // Declared after the DC, so the old font is selected back before the DC is released.
  const SelectedFont font(dc.get(), font_);
  SIZE extent{};
  GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &extent);
  return {scale_.ToDesign(extent.cx), scale_.ToDesign(extent.cy)};
}

void PanelSurface::DrawTextAt(Point at, std::string_view gbk, Colour colour) {
  if (!Exists()) return;
  const std::wstring text = ToWide(GbkToUtf16(gbk));
  const WindowDc dc(panel_);
  if (dc.get() == nullptr) return;
  const SelectedFont font(dc.get(), font_);
  SetTextColor(dc.get(), colour);
  SetBkMode(dc.get(), TRANSPARENT);
  SetTextAlign(dc.get(), TA_LEFT | TA_TOP | TA_NOUPDATECP);
  // TextOutW draws one line as it stands: no wrapping, no tab expansion; the window DC
  // clips it to the client area.
  TextOutW(dc.get(), scale_.ToDevice(at.x), scale_.ToDevice(at.y), text.c_str(),
           static_cast<int>(text.size()));
}

// The last `added` entries are the new lines, and `added` must not exceed the line count because
// the subtraction is unsigned. With three lines and two added, kept is 1: the first line is only
// stored, then the text is told once ending at the second line and once ending at the third.
void PanelSurface::SetReadableLines(const std::vector<std::string>& gbk_lines, std::size_t added) {
  if (!Exists()) return;
  const std::size_t kept = gbk_lines.size() - added;
  const bool tell = ReaderSeen();
  text_.clear();
  for (std::size_t i = 0; i < gbk_lines.size(); ++i) {
    if (i > 0) text_ += L"\r\n";
    const std::wstring line = ToWide(GbkToUtf16(gbk_lines[i]));
    text_ += line;
    // The text grows one line at a time, so a reader hears of each line on its own.
    if (tell && i >= kept) SetPanelText(panel_, text_, &line);
  }
  // With nothing added, the text is still replaced, but no line is announced.
  if (tell && added == 0) SetPanelText(panel_, text_, nullptr);
  text_told_ = tell;
}

// Hands over text that was stored while no reader had asked; once told, further calls do nothing
// until the lines are set again.
void PanelSurface::TellReaders() {
  if (text_told_ || !Exists()) return;
  SetPanelText(panel_, text_, nullptr);
  text_told_ = true;
}

void PanelSurface::Attach(HWND panel, HFONT font, DpiScale scale) {
  panel_ = panel;
  font_ = font;
  scale_ = scale;
}

// Copies the rectangle, so the caller's need not outlive the call; nullptr lifts the limit. Text
// drawing ignores it.
void PanelSurface::LimitFillsTo(const RECT* device_area) {
  limited_ = device_area != nullptr;
  limit_ = limited_ ? *device_area : RECT{};
}

void PanelSurface::Detach() {
  text_.clear();
  // No text is left to hand over, so TellReaders has nothing pending.
  text_told_ = true;
  panel_ = nullptr;
  font_ = nullptr;
  scale_ = DpiScale();
  limited_ = false;
}

}  // namespace yaoheng::platform::win32
