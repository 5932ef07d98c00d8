// Prints what the panel reads after one run for NAME, one line each, as UTF-8: the
// core's own run on a recording panel.
//
//   yaoheng_expected_lines NAME
#include <cstdio>

#include "harness/expected_run.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s NAME\n", argv[0]);
    return 2;
  }
  const yaoheng::e2e::ExpectedRun run =
      yaoheng::e2e::ExpectRun(yaoheng::e2e::NameBytes(argv[1]));
  for (const std::string& line : run.readable) std::printf("%s\n", line.c_str());
  return 0;
}
