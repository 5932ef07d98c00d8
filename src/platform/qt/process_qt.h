// The process on Qt: program path, working directory, the error box and the exit.
#pragma once

#include <string>
#include <string_view>

#include "platform/ports.h"

namespace yaoheng::platform::qt {

class ProcessQt final : public Process {
 public:
  std::u16string ProgramFile() const override;
  bool SetWorkingDirectory(const std::u16string& folder) override;
  void ShowErrorBox(std::string_view title_gbk, std::string_view text_gbk) override;
  [[noreturn]] void Exit(int status) override;
};

}  // namespace yaoheng::platform::qt
