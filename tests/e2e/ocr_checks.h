// What a sighted user reads after a run, the same check for a program on X11, under
// Wine and on Wayland: the window's picture is read back by OCR, and it must show the
// label "名称", the button "计算" and every line of the panel as words, not boxes.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "harness/expected_run.h"
#include "harness/ocr.h"
#include "harness/session.h"
#include "harness/stored_window.h"

namespace yaoheng::e2e {

// How much of a text OCR must read right: a misread character or two in a line.
inline constexpr double kOcrSimilarity = 0.75;

// The transcripts of the window after the run `expected` (every line of the panel
// drawn) on the session's display: the controls (each read as a block and as scattered
// words) and the panel (by its brightest channel). Printed, and kept in the
// session's work folder as ocr-*.txt.
inline void ExpectWindowReadsAsWords(Session& s, const ExpectedRun& expected) {
  const int dpi = s.dpi();
  const Rect panel = s.place().panel;
  const Point client = s.place().client;
  // The controls, each part prepared on its own: the row of the label and the name box
  // binarised; the button's thin grey text loses its strokes so, and is read as grey.
  // The button inside its focus rectangle, whose dots read as a line of letters.
  const int inset = ScaledLength(5, dpi);
  const Rect frame = Scaled(StoredButton(), dpi).Offset(client);
  const Rect button{frame.x + inset, frame.y + inset, frame.width - 2 * inset,
                    frame.height - 2 * inset};
  const Rect label_row{client.x, client.y, panel.width + 2 * (panel.x - client.x),
                       frame.y - client.y};
  std::string error;
  std::vector<std::string> control_lines;
  const struct {
    const char* name;
    Rect rect;
    OcrStyle style;
  } parts[] = {{"label-row", label_row, OcrStyle::kBinarised}, {"button", button, OcrStyle::kGrey}};
  for (const auto& part : parts) {
    for (int page_mode : {6, 11}) {
      const auto lines = ReadChineseText(
          s.x().Capture(part.rect), part.style, page_mode,
          s.work_dir() + "/ocr-" + part.name + "-psm" + std::to_string(page_mode), &error);
      ASSERT_TRUE(lines.has_value()) << error;
      control_lines.insert(control_lines.end(), lines->begin(), lines->end());
    }
  }
  const auto panel_lines = ReadChineseText(s.CapturePanel(), OcrStyle::kBrightestChannel, 6,
                                           s.work_dir() + "/ocr-panel", &error);
  ASSERT_TRUE(panel_lines.has_value()) << error;

  std::string transcript = "controls:\n";
  for (const std::string& line : control_lines) transcript += "  " + line + "\n";
  transcript += "panel:\n";
  for (const std::string& line : *panel_lines) transcript += "  " + line + "\n";
  std::printf("OCR transcript (%s):\n%s", s.work_dir().c_str(), transcript.c_str());

  for (const char* word : {"名称", "计算"}) {
    const BestLine best = FindBestLine(word, control_lines);
    EXPECT_GE(best.similarity, 1.0) << "no control reads \"" << word << "\"\n" << transcript;
  }
  for (std::size_t slot = 0; slot < expected.texts.size(); ++slot) {
    const std::string& text = expected.texts[slot];
    if (text.empty()) continue;
    const BestLine best = FindBestLine(text, *panel_lines);
    EXPECT_GE(best.similarity, kOcrSimilarity)
        << "panel line " << slot << " \"" << text << "\" reads at best \"" << best.line << "\"\n"
        << transcript;
  }
  // The score itself, digit for digit, on the line that reads most like the score line.
  ASSERT_GE(expected.texts.size(), 2u);
  const BestLine score_line = FindBestLine(expected.texts[1], *panel_lines);
  std::string digits;
  for (char c : score_line.line) {
    if (c >= '0' && c <= '9') digits += c;
  }
  EXPECT_EQ(digits, std::to_string(expected.score))
      << "the score line reads \"" << score_line.line << "\"\n"
      << transcript;
}

}  // namespace yaoheng::e2e
