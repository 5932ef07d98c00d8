// Pixels read back from the X server, and what the harness says about them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace yaoheng::e2e {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A colour as the program stores it, 0x00BBGGRR: red in the low byte.
constexpr Rgb FromColourRef(std::uint32_t colour) {
  return Rgb{static_cast<std::uint8_t>(colour & 0xFF),
             static_cast<std::uint8_t>((colour >> 8) & 0xFF),
             static_cast<std::uint8_t>((colour >> 16) & 0xFF)};
}
constexpr std::uint32_t ToColourRef(Rgb rgb) {
  return static_cast<std::uint32_t>(rgb.r) | (static_cast<std::uint32_t>(rgb.g) << 8) |
         (static_cast<std::uint32_t>(rgb.b) << 16);
}
// "0x00BF883A"
std::string ColourRefText(std::uint32_t colour);

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int Right() const { return x + width; }    // one past the last column
  int Bottom() const { return y + height; }  // one past the last row
  Point Centre() const { return {x + width / 2, y + height / 2}; }
  bool Contains(Point p) const { return p.x >= x && p.x < Right() && p.y >= y && p.y < Bottom(); }
  Rect Offset(Point by) const { return {x + by.x, y + by.y, width, height}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};
std::string RectText(const Rect& rect);  // "414x222+305+273"

class Image {
 public:
  Image() = default;
  Image(int width, int height, Rgb fill = {});

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return pixels_.empty(); }
  Rgb At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  void Set(int x, int y, Rgb rgb) { pixels_[static_cast<std::size_t>(y) * width_ + x] = rgb; }
  void Fill(const Rect& rect, Rgb rgb);
  // The part inside rect, clipped to the image.
  Image Crop(const Rect& rect) const;
  friend bool operator==(const Image&, const Image&) = default;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Rgb> pixels_;
};

// Writes an 8-bit RGB PNG; false (and errno-style detail in *error) on failure.
bool WritePng(const Image& image, const std::string& path, std::string* error);

// The blocks of pure black of exactly this size, bounded on every side by a pixel that
// is not black or by the image's edge: how the drawing panel is found on the screen
// before anything is drawn.
std::vector<Rect> FindBlackBlocks(const Image& image, int width, int height);

}  // namespace yaoheng::e2e
