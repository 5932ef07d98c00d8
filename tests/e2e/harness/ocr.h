// What a sighted user reads on the screen: Tesseract with its simplified-Chinese data
// reads a part of the window back as text, prepared the way that part reads best.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "harness/image.h"

namespace yaoheng::e2e {

enum class OcrStyle {
  kBinarised,        // black text on light controls: grey, stretched, binarised
  kGrey,             // thin grey text (a button's): grey and stretched, not binarised
  kBrightestChannel  // coloured text on black: the brightest channel, negated
};

// The lines Tesseract reads in `image` (scaled up three times first), with page
// segmentation mode `page_mode`; the pictures and the transcript are kept as
// `stem`.*. nullopt, with the reason in *error, when a tool fails.
std::optional<std::vector<std::string>> ReadChineseText(const Image& image, OcrStyle style,
                                                        int page_mode, const std::string& stem,
                                                        std::string* error);

// How well `read` holds `expected` (UTF-8): 1 minus the edit distance from `expected` to
// the stretch of `read` closest to it, over the length of `expected`. Only what a reader
// reads as words counts: Chinese characters, ASCII letters and digits; punctuation and
// spaces, which OCR confuses with their full-width forms or drops, are left out.
double Similarity(const std::string& expected, const std::string& read);

// The line of `lines` that holds `expected` best, and how well.
struct BestLine {
  std::string line;
  double similarity = 0.0;
};
BestLine FindBestLine(const std::string& expected, const std::vector<std::string>& lines);

}  // namespace yaoheng::e2e
