/*
 * Picks a comment from a "$"-separated table by how far the score lies below 100, in bands of
 * five, and writes it in a colour computed from the band.
 */
#include "calc/comments.h"

#include "texts/gbk_texts.h"

namespace yaoheng::calc {
namespace {

constexpr std::int32_t kBandWidth = 5;
constexpr double kReference = 100.0;
constexpr double kTolerance = 0.0000001;
constexpr double kColourFactor = 25.0;
constexpr std::string_view kColourPrefix = "1255";

}  // namespace

std::string_view CommentTable() { return texts::kCommentTable; }

void ShowComment(std::int32_t score, ui::DrawPanel& panel, const FatalReport& fatal) {
  const TextArray comments = SplitText(BytesToText(CommentTable()), "$");
  const std::int32_t s = TruncateToInt(kReference - static_cast<double>(score));
  const auto count = static_cast<std::int32_t>(comments.size());
  std::int32_t band_floor = 0;
  for (std::int32_t k = 1; k <= count; ++k) {
    // Neighbouring bands share an edge and the first match wins: score 95 gives s = 5 and comment
    // 1, while 94 and 90 give 6 and 10 and comment 2.
    const bool matches = s >= band_floor &&
                         static_cast<double>(s) - (band_floor + static_cast<double>(kBandWidth)) <=
                             kTolerance;
    if (matches) {
      // The digits are joined, not added: a floor of 5 multiplies to 125, which goes after "1255".
      const Text colour_text =
          JoinTexts({kColourPrefix, RealToText(band_floor * kColourFactor)});
      panel.SetTextColor(static_cast<platform::Colour>(TruncateToInt(TextToNumber(colour_text))));
      WriteLine(panel, JoinTexts({texts::kCommentPrefix, ElementAt(comments, k, fatal)}));
      return;
    }
    band_floor += kBandWidth;
  }
  // Scores outside 0 to 100 find no band and write nothing; the name score never
  // produces one.
}

}  // namespace yaoheng::calc
