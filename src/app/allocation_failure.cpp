// The program's global allocation functions: a request that cannot be met becomes the
// fatal-error report with the number of bytes asked for, instead of an exception that
// nothing in the program catches. Linked into the programs only.
#include "app/allocation_failure.h"

#include <cstdlib>
#include <new>

namespace {

// Given back just before the report, so that composing and showing it has memory.
void* emergency_reserve = std::malloc(64 * 1024);

void* Allocate(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  if (void* p = std::malloc(bytes)) return p;
  std::free(emergency_reserve);
  emergency_reserve = nullptr;
  yaoheng::app::ReportAllocationFailure(bytes);
}

}  // namespace

void* operator new(std::size_t bytes) { return Allocate(bytes); }
void* operator new[](std::size_t bytes) { return Allocate(bytes); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
