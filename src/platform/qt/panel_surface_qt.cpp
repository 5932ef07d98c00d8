#include "panel_surface_qt.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QTextLayout>
#include <algorithm>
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
  return {Shaped(gbk).advance, metrics.height()};
}

const PanelSurface::ShapedText& PanelSurface::Shaped(std::string_view gbk) {
  const int dpi = widget_->logicalDpiY();
  for (auto kept = shaped_.begin(); kept != shaped_.end(); ++kept) {
    if (kept->gbk == gbk && kept->dpi == dpi) {
      std::rotate(shaped_.begin(), kept, kept + 1);
      return shaped_.front();
    }
  }
  ShapedText shaped{std::string(gbk), dpi, 0, {}, {}, gbk.find('\t') != std::string_view::npos};
  if (shaped.by_painter) {
    const QFontMetrics metrics(font_, widget_.data());
    const QString text = GbkToQString(gbk);
    shaped.advance = metrics.horizontalAdvance(text);
    shaped.ink = metrics.boundingRect(text);
  } else {
    LayOut(shaped);
  }
  if (shaped_.size() == kKeptShapes) shaped_.pop_back();
  shaped_.insert(shaped_.begin(), std::move(shaped));
  return shaped_.front();
}

void PanelSurface::LayOut(ShapedText& shaped) const {
  // Laid out as QPainter::drawText lays out one line: no wrapping, the font resolved
  // for the panel.
  QTextLayout layout(GbkToQString(shaped.gbk), font_, widget_.data());
  layout.setCacheEnabled(true);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (line.isValid()) line.setNumColumns(layout.text().size());
  layout.endLayout();
  if (line.isValid()) {
    shaped.advance = qRound(line.horizontalAdvance());
    shaped.runs = layout.glyphRuns();
    // Placed with the line's top at 0: the baseline is at its ascent.
    const QPointF baseline(0, line.ascent());
    for (QGlyphRun& run : shaped.runs) {
      QList<QPointF> positions = run.positions();
      for (QPointF& position : positions) position -= baseline;
      run.setPositions(positions);
      shaped.ink |= run.boundingRect();
    }
  }
}

void PanelSurface::DrawTextAt(Point at, std::string_view gbk, Colour colour) {
  if (gbk.empty() || widget_.isNull()) return;
  const QFontMetrics metrics(font_, widget_.data());
  const QPoint baseline(at.x, at.y + metrics.ascent());
  const ShapedText& shaped = Shaped(gbk);
  // The line's box and the glyphs' own extent, which a fallback face may widen.
  QRect area(at.x, at.y, shaped.advance, metrics.height());
  area |= shaped.ink.translated(baseline).toAlignedRect();
  area.adjust(-kGlyphMargin, -kGlyphMargin, kGlyphMargin, kGlyphMargin);
  const QColor color = ToQColor(colour, widget_->palette().color(QPalette::WindowText));
  // Copies: the kept list may change while drawing.
  const QList<QGlyphRun> runs = shaped.runs;
  const QString text = shaped.by_painter ? GbkToQString(gbk) : QString();
  Perform(area, [&](QPainter& painter) {
    // The painter's background mode is transparent: nothing is painted behind the
    // glyphs. One line as it stands, clipped to the panel.
    painter.setPen(color);
    if (!text.isEmpty()) {
      painter.setFont(font_);
      painter.drawText(baseline, text);
    }
    for (const QGlyphRun& run : runs) painter.drawGlyphRun(baseline, run);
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
  shaped_.clear();
  on_repaint_ = std::move(on_repaint);
}

void PanelSurface::Detach() {
  widget_ = nullptr;
  shaped_.clear();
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
