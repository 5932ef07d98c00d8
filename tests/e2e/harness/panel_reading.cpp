#include "harness/panel_reading.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

namespace yaoheng::e2e {
namespace {

// Rounding of each channel and of the coverage leaves a pixel at most this far from an
// exact multiple of the text colour.
constexpr double kChannelTolerance = 4.0;
constexpr int kStrongChannel = 96;
constexpr int kVisibleChannel = 40;
constexpr int kMinInkPerLine = 12;
// A line in its colour has pixels at (nearly) full coverage; short text in thin strokes
// may have none at exactly full, while a line drawn in a dimmer multiple of
// the colour stays far below.
constexpr double kMinPeakCoverage = 0.85;
// Each pixel is rounded on its own, so over a line's well covered pixels the errors
// average out to nearly nothing in its own colour; in a colour a few steps away (some
// comment colours are) they lean one way.
constexpr double kBiasCoverage = 0.75;
constexpr double kMaxColourBias = 1.0;
constexpr int kMinPitch = 6;
constexpr int kMaxPitch = 48;

double Coverage(Rgb pixel, Rgb colour) {
  const double cr = colour.r, cg = colour.g, cb = colour.b;
  const double norm = cr * cr + cg * cg + cb * cb;
  if (norm == 0) return 0;
  return (pixel.r * cr + pixel.g * cg + pixel.b * cb) / norm;
}

bool FitsMultiple(Rgb pixel, Rgb colour, double k) {
  return std::abs(pixel.r - k * colour.r) <= kChannelTolerance &&
         std::abs(pixel.g - k * colour.g) <= kChannelTolerance &&
         std::abs(pixel.b - k * colour.b) <= kChannelTolerance;
}

// Strong ink that is not the colour at any coverage.
bool IsForeign(Rgb pixel, Rgb colour) {
  if (!IsStrongInk(pixel)) return false;
  const double k = Coverage(pixel, colour);
  return k <= 0 || k > 1.05 || !FitsMultiple(pixel, colour, k);
}

// How far the pixel is from the colour at its best coverage: the largest channel error.
double Residual(Rgb pixel, Rgb colour, double k) {
  return std::max({std::abs(pixel.r - k * colour.r), std::abs(pixel.g - k * colour.g),
                   std::abs(pixel.b - k * colour.b)});
}

}  // namespace

bool IsInkOf(Rgb pixel, Rgb colour, double min_coverage) {
  const double k = Coverage(pixel, colour);
  return k >= min_coverage && k <= 1.05 && FitsMultiple(pixel, colour, k);
}

std::optional<std::size_t> NearestInk(Rgb pixel, const std::vector<Rgb>& colours) {
  std::optional<std::size_t> nearest;
  double best = 0;
  for (std::size_t c = 0; c < colours.size(); ++c) {
    if (!IsInkOf(pixel, colours[c])) continue;
    const double residual = Residual(pixel, colours[c], Coverage(pixel, colours[c]));
    if (!nearest || residual < best) {
      nearest = c;
      best = residual;
    }
  }
  return nearest;
}

bool IsStrongInk(Rgb pixel) { return std::max({pixel.r, pixel.g, pixel.b}) >= kStrongChannel; }

std::string PanelReading::Describe() const {
  std::ostringstream out;
  out << "pitch " << pitch << ", stray pixels below the lines " << stray << "\n";
  for (std::size_t i = 0; i < bands.size(); ++i) {
    const BandReading& b = bands[i];
    out << "  band " << i << " rows " << b.first_row << "-" << b.end_row - 1 << " expects "
        << ColourRefText(b.expected) << (b.required ? "" : " (mostly cut off)") << ": ink " << b.ink
        << ", peak coverage " << b.peak << ", colour bias " << b.bias << ", exact " << b.exact
        << ", foreign " << b.foreign << ", ink top " << b.ink_top << "\n";
  }
  if (!matches) out << "  mismatch: " << mismatch << "\n";
  return out.str();
}

namespace {

struct RowCounts {
  std::vector<std::vector<int>> ink;  // [row][distinct colour]
  std::vector<int> strong;            // [row]
};

RowCounts CountRows(const Image& panel, const std::vector<Rgb>& colours) {
  RowCounts counts;
  counts.ink.assign(panel.height(), std::vector<int>(colours.size(), 0));
  counts.strong.assign(panel.height(), 0);
  for (int y = 0; y < panel.height(); ++y) {
    for (int x = 0; x < panel.width(); ++x) {
      const Rgb p = panel.At(x, y);
      if (p == Rgb{}) continue;
      if (IsStrongInk(p)) ++counts.strong[y];
      if (const auto c = NearestInk(p, colours)) ++counts.ink[y][*c];
    }
  }
  return counts;
}

// Pixels in place minus pixels in a band of another colour or below the last band.
long FitScore(const RowCounts& counts, const std::vector<std::size_t>& colour_of_band, int pitch) {
  long score = 0;
  const int rows = static_cast<int>(counts.strong.size());
  const int n = static_cast<int>(colour_of_band.size());
  for (int y = 0; y < rows; ++y) {
    const int band = y / pitch;
    if (band >= n || colour_of_band[band] == static_cast<std::size_t>(-1)) {
      score -= counts.strong[y];
      continue;
    }
    for (std::size_t c = 0; c < counts.ink[y].size(); ++c) {
      score += (c == colour_of_band[band] ? 1 : -1) * counts.ink[y][c];
    }
  }
  return score;
}

int InkTop(const RowCounts& counts, std::size_t colour, int first_row, int end_row) {
  for (int y = first_row; y < end_row; ++y) {
    if (counts.ink[y][colour] > 0) return y;
  }
  return -1;
}

}  // namespace

PanelReading ReadLines(const Image& panel, const std::vector<std::uint32_t>& expected,
                       std::optional<int> pitch) {
  PanelReading reading;
  std::vector<Rgb> colours;
  std::vector<std::size_t> colour_of_band;
  constexpr std::size_t kNoColour = static_cast<std::size_t>(-1);
  for (std::uint32_t e : expected) {
    if (e == kNoLine) {
      colour_of_band.push_back(kNoColour);
      continue;
    }
    const Rgb rgb = FromColourRef(e);
    auto it = std::find(colours.begin(), colours.end(), rgb);
    if (it == colours.end()) it = colours.insert(colours.end(), rgb);
    colour_of_band.push_back(static_cast<std::size_t>(it - colours.begin()));
  }
  const RowCounts counts = CountRows(panel, colours);
  const int rows = panel.height();

  if (pitch.has_value()) {
    reading.pitch = *pitch;
  } else if (expected.size() <= 1) {
    reading.pitch = rows;
  } else {
    // Most pixels in place; among equals, the most even spacing of the lines' tops.
    long best_score = 0;
    double best_spread = 0;
    for (int p = kMinPitch; p <= kMaxPitch; ++p) {
      const long score = FitScore(counts, colour_of_band, p);
      double spread = 0;
      int top0 = -1;
      for (std::size_t i = 0; i < expected.size(); ++i) {
        const int first = static_cast<int>(i) * p;
        if (first >= rows) break;
        if (colour_of_band[i] == kNoColour) continue;
        const int top = InkTop(counts, colour_of_band[i], first, std::min(first + p, rows));
        if (top < 0) continue;
        if (i == 0) top0 = top;
        if (top0 >= 0) spread += std::abs(top - top0 - static_cast<double>(i) * p);
      }
      if (reading.pitch == 0 || score > best_score ||
          (score == best_score && spread < best_spread)) {
        reading.pitch = p;
        best_score = score;
        best_spread = spread;
      }
    }
  }

  const int p = reading.pitch;
  std::ostringstream why;
  int top0 = -1;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    BandReading band;
    band.expected = expected[i];
    band.first_row = std::min(static_cast<int>(i) * p, rows);
    band.end_row = std::min(static_cast<int>(i + 1) * p, rows);
    band.required = (band.end_row - band.first_row) * 2 >= p;
    if (colour_of_band[i] == kNoColour) {
      // An empty line: nothing strong may stand in it.
      for (int y = band.first_row; y < band.end_row; ++y) band.foreign += counts.strong[y];
      if (band.foreign > 0) why << "band " << i << " should be empty but holds ink; ";
      reading.bands.push_back(band);
      continue;
    }
    const Rgb colour = colours[colour_of_band[i]];
    int bias_pixels = 0;
    double bias_r = 0, bias_g = 0, bias_b = 0;
    for (int y = band.first_row; y < band.end_row; ++y) {
      for (int x = 0; x < panel.width(); ++x) {
        const Rgb px = panel.At(x, y);
        if (px == Rgb{}) continue;
        if (px == colour) ++band.exact;
        if (NearestInk(px, colours) == colour_of_band[i]) {
          ++band.ink;
          const double k = Coverage(px, colour);
          band.peak = std::max(band.peak, k);
          if (k >= kBiasCoverage) {
            ++bias_pixels;
            bias_r += px.r - k * colour.r;
            bias_g += px.g - k * colour.g;
            bias_b += px.b - k * colour.b;
          }
        }
        if (IsForeign(px, colour)) ++band.foreign;
      }
    }
    if (bias_pixels > 0) {
      band.bias = std::max({std::abs(bias_r), std::abs(bias_g), std::abs(bias_b)}) / bias_pixels;
    }
    band.ink_top = InkTop(counts, colour_of_band[i], band.first_row, band.end_row);
    if (band.foreign > std::max(2, band.ink / 8)) {
      why << "band " << i << " holds " << band.foreign << " pixels of another colour; ";
    }
    if (band.required) {
      if (band.ink < kMinInkPerLine || band.peak < kMinPeakCoverage || band.bias > kMaxColourBias) {
        why << "band " << i << " lacks its line in " << ColourRefText(band.expected) << "; ";
      } else {
        const int offset = band.ink_top - band.first_row;
        if (i == 0) top0 = offset;
        // Every line starts at the same height within its band, in the upper half.
        if (offset * 2 > p)
          why << "band " << i << "'s line starts too low (row " << offset << "); ";
        if (top0 >= 0 && std::abs(offset - top0) > 2) {
          why << "band " << i << "'s line is not one pitch below the one above; ";
        }
      }
    }
    reading.bands.push_back(band);
  }
  for (int y = std::min(static_cast<int>(expected.size()) * p, rows); y < rows; ++y) {
    reading.stray += counts.strong[y];
  }
  if (reading.stray > 0) why << reading.stray << " pixels of ink below the last line; ";
  reading.mismatch = why.str();
  reading.matches = reading.mismatch.empty();
  return reading;
}

