// Memory that cannot be obtained ends the program through the fatal-error report.
#pragma once

#include <cstddef>

namespace yaoheng::app {

class Shell;

// The shell that reports allocation failures; nullptr for none.
void InstallAllocationFailureReport(Shell* shell);

// Reports that `bytes` could not be allocated and ends the program.
[[noreturn]] void ReportAllocationFailure(std::size_t bytes);

}  // namespace yaoheng::app
