// A pinyin input method on the private X server, as a Chinese user runs one: fcitx5 with
// its pinyin engine, or ibus with ibus-libpinyin. Each runs with a session bus, a home
// and settings of its own, and everything it started ends with it, by process id.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness/process.h"

namespace yaoheng::e2e {

enum class InputMethodKind { kFcitx5, kIbus };
const char* InputMethodName(InputMethodKind kind);  // "fcitx5", "ibus"

class InputMethod {
 public:
  // Starts the session bus and the input method on `display_name` (logs and the private
  // home in `work_dir`) and waits until it takes clients, with its pinyin engine on.
  static std::unique_ptr<InputMethod> Start(InputMethodKind kind, const std::string& display_name,
                                            const std::string& work_dir, std::string* error);
  ~InputMethod();  // the input method, then the bus (and what it started)
  InputMethod(const InputMethod&) = delete;
  InputMethod& operator=(const InputMethod&) = delete;

  InputMethodKind kind() const { return kind_; }
  // What a program needs to reach it: Qt's plugin, the XIM server for X clients (Wine),
  // the session bus, and the home where ibus leaves its address.
  std::map<std::string, std::string> ClientEnvironment() const;
  // Whether a client window has the input method's focus, with pinyin on: keys typed
  // now are composed.
  bool ClientFocused(std::string* detail);

 private:
  InputMethod(InputMethodKind kind, std::string display, std::string work_dir)
      : kind_(kind), display_(std::move(display)), work_dir_(std::move(work_dir)) {}
  std::map<std::string, std::string> DaemonEnvironment() const;
  // Runs a command of the input method's own tools; its output comes back in `output`.
  std::optional<int> RunTool(const std::vector<std::string>& argv, std::string* output);
  bool StartBus(std::string* error);
  bool StartFcitx5(std::string* error);
  bool StartIbus(std::string* error);

  InputMethodKind kind_;
  std::string display_;
  std::string work_dir_;
  std::string home_;
  std::string bus_address_;
  ChildProcess bus_;
  ChildProcess daemon_;
};

}  // namespace yaoheng::e2e
