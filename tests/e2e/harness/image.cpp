/*
 * Gives colours and rectangles as text, fills and copies clipped parts of an image, writes PNG
 * files and searches for solid black rectangles. Pixels lie row by row in one vector, and At and
 * Set index it unchecked, so the loops here bound their coordinates first. WritePng turns libpng's
 * jumps into a false return; FindBlackBlocks gathers black runs row by row, then joins them down
 * each column.
 */
#include "harness/image.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

namespace yaoheng::e2e {

std::string ColourRefText(std::uint32_t colour) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", colour);
  return text;
}

std::string RectText(const Rect& rect) {
  return std::to_string(rect.width) + "x" + std::to_string(rect.height) + "+" +
         std::to_string(rect.x) + "+" + std::to_string(rect.y);
}

Image::Image(int width, int height, Rgb fill)
    : width_(width),
      height_(height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

void Image::Fill(const Rect& rect, Rgb rgb) {
  for (int y = std::max(rect.y, 0); y < std::min(rect.Bottom(), height_); ++y) {
    for (int x = std::max(rect.x, 0); x < std::min(rect.Right(), width_); ++x) Set(x, y, rgb);
  }
}

Image Image::Crop(const Rect& rect) const {
  const int x0 = std::max(rect.x, 0);
  const int y0 = std::max(rect.y, 0);
  const int x1 = std::min(rect.Right(), width_);
  const int y1 = std::min(rect.Bottom(), height_);
  // No overlap gives an empty image. Otherwise only the overlap is copied: x = -5 and width 20 on
  // an image 10 wide give columns 0 to 9, so the result can be smaller than rect.
  if (x1 <= x0 || y1 <= y0) return Image();
  Image part(x1 - x0, y1 - y0);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) part.Set(x - x0, y - y0, At(x, y));
  }
  return part;
}

bool WritePng(const Image& image, const std::string& path, std::string* error) {
  std::error_code ec;
  // The error code is not looked at: if the directory cannot be made, fopen fails next and reports
  // it.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    if (error != nullptr) *error = path + ": " + std::strerror(errno);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  std::vector<png_byte> row(static_cast<std::size_t>(image.width()) * 3);
  volatile bool ok = png != nullptr && info != nullptr;
  // libpng reports errors by longjmp; the row buffer above outlives the jump.
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()),
                 static_cast<png_uint_32>(image.height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const Rgb p = image.At(x, y);
        row[3 * x] = p.r;
        row[3 * x + 1] = p.g;
        row[3 * x + 2] = p.b;
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  } else {
    // Reached when a libpng struct could not be created, and also when a libpng call below setjmp
    // jumps back with a nonzero value.
    ok = false;
  }
  png_destroy_write_struct(png != nullptr ? &png : nullptr, info != nullptr ? &info : nullptr);
  bool written = ok;
  // Closing flushes what is still buffered, so a full disk may show up only here.
  if (std::fclose(file) != 0) written = false;
  if (!written && error != nullptr) *error = path + ": libpng could not write the image";
  return written;
}

std::vector<Rect> FindBlackBlocks(const Image& image, int width, int height) {
  const Rgb black{};
  // Rows in which a black run of exactly `width` starts at a given column.
  std::map<int, std::vector<int>> rows_by_column;
  for (int y = 0; y < image.height(); ++y) {
    int x = 0;
    while (x < image.width()) {
      if (!(image.At(x, y) == black)) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < image.width() && image.At(x, y) == black) ++x;
      // A longer or shorter run is not recorded at all. Rows are visited downwards, so each
      // column's list is ascending, which the grouping below relies on.
      if (x - start == width) rows_by_column[start].push_back(y);
    }
  }
  std::vector<Rect> blocks;
  for (const auto& [column, rows] : rows_by_column) {
    std::size_t i = 0;
    while (i < rows.size()) {
      // Rows i to j are consecutive: with rows 4, 5, 6 and 9, the first pass gives top 4 and run
      // 3, the next starts at 9.
      std::size_t j = i;
      while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
      const int top = rows[i];
      const int run = rows[j] - rows[i] + 1;
      // The run must be bounded above and below by rows that are not all black there,
      // or by the image's edge.
      auto all_black = [&](int y) {
        if (y < 0 || y >= image.height()) return false;
        for (int x = column; x < column + width; ++x) {
          if (!(image.At(x, y) == black)) return false;
        }
        return true;
      };
      // The neighbouring rows need their own look because a wider black run there is missing from
      // this column's list, yet still covers the block's whole width.
      if (run == height && !all_black(top - 1) && !all_black(top + run)) {
        blocks.push_back({column, top, width, height});
      }
      i = j + 1;
    }
  }
  return blocks;
}

}  // namespace yaoheng::e2e