std::vector<SeenLine> SeeLines(const Image& panel) {
  std::vector<SeenLine> lines;
  // Dimmer than strong ink, so that a line in one of the dark comment colours shows too.
  auto row_has_ink = [&](int y) {
    for (int x = 0; x < panel.width(); ++x) {
      const Rgb p = panel.At(x, y);
      if (std::max({p.r, p.g, p.b}) >= kVisibleChannel) return true;
    }
    return false;
  };
  int y = 0;
  while (y < panel.height()) {
    if (!row_has_ink(y)) {
      ++y;
      continue;
    }
    SeenLine line;
    line.top = y;
    while (y < panel.height() && row_has_ink(y)) ++y;
    line.bottom = y - 1;
    // The text colour is what the most fully covered pixels have: take the brightest
    // pixels and the value most of them share.
    int peak = 0;
    for (int r = line.top; r <= line.bottom; ++r) {
      for (int x = 0; x < panel.width(); ++x) {
        const Rgb p = panel.At(x, r);
        peak = std::max<int>(peak, std::max({p.r, p.g, p.b}));
      }
    }
    std::map<std::uint32_t, int> votes;
    for (int r = line.top; r <= line.bottom; ++r) {
      for (int x = 0; x < panel.width(); ++x) {
        const Rgb p = panel.At(x, r);
        if (std::max({p.r, p.g, p.b}) * 100 >= peak * 97) ++votes[ToColourRef(p)];
      }
    }
    const auto best = std::max_element(votes.begin(), votes.end(),
                                       [](auto& a, auto& b) { return a.second < b.second; });
    line.colour = best->first;
    const Rgb colour = FromColourRef(line.colour);
    for (int r = line.top; r <= line.bottom; ++r) {
      for (int x = 0; x < panel.width(); ++x) {
        const Rgb p = panel.At(x, r);
        if (p == colour) ++line.exact;
        if (IsInkOf(p, colour)) ++line.ink;
      }
    }
    lines.push_back(line);
  }
  return lines;
}

std::string DescribeSeenLines(const std::vector<SeenLine>& lines) {
  std::ostringstream out;
  if (lines.empty()) out << "  (no ink: the panel is plain black)\n";
  for (const SeenLine& line : lines) {
    out << "  rows " << line.top << "-" << line.bottom << ": " << ColourRefText(line.colour) << " ("
        << line.exact << " pixels exactly, " << line.ink << " as ink)\n";
  }
  return out.str();
}

}  // namespace yaoheng::e2e
