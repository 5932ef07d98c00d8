// ReplaceText and SplitText against a plain model of their rules, written as a
// recursion over what is left of the text: a match is tried where the scan stands; if
// there is none the scan steps over one character (a byte of 0x80 or above takes the
// byte after it along).
#include <cstdlib>
#include <string>
#include <vector>

#include "calc/text_values.h"
#include "fuzz_input.h"

namespace {

using yaoheng::calc::Text;

std::size_t Step(const std::string& text, std::size_t at) {
  return (static_cast<unsigned char>(text[at]) >= 0x80 && at + 1 < text.size()) ? 2 : 1;
}

// Positions where a match is taken, left to right, without overlap.
void Matches(const std::string& text, const std::string& search, std::size_t at,
             std::vector<std::size_t>& found) {
  if (search.empty() || text.size() - at < search.size()) return;
  if (text.compare(at, search.size(), search) == 0) {
    found.push_back(at);
    Matches(text, search, at + search.size(), found);
  } else {
    Matches(text, search, at + Step(text, at), found);
  }
}

std::vector<std::size_t> Matches(const std::string& text, const std::string& search) {
  std::vector<std::size_t> found;
  Matches(text, search, 0, found);
  return found;
}

std::string ModelReplace(const std::string& text, const std::string& search,
                         const std::string& replacement) {
  std::string out;
  std::size_t from = 0;
  for (const std::size_t at : Matches(text, search)) {
    out += text.substr(from, at - from) + replacement;
    from = at + search.size();
  }
  return out + text.substr(from);
}

std::vector<std::string> ModelSplit(const std::string& text, const std::string& separator) {
  std::vector<std::string> pieces;
  std::size_t from = 0;
  for (const std::size_t at : Matches(text, separator)) {
    pieces.push_back(text.substr(from, at - from));
    from = at + separator.size();
  }
  if (from < text.size()) pieces.push_back(text.substr(from));
  return pieces;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> f = yaoheng::fuzz::Fields(data, size, 3);
  // Texts end at their first zero byte.
  std::vector<Text> texts;
  for (const std::string& field : f) texts.push_back(yaoheng::calc::BytesToText(field));
  const Text& text = texts[0];
  const Text& search = texts[1];
  const Text& replacement = texts[2];
  if (yaoheng::calc::ReplaceText(text, search, replacement) != ModelReplace(text, search, replacement)) {
    std::abort();
  }
  if (!search.empty() && yaoheng::calc::SplitText(text, search) != ModelSplit(text, search)) {
    std::abort();
  }
  return 0;
}
