#include "harness/input_method.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "harness/program_session.h"

namespace yaoheng::e2e {
namespace {

using std::chrono::seconds;

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

// fcitx5 with one group, US keyboard and pinyin, and every new input context switched
// on (pinyin) from the start, as a user who types Chinese by default sets it up.
constexpr char kFcitx5Profile[] =
    "[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=pinyin\n\n"
    "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n"
    "[Groups/0/Items/1]\nName=pinyin\nLayout=\n\n"
    "[GroupOrder]\n0=Default\n";
constexpr char kFcitx5Config[] = "[Behavior]\nActiveByDefault=True\n";

// ibus's panel switches to the first engine of its list when it starts; the list, in
// the settings of the private home, holds pinyin only.
constexpr char kIbusSettings[] =
    "[desktop/ibus/general]\npreload-engines=['libpinyin']\nengines-order=['libpinyin']\n";

// Asks ibus, through its own library, whether its panel is there ("panel"), or, when an
// input context has the focus, which engine every context uses ("focus"; a context's own
// engine is for its owner to ask).
constexpr char kIbusProbe[] =
    "import sys, gi\n"
    "gi.require_version('IBus', '1.0')\n"
    "from gi.repository import IBus\n"
    "bus = IBus.Bus()\n"
    "if not bus.is_connected(): sys.exit(1)\n"
    "if sys.argv[1] == 'panel':\n"
    "    print(bus.name_has_owner('org.freedesktop.IBus.Panel'))\n"
    "    sys.exit(0)\n"
    "path = bus.current_input_context()\n"
    "if not path: sys.exit(1)\n"
    "engine = bus.get_global_engine()\n"
    "print(engine.get_name() if engine else '')\n";

// The last line of a tool's output: its answer, after any warnings.
std::string LastLine(const std::string& text) {
  const auto end = text.find_last_of('\n');
  return end == std::string::npos ? text : text.substr(end + 1);
}

}  // namespace

const char* InputMethodName(InputMethodKind kind) {
  return kind == InputMethodKind::kFcitx5 ? "fcitx5" : "ibus";
}

std::unique_ptr<InputMethod> InputMethod::Start(InputMethodKind kind,
                                                const std::string& display_name,
                                                const std::string& work_dir, std::string* error) {
  std::unique_ptr<InputMethod> im(new InputMethod(kind, display_name, work_dir));
  im->home_ = work_dir + "/home";
  std::error_code ec;
  std::filesystem::create_directories(im->home_ + "/.config", ec);
  std::filesystem::create_directories(work_dir + "/runtime", ec);
  std::filesystem::permissions(work_dir + "/runtime", std::filesystem::perms::owner_all, ec);
  if (!im->StartBus(error)) return nullptr;
  const bool started =
      kind == InputMethodKind::kFcitx5 ? im->StartFcitx5(error) : im->StartIbus(error);
  if (!started) return nullptr;
  return im;
}

InputMethod::~InputMethod() {
  daemon_.Stop();
  bus_.Stop();
}

std::map<std::string, std::string> InputMethod::DaemonEnvironment() const {
  return {{"DISPLAY", display_},
          {"HOME", home_},
          {"XDG_CONFIG_HOME", home_ + "/.config"},
          {"XDG_DATA_HOME", home_ + "/.local/share"},
          {"XDG_CACHE_HOME", home_ + "/.cache"},
          {"XDG_RUNTIME_DIR", work_dir_ + "/runtime"},
          {"DBUS_SESSION_BUS_ADDRESS", bus_address_},
          // Settings in a file of the private home, never in the machine's dconf.
          {"GSETTINGS_BACKEND", "keyfile"},
          {"LANG", "C.UTF-8"}};
}

std::map<std::string, std::string> InputMethod::ClientEnvironment() const {
  const bool fcitx5 = kind_ == InputMethodKind::kFcitx5;
  return {{"QT_IM_MODULE", fcitx5 ? "fcitx" : "ibus"},
          {"XMODIFIERS", fcitx5 ? "@im=fcitx" : "@im=ibus"},
          // fcitx5 meets Qt's plugin on the session bus; ibus leaves its own address in
          // the home's settings.
          {"DBUS_SESSION_BUS_ADDRESS", fcitx5 ? bus_address_ : "disabled:"},
          {"HOME", home_},
          {"XDG_CONFIG_HOME", home_ + "/.config"}};
}

std::optional<int> InputMethod::RunTool(const std::vector<std::string>& argv, std::string* output) {
  const std::string out = work_dir_ + "/im-tool.out";
  std::error_code ec;
  std::filesystem::remove(out, ec);
  LaunchOptions tool;
  tool.argv = argv;
  tool.environment = DaemonEnvironment();
  tool.output_file = out;
  std::string error;
  const std::optional<int> status = RunToCompletion(tool, seconds(30), &error);
  if (output != nullptr) *output = status.has_value() ? LastLine(Trimmed(ReadWhole(out))) : error;
  return status;
}

bool InputMethod::StartBus(std::string* error) {
  // A bus of the session's own; the address it prints first is where it listens.
  const std::string log = work_dir_ + "/dbus.log";
  LaunchOptions bus;
  bus.argv = {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address"};
  bus.environment = DaemonEnvironment();
  bus.output_file = log;
  std::optional<ChildProcess> child = ChildProcess::Start(bus, error);
  if (!child.has_value()) return false;
  bus_ = std::move(*child);
  if (!WaitUntil(seconds(30), [&] {
        const std::string text = ReadWhole(log);
        const auto end = text.find('\n');
        if (end == std::string::npos || text.compare(0, 5, "unix:") != 0) return false;
        bus_address_ = text.substr(0, end);
        return true;
      })) {
    if (error != nullptr) *error = "the session bus did not start (log: " + log + ")";
    return false;
  }
  return true;
}

bool InputMethod::StartFcitx5(std::string* error) {
  if (!WriteFile(home_ + "/.config/fcitx5/profile", kFcitx5Profile) ||
      !WriteFile(home_ + "/.config/fcitx5/config", kFcitx5Config)) {
    if (error != nullptr) *error = "cannot write fcitx5's settings under " + home_;
    return false;
  }
  LaunchOptions daemon;
  daemon.argv = {"fcitx5"};
  daemon.environment = DaemonEnvironment();
  daemon.output_file = work_dir_ + "/fcitx5.log";
  std::optional<ChildProcess> child = ChildProcess::Start(daemon, error);
  if (!child.has_value()) return false;
  daemon_ = std::move(*child);
  // It answers on the bus once its front ends (XIM among them) are loaded.
  std::string answer;
  if (!WaitUntil(seconds(60), [&] {
        return daemon_.Running() && RunTool({"fcitx5-remote", "-m", "pinyin"}, &answer) == 0 &&
               answer == "pinyin";
      })) {
    if (error != nullptr) {
      *error = "fcitx5 did not offer pinyin (" + answer + "; log: " + work_dir_ + "/fcitx5.log)";
    }
    return false;
  }
  return true;
}

bool InputMethod::StartIbus(std::string* error) {
  // With its panel, which shows the candidates while a text is composed; settings in
  // memory. The daemon ends when its parent does: this process is that parent, waiting.
  if (!WriteFile(home_ + "/.config/glib-2.0/settings/keyfile", kIbusSettings)) {
    if (error != nullptr) *error = "cannot write ibus's settings under " + home_;
    return false;
  }
  LaunchOptions daemon;
  // Its bus listens on a short abstract name of its own: the name ibus would derive
  // from a deep home is cut at the socket name's length, and then Qt's plugin does not
  // reach it.
  daemon.argv = {"ibus-daemon",
                 "--xim",
                 "--emoji-extension=disable",
                 "--config=/usr/libexec/ibus-memconf",
                 "--address=unix:tmpdir=/tmp",
                 "--verbose"};
  daemon.environment = DaemonEnvironment();
  daemon.output_file = work_dir_ + "/ibus.log";
  std::optional<ChildProcess> child = ChildProcess::Start(daemon, error);
  if (!child.has_value()) return false;
  daemon_ = std::move(*child);
  std::string answer;
  if (!WaitUntil(seconds(60), [&] {
        if (!daemon_.Running()) return false;
        if (RunTool({"ibus", "engine"}, &answer) != 0 || answer != "libpinyin") return false;
        return RunTool({"/usr/bin/python3", "-c", kIbusProbe, "panel"}, &answer) == 0 &&
               answer == "True";
      })) {
    if (error != nullptr) {
      *error = "ibus did not take libpinyin (" + answer + "; log: " + work_dir_ + "/ibus.log)";
    }
    return false;
  }
  return true;
}

bool InputMethod::ClientFocused(std::string* detail) {
  std::string answer;
  if (kind_ == InputMethodKind::kFcitx5) {
    // 2: the focused input context is switched on; -n names its input method.
    if (RunTool({"fcitx5-remote"}, &answer) != 0 || answer != "2") {
      if (detail != nullptr) *detail = "fcitx5-remote: " + answer;
      return false;
    }
    RunTool({"fcitx5-remote", "-n"}, &answer);
    if (detail != nullptr) *detail = "fcitx5-remote -n: " + answer;
    return answer == "pinyin";
  }
  const bool focused = RunTool({"/usr/bin/python3", "-c", kIbusProbe, "focus"}, &answer) == 0;
  if (detail != nullptr) *detail = "ibus focused engine: " + answer;
  return focused && answer == "libpinyin";
}

}  // namespace yaoheng::e2e
