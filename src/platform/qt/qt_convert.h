// Conversions between the program's values and Qt's, at the edge of the Qt front end.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/codec.h"
#include "platform/description.h"
#include "platform/ports.h"

namespace yaoheng::platform::qt {

inline QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Code page 936 bytes as Qt text.
inline QString GbkToQString(std::string_view gbk) { return ToQString(GbkToUtf16(gbk)); }

// 0x00BBGGRR, red in the low byte; the stored default stands for `fallback`.
inline QColor ToQColor(Colour colour, const QColor& fallback) {
  if (colour == kDefaultColour) return fallback;
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

// Both sides are half-open: [left, right) x [top, bottom).
inline QRect ToQRect(const Rect& rect) {
  return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

inline Rect ToRect(const QRect& rect) {
  return {rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height()};
}

// The font object made from a control's setting; none is `base`, the application's
// default font. Of a record, the face (empty: the default face), the height, the weight
// (the same 1-1000 scale on both sides), italic, underline and strike-out are used. The
// character set, precisions, quality and pitch, which are reset to the platform's
// defaults anyway, have no counterpart that changes a scalable Unicode face.
inline QFont FontFrom(const FontSetting& setting, QFont base) {
  if (!setting) return base;
  const LogFont& record = *setting;
  if (!record.face_name.empty()) base.setFamily(ToQString(record.face_name));
  // A negative height is the character height without internal leading, which is what
  // Qt's pixel size means; a positive cell height is taken as the nearest equivalent.
  if (record.height != 0) base.setPixelSize(std::abs(record.height));
  if (record.weight > 0 && record.weight <= 1000) {
    base.setWeight(static_cast<QFont::Weight>(record.weight));
  }
  base.setItalic(record.italic != 0);
  base.setUnderline(record.underline != 0);
  base.setStrikeOut(record.strike_out != 0);
  return base;
}

}  // namespace yaoheng::platform::qt
