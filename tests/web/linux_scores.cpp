// The Linux program's scores for names, for the browser tests to compare the page with:
// the same core, built for the build machine with the Linux codec (iconv) and digest
// (OpenSSL). Reads one name a line, as UTF-16 units in hexadecimal (four digits each;
// an empty line is the empty name), and writes one score a line.
#include <cstdio>
#include <iostream>
#include <string>

#include "calc/name_score.h"
#include "platform/codec.h"

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::u16string name;
    for (std::size_t i = 0; i + 4 <= line.size(); i += 4) {
      name.push_back(static_cast<char16_t>(std::stoul(line.substr(i, 4), nullptr, 16)));
    }
    const std::string gbk = yaoheng::platform::Utf16ToGbk(name);
    std::printf("%d\n", static_cast<int>(yaoheng::calc::ComputeNameScore(gbk)));
  }
  return 0;
}
