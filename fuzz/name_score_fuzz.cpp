// Every name scores 1 to 100, the same each time.
#include <cstdlib>
#include <string>

#include "calc/name_score.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);
  const std::int32_t score = yaoheng::calc::ComputeNameScore(name);
  if (score < 1 || score > 100 || yaoheng::calc::ComputeNameScore(name) != score) std::abort();
  return 0;
}
