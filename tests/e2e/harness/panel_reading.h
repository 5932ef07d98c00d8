// Reading the lines of a run back from the pixels of the black drawing panel.
//
// Text is anti-aliased: on black, a glyph pixel is the text colour scaled by how much of
// it the glyph covers. A pixel counts as ink of a colour when it is that colour times a
// coverage of at least one half, and as ink of the nearest such colour among the run's;
// a line is in its colour when its band holds enough of its ink, some of it at nearly
// full coverage, its well covered pixels on average no nearer another colour (rounding
// errors of the right colour cancel out), and next to no strong ink of another colour. No pixel
// need be exactly the colour: short text in thin strokes may never cover a whole pixel. Lines are
// one pitch apart from y = 0 (the font's text height plus 2); the pitch is fitted to the pixels,
// since the default font differs between platforms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "harness/expected_run.h"
#include "harness/image.h"

namespace yaoheng::e2e {

// pixel == colour x coverage (per channel, within rounding), coverage >= min_coverage.
bool IsInkOf(Rgb pixel, Rgb colour, double min_coverage = 0.5);
// The colour of `colours` the pixel is ink of with the smallest error, if any.
std::optional<std::size_t> NearestInk(Rgb pixel, const std::vector<Rgb>& colours);
// Bright enough that its hue is certain.
bool IsStrongInk(Rgb pixel);

struct BandReading {
  std::uint32_t expected = 0;  // 0x00BBGGRR
  int first_row = 0;           // the band's rows in the panel: [first_row, end_row)
  int end_row = 0;
  bool required = false;  // enough of the band is visible to demand its line
  int ink = 0;            // pixels that are ink of the expected colour (the nearest)
  double peak = 0;        // the highest coverage among them
  double bias = 0;        // mean error per channel of the well covered ones (the largest)
  int exact = 0;          // pixels of exactly the expected colour
  int foreign = 0;        // strong pixels of another colour
  int ink_top = -1;       // first row (panel coordinates) with ink of the expected colour
};

struct PanelReading {
  bool matches = false;
  int pitch = 0;
  std::vector<BandReading> bands;
  int stray = 0;         // strong pixels below the last expected line
  std::string mismatch;  // why it does not match, when it does not
  std::string Describe() const;
};

// Reads `panel` (the panel's pixels only) as the lines `expected`, colours 0x00BBGGRR
// or kNoLine for a line left empty, top line first, written from y = 0. With one expected line the
// whole panel is its band; with more, the pitch is fitted unless `pitch` is given. Lines beyond the
// bottom edge are required only while at least half of their band is visible.
PanelReading ReadLines(const Image& panel, const std::vector<std::uint32_t>& expected,
                       std::optional<int> pitch = std::nullopt);

// What the panel shows without knowing what to expect: rows of ink grouped into lines
// (split at empty rows), each with the colour its fully covered pixels have.
struct SeenLine {
  int top = 0;
  int bottom = 0;  // last row
  std::uint32_t colour = 0;
  int exact = 0;  // pixels of exactly that colour
  int ink = 0;    // pixels that are ink of that colour
};
std::vector<SeenLine> SeeLines(const Image& panel);
std::string DescribeSeenLines(const std::vector<SeenLine>& lines);

}  // namespace yaoheng::e2e
