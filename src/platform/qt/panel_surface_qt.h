// The drawing surface of the Qt front end's panel.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ports.h"

class QPainter;

namespace yaoheng::platform::qt {

// Draws on a panel at once. A Qt widget is painted only inside its paint event, so an
// operation made outside one repaints the panel synchronously over just the operation's
// area and carries the operation out in that paint event. The panel never erases before
// painting and the window's backing store keeps its pixels, so what was drawn earlier
// stays. Any other area in a paint event is one Qt asked for by itself (first show, a
// style change, an update()); it goes to the repaint handler, whose drawing through this
// surface uses the paint event's painter.
class PanelSurface final : public DrawingSurface {
 public:
  using RepaintHandler = std::function<void(const QRect& area)>;
  // The readable text changed from `before`; `added` are the lines just drawn (none:
  // lines were taken away).
  using ReadableHandler = std::function<void(const QString& before, const QStringList& added)>;

  bool Exists() const override;
  Size ClientSize() const override;
  void FillRect(const Rect& area, Colour colour) override;
  Size MeasureText(std::string_view gbk) override;
  void DrawTextAt(Point at, std::string_view gbk, Colour colour) override;
  void SetReadableLines(const std::vector<std::string>& gbk_lines, std::size_t added) override;

  // The lines a screen reader reads, one per line, joined by line feeds.
  const QString& ReadableText() const { return readable_; }
  void OnReadableChanged(ReadableHandler handler) { on_readable_ = std::move(handler); }

  // Binds the surface to its widget, with the font made once for all of its text.
  void Attach(QWidget* panel, const QFont& font, RepaintHandler on_repaint);
  // The control is gone: nothing is drawn any more.
  void Detach();
  // The panel's paint event.
  void Paint(QPainter& painter, const QRegion& region);

 private:
  using Operation = std::function<void(QPainter&)>;
  void Perform(const QRect& area, const Operation& operation);
  // A text laid out once in the surface's font: its advance, the glyphs' extent and the
  // placed glyphs all come from that one shaping. The panel measures a line before it
  // draws it, and two of a run's four lines are the same in every run: the last few
  // layouts are kept (one run's lines and the panel's probe of the line height), with
  // the panel's logical DPI they were made at (a point-sized font changes with it).
  struct ShapedText {
    std::string gbk;
    int dpi = 0;
    int advance = 0;
    QRectF ink;  // relative to the baseline's start
    QList<QGlyphRun> runs;
    // A layout sets a tab to the next tab stop, drawText to the font's own advance: a
    // text with a tab is measured and drawn by the painter as it stands.
    bool by_painter = false;
  };
  const ShapedText& Shaped(std::string_view gbk);
  void LayOut(ShapedText& shaped) const;

  static constexpr std::size_t kKeptShapes = 5;
  std::vector<ShapedText> shaped_;  // most recent first

  QPointer<QWidget> widget_;
  QFont font_;
  RepaintHandler on_repaint_;
  QString readable_;
  ReadableHandler on_readable_;
  QPainter* painter_ = nullptr;         // while a paint event runs
  const Operation* pending_ = nullptr;  // the operation the running repaint is for
  QRect pending_area_;
};

}  // namespace yaoheng::platform::qt
