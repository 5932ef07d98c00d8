// The programs' allocation functions: memory that cannot be obtained ends the program
// through the fatal-error notice with the number of bytes asked for. Its own binary,
// since these functions replace the global ones of everything linked with them.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "support/headless_platform.h"

// A request this large fails instead of ending the test under AddressSanitizer.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace yaoheng::app {
namespace {

using testing::ToGbk;
using Lines = std::vector<std::string>;

// More than any machine's address space (nearly all of a 32-bit one, as WebAssembly's);
// volatile so no compiler sees the size.
volatile std::size_t huge = sizeof(std::size_t) >= 8
                                ? static_cast<std::size_t>(std::uint64_t{1} << 50)
                                : static_cast<std::size_t>(0xFFFF0000u);
void* volatile kept = nullptr;

TEST(AllocationFailure, EndsTheProgramWithTheNoticeOfTheBytesAskedFor) {
  // Before the shell exists there is nothing to report through.
  EXPECT_THROW(kept = ::operator new(huge), std::bad_alloc);

  testing::HeadlessPlatform platform;
  platform.windows.during_creation = [] { kept = ::operator new(huge); };
  EXPECT_EQ(platform.Play(), -1);
  EXPECT_EQ(platform.Only({"box", "exit"}),
            (Lines{"box " + ToGbk(u"错误 | 运行时出错!\r\n\r\n错误信息：分配 ") +
                       (sizeof(std::size_t) >= 8 ? "1125899906842624" : "4294901760") +
                       ToGbk(u" 字节内存失败!\r\n"),
                   "exit -1"}));
}

}  // namespace
}  // namespace yaoheng::app
