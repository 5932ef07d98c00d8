// The process on Qt: program path, working directory, the error box and the exit.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/ports.h"

namespace yaoheng::platform::qt {

class ProcessQt final : public Process {
 public:
  std::filesystem::path ProgramFile() const override;
  bool SetWorkingDirectory(const std::filesystem::path& folder) override;
  void ShowErrorBox(std::string_view title_gbk, std::string_view text_gbk) override;
  [[noreturn]] void Exit(int status) override;
};

}  // namespace yaoheng::platform::qt
