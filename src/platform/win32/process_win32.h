// The process on Win32: program path, working directory, the error box and the exit.
#pragma once

#include <string>
#include <string_view>

#include "platform/ports.h"

namespace yaoheng::platform::win32 {

class ProcessWin32 final : public Process {
 public:
  std::u16string ProgramFile() const override;
  bool SetWorkingDirectory(const std::u16string& folder) override;
  void ShowErrorBox(std::string_view title_gbk, std::string_view text_gbk) override;
  void Exit(int status) override;
};

}  // namespace yaoheng::platform::win32
