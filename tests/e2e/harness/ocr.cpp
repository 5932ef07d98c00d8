/*
 * Reads Chinese text out of an image with outside tools and scores how well it matches an expected
 * text. ReadChineseText saves the image, has ImageMagick prepare it, runs tesseract and returns
 * the transcript's lines; every file it makes shares the caller's stem, so calls running side by
 * side need different stems. Similarity and FindBestLine then compare on letters, digits and
 * Chinese characters alone, so spacing and punctuation do not affect the score.
 */
#include "harness/ocr.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>

#include "harness/process.h"

namespace yaoheng::e2e {
namespace {

// Code points of UTF-8 text; a malformed byte stands for itself.
std::u32string CodePoints(const std::string& utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // Number of bytes that follow the lead byte; a stray continuation byte (0x80 to 0xBF) gets 0
    // and is kept as it is.
    const int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (extra > 0 && i + extra >= utf8.size()) {  // cut short
      out.push_back(lead);
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload bits. For E4 B8 AD, extra is 2 and the mask 0x0F:
    // 0x4, then 0x138, then 0x4E2D.
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

bool ReadAsWord(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
         (c >= 0x4E00 && c <= 0x9FFF);
}

std::u32string Words(const std::string& utf8) {
  std::u32string all = CodePoints(utf8);
  std::u32string kept;
  std::copy_if(all.begin(), all.end(), std::back_inserter(kept), ReadAsWord);
  return kept;
}

bool Run(const std::vector<std::string>& argv, const std::string& log, std::string* error) {
  LaunchOptions options;
  options.argv = argv;
  options.output_file = log;
  // One thread each: the tests run side by side on a shared machine.
  options.environment = {{"OMP_THREAD_LIMIT", "1"}};
  const std::optional<int> status = RunToCompletion(options, std::chrono::minutes(2), error);
  // Without a status, the error text is left to RunToCompletion; only a nonzero exit is described
  // here.
  if (!status.has_value()) return false;
  if (*status != 0) {
    if (error != nullptr) *error = argv[0] + " failed (log: " + log + ")";
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::vector<std::string>> ReadChineseText(const Image& image, OcrStyle style,
                                                        int page_mode, const std::string& stem,
                                                        std::string* error) {
  const std::string original = stem + ".png";
  const std::string prepared = stem + "-prepared.png";
  if (!WritePng(image, original, error)) return std::nullopt;
  std::vector<std::string> convert = {"convert", original, "-resize", "300%"};
  switch (style) {
    case OcrStyle::kBinarised:
      convert.insert(convert.end(), {"-colorspace", "Gray", "-normalize", "-threshold", "50%"});
      break;
    case OcrStyle::kGrey:
      convert.insert(convert.end(), {"-colorspace", "Gray", "-normalize"});
      break;
    case OcrStyle::kBrightestChannel:
      // Takes the highest of the channels at each pixel and inverts it, so bright text of any hue
      // on black turns dark on white: pure red has maximum 255 and becomes 0.
      convert.insert(convert.end(), {"-separate", "-evaluate-sequence", "Max", "-negate"});
      break;
  }
  convert.push_back(prepared);
  if (!Run(convert, stem + "-convert.log", error)) return std::nullopt;
  // tesseract adds ".txt" to the output name it is given, hence the file opened below.
  if (!Run({"tesseract", prepared, stem, "-l", "chi_sim", "--psm", std::to_string(page_mode)},
           stem + "-tesseract.log", error)) {
    return std::nullopt;
  }
  std::ifstream transcript(stem + ".txt");
  if (!transcript) {
    if (error != nullptr) *error = "tesseract wrote no " + stem + ".txt";
    return std::nullopt;
  }
  std::vector<std::string> lines;
  for (std::string line; std::getline(transcript, line);) {
    if (!Words(line).empty()) lines.push_back(line);
  }
  return lines;
}

double Similarity(const std::string& expected, const std::string& read) {
  const std::u32string want = Words(expected);
  const std::u32string seen = Words(read);
  if (want.empty()) return seen.empty() ? 1.0 : 0.0;
  // Edit distance of `want` to the closest stretch of `seen`: a match may start and end
  // anywhere in `seen` at no cost.
  std::vector<std::size_t> previous(seen.size() + 1, 0);
  std::vector<std::size_t> current(seen.size() + 1);
  for (std::size_t i = 1; i <= want.size(); ++i) {
    // Matching the first i characters against nothing costs i deletions, so skipping expected text
    // is charged, unlike skipping read text.
    current[0] = i;
    for (std::size_t j = 1; j <= seen.size(); ++j) {
      const std::size_t substitute = previous[j - 1] + (want[i - 1] == seen[j - 1] ? 0 : 1);
      current[j] = std::min({substitute, previous[j] + 1, current[j - 1] + 1});
    }
    std::swap(previous, current);
  }
  // After the last swap, previous holds the row for the whole of want; its minimum lets the match
  // end anywhere. Expected "abcd" in read "xxabed" has distance 1, so the score is 1 - 1/4 = 0.75.
  const std::size_t distance = *std::min_element(previous.begin(), previous.end());
  return 1.0 - static_cast<double>(std::min(distance, want.size())) / want.size();
}

BestLine FindBestLine(const std::string& expected, const std::vector<std::string>& lines) {
  BestLine best;
  for (const std::string& line : lines) {
    const double similarity = Similarity(expected, line);
    // While no line is held, the next one is taken whatever its score; after that only a strictly
    // better one replaces it, so the earlier line wins a tie.
    if (similarity > best.similarity || best.line.empty()) best = {line, similarity};
  }
  return best;
}

}  // namespace yaoheng::e2e
