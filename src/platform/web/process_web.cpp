#include <cstdlib>

#include "front_end_web.h"
#include "page_imports.h"
#include "platform/codec.h"

namespace yaoheng::platform::web {

std::u16string ProcessWeb::ProgramFile() const {
  // The page's path, as the browser gives it (/index.html, or / for the folder).
  std::u16string file(static_cast<std::size_t>(yh_page_path(nullptr, 0)), u'\0');
  yh_page_path(file.data(), static_cast<int>(file.size()));
  return file;
}

bool ProcessWeb::SetWorkingDirectory(const std::u16string&) { return true; }

void ProcessWeb::ShowErrorBox(std::string_view title_gbk, std::string_view text_gbk) {
  const std::u16string title = GbkToUtf16(title_gbk);
  const std::u16string text = GbkToUtf16(text_gbk);
  yh_show_notice(title.data(), static_cast<int>(title.size()), text.data(),
                 static_cast<int>(text.size()));
}

void ProcessWeb::Exit(int status) {
  yh_end(status);
  // yh_end never gives control back to the module.
  std::abort();
}

}  // namespace yaoheng::platform::web
