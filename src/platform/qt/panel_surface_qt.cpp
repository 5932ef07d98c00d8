#include "panel_surface_qt.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <utility>

#include "qt_convert.h"

namespace yaoheng::platform::qt {
namespace {

// Glyphs may reach a little beyond their metrics (anti-aliasing, overhang).
constexpr int kGlyphMargin = 2;

}  // namespace

bool PanelSurface::Exists() const { return !widget_.isNull(); }

Size PanelSurface::ClientSize() const {
  if (widget_.isNull()) return {};
  return {widget_->width(), widget_->height()};
}

void PanelSurface::FillRect(const Rect& area, Colour colour) {
  if (widget_.isNull()) return;
  const QRect rect = ToQRect(area);
  const QColor color = ToQColor(colour, widget_->palette().color(QPalette::Button));
  Perform(rect, [&](QPainter& painter) { painter.fillRect(rect, color); });
}

Size PanelSurface::MeasureText(std::string_view gbk) {
  if (widget_.isNull()) return {};
  const QFontMetrics metrics(font_, widget_.data());
  // One line: the advance of the whole text and the font's height.
  return {Advance(metrics, gbk, GbkToQString(gbk)), metrics.height()};
}

int PanelSurface::Advance(const QFontMetrics& metrics, std::string_view gbk, const QString& text) {
  const int dpi = widget_->logicalDpiY();
  for (auto known = known_advances_.begin(); known != known_advances_.end(); ++known) {
    if (known->gbk == gbk && known->dpi == dpi) {
      const KnownAdvance found = *known;
      known_advances_.erase(known);
      known_advances_.insert(known_advances_.begin(), found);
      return found.advance;
    }
  }
  const int advance = metrics.horizontalAdvance(text);
  if (known_advances_.size() == kKnownAdvances) known_advances_.pop_back();
  known_advances_.insert(known_advances_.begin(), {std::string(gbk), dpi, advance});
  return advance;
}

void PanelSurface::DrawTextAt(Point at, std::string_view gbk, Colour colour) {
  if (gbk.empty() || widget_.isNull()) return;
  const QString text = GbkToQString(gbk);
  const QFontMetrics metrics(font_, widget_.data());
  const QPoint baseline(at.x, at.y + metrics.ascent());
  // The line's box and the glyphs' own extent, which a fallback face may widen.
  QRect area(at.x, at.y, Advance(metrics, gbk, text), metrics.height());
  area |= metrics.boundingRect(text).translated(baseline);
  area.adjust(-kGlyphMargin, -kGlyphMargin, kGlyphMargin, kGlyphMargin);
  const QColor color = ToQColor(colour, widget_->palette().color(QPalette::WindowText));
  Perform(area, [&](QPainter& painter) {
    // The painter's background mode is transparent: nothing is painted behind the
    // glyphs. One line as it stands, clipped to the panel.
    painter.setFont(font_);
    painter.setPen(color);
    painter.drawText(baseline, text);
  });
}

void PanelSurface::SetReadableLines(const std::vector<std::string>& gbk_lines, std::size_t added) {
  QStringList lines;
  for (const std::string& line : gbk_lines) lines.append(GbkToQString(line));
  const QString before = readable_;
  readable_ = lines.join(QLatin1Char('\n'));
  if (on_readable_) on_readable_(before, lines.mid(lines.size() - static_cast<qsizetype>(added)));
}

void PanelSurface::Attach(QWidget* panel, const QFont& font, RepaintHandler on_repaint) {
  widget_ = panel;
  font_ = font;
  known_advances_.clear();
  on_repaint_ = std::move(on_repaint);
}

void PanelSurface::Detach() {
  widget_ = nullptr;
  known_advances_.clear();
  on_repaint_ = nullptr;
}

void PanelSurface::Paint(QPainter& painter, const QRegion& region) {
  QPainter* const outer_painter = painter_;
  painter_ = &painter;
  // Qt joins the areas it wants repainted with the one of the operation; those areas
  // are the platform's repaint requests.
  QRegion requested = region;
  if (pending_ != nullptr) requested -= pending_area_;
  if (on_repaint_) {
    for (const QRect& rect : requested) on_repaint_(rect);
  }
  if (pending_ != nullptr && !widget_.isNull()) {
    painter.save();
    (*pending_)(painter);
    painter.restore();
  }
  painter_ = outer_painter;
}

void PanelSurface::Perform(const QRect& area, const Operation& operation) {
  if (widget_.isNull()) return;
  if (painter_ != nullptr) {
    // Inside a paint event (a repaint request being answered): draw with its painter.
    painter_->save();
    operation(*painter_);
    painter_->restore();
    return;
  }
  const QRect clipped = area & widget_->rect();
  if (clipped.isEmpty()) return;
  const Operation* const outer_pending = pending_;
  const QRect outer_area = pending_area_;
  pending_ = &operation;
  pending_area_ = clipped;
  // Paints and flushes to the window system before it returns. Nothing is painted
  // while the window is hidden; its next paint is a repaint request.
  widget_->repaint(clipped);
  pending_ = outer_pending;
  pending_area_ = outer_area;
}

}  // namespace yaoheng::platform::qt
