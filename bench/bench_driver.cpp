// The driver of `make bench`: starts both programs and their references on a private X
// server (the Windows ones under Wine), measures every figure from outside the way a
// user would see it, and prints one table. Each ratio is taken within one repetition,
// from the program and its reference started one after the other.
//
// Figures, each the median over the repetitions:
//   CPU per run     user+system CPU of the program (all its threads) from just before
//                   the click until the comment line shows, minus the same program's
//                   CPU over an idle stretch of the same length right after.
//   spin reference  the CPU of bench_spin spinning one second (less its start-up).
//   pause length    green first line on the screen to score line on the screen.
//   click to line   button release sent (and taken by the X server) to the green first
//                   line on the screen.
//   start-up        process start to the window shown with its controls painted, over
//                   the same for the bare window of the same toolkit.
//   peak memory     VmHWM of the program after its runs, over the bare window's after
//                   the same time on the screen.
//   size            yaoheng.exe stripped over the bare Win32 window stripped.
//   score cost      bench_score_cost's medians.
#include <X11/keysym.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "harness/image.h"
#include "harness/panel_reading.h"
#include "harness/process.h"
#include "harness/x_display.h"

namespace yaoheng::bench {
namespace {

using e2e::ChildProcess;
using e2e::Clock;
using e2e::Image;
using e2e::LaunchOptions;
using e2e::Point;
using e2e::Rect;
using e2e::Rgb;
namespace fs = std::filesystem;

constexpr std::uint32_t kGreen = 0x0000FF00;
constexpr std::uint32_t kWhite = 0x00FFFFFF;
constexpr std::uint32_t kRed = 0x000000FF;
constexpr Rgb kSilver{0xC0, 0xC0, 0xC0};

// The window's client area and its controls, as the window description places them.
constexpr int kClientWidth = 408;
constexpr int kClientHeight = 193;
constexpr Rect kLabel{16, 14, 40, 32};
constexpr Rect kNameBox{56, 16, 328, 32};
constexpr Rect kButton{8, 56, 387, 32};
constexpr Rect kPanel{0, 105, 408, 88};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// CPU time of every thread of the process so far, in nanoseconds (the scheduler's own
// count: far finer than the clock ticks of /proc/PID/stat).
std::optional<std::uint64_t> ProcessCpuNs(pid_t pid) {
  std::error_code ec;
  std::uint64_t total = 0;
  bool any = false;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::istringstream in(ReadFile(task.path().string() + "/schedstat"));
    std::uint64_t on_cpu = 0;
    if (in >> on_cpu) {
      total += on_cpu;
      any = true;
    }
  }
  if (!any) return std::nullopt;
  return total;
}

std::optional<double> PeakResidentKb(pid_t pid) {
  std::istringstream in(ReadFile("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr);
  }
  return std::nullopt;
}

// Runs a short program to its end and gives its user+system CPU time in ms.
std::optional<double> ChildCpuMs(const std::vector<std::string>& argv,
                                 const std::map<std::string, std::string>& environment) {
  const pid_t pid = fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return std::nullopt;
  }
  auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

template <typename Condition>
std::optional<Clock::time_point> PollUntil(Clock::duration timeout, Condition condition) {
  const auto deadline = Clock::now() + timeout;
  while (true) {
    if (condition()) return Clock::now();
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

// The text's own colour on the screen is the brightest its anti-aliased glyphs get,
// which may fall a little short of the colour itself.
bool IsLineOf(const e2e::SeenLine& line, std::uint32_t colour) {
  return e2e::IsInkOf(e2e::FromColourRef(line.colour), e2e::FromColourRef(colour), 0.9);
}

int CountDark(const Image& image, const Rect& area) {
  int dark = 0;
  for (int y = area.y; y < area.Bottom() && y < image.height(); ++y) {
    for (int x = area.x; x < area.Right() && x < image.width(); ++x) {
      const Rgb p = image.At(x, y);
      if (p.r + p.g + p.b < 3 * 150) ++dark;
    }
  }
  return dark;
}

bool AllOf(const Image& image, const Rect& area, Rgb colour) {
  for (int y = area.y; y < area.Bottom(); ++y) {
    for (int x = area.x; x < area.Right(); ++x) {
      if (y >= image.height() || x >= image.width() || !(image.At(x, y) == colour)) return false;
    }
  }
  return true;
}

// The client area of the bare window: nothing but its silver background.
bool BarePainted(const Image& client) {
  return client.width() == kClientWidth && client.height() == kClientHeight &&
         AllOf(client, {0, 0, kClientWidth, kClientHeight}, kSilver);
}

// The program's client area with every control painted: silver between the controls,
// the label's and the button's captions, the white name box and the black panel.
bool ProgramPainted(const Image& client) {
  if (client.width() != kClientWidth || client.height() != kClientHeight) return false;
  const Rect name_box_right{kNameBox.x + 250, kNameBox.y + 8, 60, kNameBox.height - 16};
  return AllOf(client, {2, 95, 400, 6}, kSilver) &&
         AllOf(client, name_box_right, Rgb{0xFF, 0xFF, 0xFF}) &&
         AllOf(client, kPanel, Rgb{0, 0, 0}) && CountDark(client, kLabel) >= 10 &&
         CountDark(client, kButton) >= 10;
}

// The program's window as X sees it (under Wine, inside the virtual desktop), and the
// top-left corner of its client area: where inside the window the painted controls stand.
std::optional<Point> LocateClient(const e2e::XDisplay& x) {
  std::vector<e2e::TopLevel> windows = x.TopLevels();
  std::vector<e2e::TopLevel> inside;
  for (const e2e::TopLevel& top : windows) {
    if (top.viewable && top.rect.width == e2e::kScreenWidth &&
        top.rect.height == e2e::kScreenHeight) {
      const std::vector<e2e::TopLevel> children = x.Children(top.window);
      inside.insert(inside.end(), children.begin(), children.end());
    }
  }
  windows.insert(windows.end(), inside.begin(), inside.end());
  for (const e2e::TopLevel& top : windows) {
    if (!top.viewable || top.title != "\u66dc\u8861\u5323") continue;
    const Image window = x.Capture(top.rect);
    // Frame and title bar, if the window has them, are at most this thick.
    for (int dy = 0; dy <= 40 && dy + kClientHeight <= window.height(); ++dy) {
      for (int dx = 0; dx <= 10 && dx + kClientWidth <= window.width(); ++dx) {
        if (ProgramPainted(window.Crop({dx, dy, kClientWidth, kClientHeight}))) {
          return Point{top.rect.x + dx, top.rect.y + dy};
        }
      }
    }
  }
  return std::nullopt;
}

// The bare window with only the program's label in it.
bool LabelPainted(const Image& client) {
  return client.width() == kClientWidth && client.height() == kClientHeight &&
         AllOf(client, {0, 60, kClientWidth, kClientHeight - 60}, kSilver) &&
         CountDark(client, kLabel) >= 10;
}

struct Program {
  std::string name;                 // "Qt" or "Wine"
  std::vector<std::string> runner;  // put before the executable ("wine")
  std::map<std::string, std::string> environment;
  std::string program;
  std::string bare;
  std::string spin;
  bool wine = false;
  // A bare window with one thing the program needs and a bare window does not (the
  // executable and its arguments), and what that thing is.
  std::vector<std::string> reference;
  std::string reference_name;
};

struct Samples {
  std::vector<double> cpu_ms;         // per run, idle subtracted
  std::vector<double> helper_cpu_ms;  // Wine's server and desktop, per run, idle subtracted
  std::vector<double> pause_ms;
  std::vector<double> click_ms;
  std::vector<double> startup_ratio;
  std::vector<double> startup_ms;
  std::vector<double> bare_startup_ms;
  std::vector<double> memory_ratio;
  std::vector<double> memory_kb;
  std::vector<double> bare_memory_kb;
  std::vector<double> spin_ms;
  std::vector<double> reference_memory_ratio;
  std::vector<double> reference_memory_kb;
  std::vector<double> reference_startup_ratio;
  std::vector<double> reference_startup_ms;
  int failures = 0;
  std::vector<std::string> notes;
};

class Bench {
 public:
  Bench(e2e::XDisplay& x, std::string display_name, std::string work_dir)
      : x_(x), display_name_(std::move(display_name)), work_dir_(std::move(work_dir)) {}

  // Processes whose CPU counts for the program besides its own (Wine's server and desktop).
  void SetHelpers(std::function<std::vector<pid_t>()> helpers) { helpers_ = std::move(helpers); }

  std::optional<ChildProcess> Start(const Program& p, const std::string& exe,
                                    const std::string& log) {
    return Start(p, std::vector<std::string>{exe}, log);
  }
  std::optional<ChildProcess> Start(const Program& p, const std::vector<std::string>& command,
                                    const std::string& log) {
    const std::string& exe = command.front();
    LaunchOptions options;
    options.argv = p.runner;
    options.argv.insert(options.argv.end(), command.begin(), command.end());
    options.environment = p.environment;
    options.environment["DISPLAY"] = display_name_;
    options.unset_environment = {"WAYLAND_DISPLAY"};
    options.output_file = work_dir_ + "/" + log;
    std::string error;
    std::optional<ChildProcess> child = ChildProcess::Start(options, &error);
    if (!child.has_value())
      std::fprintf(stderr, "bench: cannot start %s: %s\n", exe.c_str(), error.c_str());
    return child;
  }

  // Where the client area stands: from the black panel of a first, unmeasured start.
  bool Calibrate(const Program& p) {
    std::optional<ChildProcess> child = Start(p, p.program, p.name + "-calibrate.log");
    if (!child.has_value()) return false;
    std::optional<Point> client;
    PollUntil(std::chrono::seconds(120), [&] {
      client = LocateClient(x_);
      return client.has_value() || !child->Running();
    });
    if (!client.has_value()) {
      std::fprintf(stderr, "bench: %s: no window with its panel appeared\n", p.name.c_str());
      return false;
    }
    client_ = *client;
    std::fprintf(stderr, "bench: %s: client area at %d,%d\n", p.name.c_str(), client_.x, client_.y);
    Close(*child);
    return true;
  }

  Image CaptureClient() const {
    return x_.Capture({client_.x, client_.y, kClientWidth, kClientHeight});
  }
  Image CapturePanel() const { return x_.Capture(kPanel.Offset(client_)); }

  void Close(ChildProcess& child) {
    MovePointerToClient();
    x_.PressKey(XK_Escape);
    if (!child.WaitForExit(std::chrono::seconds(10)).has_value()) child.Stop();
    WaitUntilGone();
  }

  // Nothing of the window stays on the screen for the next start.
  void WaitUntilGone() {
    PollUntil(std::chrono::seconds(10), [&] {
      const Image client = CaptureClient();
      return !ProgramPainted(client) && !BarePainted(client);
    });
  }

  std::optional<double> Helpers() const {
    if (!helpers_) return 0.0;
    double total = 0;
    for (pid_t pid : helpers_()) total += static_cast<double>(ProcessCpuNs(pid).value_or(0));
    return total / 1e6;
  }

  // One start of the bare window (or of the reference): its start-up time and its peak
  // memory.
  bool MeasureBare(const Program& p, double* startup_ms, double* peak_kb, bool reference = false) {
    const auto started = Clock::now();
    std::optional<ChildProcess> child = reference ? Start(p, p.reference, p.name + "-reference.log")
                                                  : Start(p, p.bare, p.name + "-bare.log");
    if (!child.has_value()) return false;
    const auto painted = PollUntil(std::chrono::seconds(60), [&] {
      const Image client = CaptureClient();
      return BarePainted(client) || (reference && LabelPainted(client));
    });
    if (!painted.has_value()) {
      std::fprintf(stderr, "bench: %s: the bare window did not appear\n", p.name.c_str());
      child->Stop();
      return false;
    }
    *startup_ms = Ms(*painted - started);
    std::this_thread::sleep_for(kOnScreen);
    *peak_kb = PeakResidentKb(child->pid()).value_or(0);
    MovePointerToClient();
    Close(*child);
    return true;
  }

  // One start of the program with `runs` runs.
  bool MeasureProgram(const Program& p, int runs, Samples& s, double* startup_ms, double* peak_kb) {
    const auto started = Clock::now();
    std::optional<ChildProcess> child = Start(p, p.program, p.name + "-program.log");
    if (!child.has_value()) return false;
    const auto painted =
        PollUntil(std::chrono::seconds(60), [&] { return ProgramPainted(CaptureClient()); });
    if (!painted.has_value()) {
      std::fprintf(stderr, "bench: %s: the program's window did not appear\n", p.name.c_str());
      child->Stop();
      return false;
    }
    *startup_ms = Ms(*painted - started);
    const auto shown = Clock::now();
    MovePointerToClient();
    bool ok = true;
    for (int r = 0; r < runs && ok; ++r) ok = MeasureRun(p, child->pid(), s);
    // At least as long on the screen as the bare window was.
    const auto left = kOnScreen - (Clock::now() - shown);
    if (left > Clock::duration::zero()) std::this_thread::sleep_for(left);
    *peak_kb = PeakResidentKb(child->pid()).value_or(0);
    x_.PressKey(XK_Escape);
    const std::optional<int> status = child->WaitForExit(std::chrono::seconds(10));
    if (!status.has_value() || *status != 0) {
      s.notes.push_back(p.name + ": the program did not end with status 0 after Escape");
      child->Stop();
      ok = false;
    }
    WaitUntilGone();
    return ok;
  }

  // A click on the button and the run it plays, watched on the screen.
  bool MeasureRun(const Program& p, pid_t pid, Samples& s) {
    const Point button = {client_.x + kButton.Centre().x, client_.y + kButton.Centre().y};
    // The pointer rests on the button first, so that the click is press and release only.
    x_.MovePointer(button);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto cpu_before = ProcessCpuNs(pid);
    const auto helpers_before = Helpers();
    const auto before = Clock::now();
    x_.Click(button);
    const auto clicked = Clock::now();
    // Only the green line: the panel has been cleared of whatever an earlier run left.
    const auto green = PollUntil(std::chrono::seconds(10), [&] {
      const std::vector<e2e::SeenLine> lines = e2e::SeeLines(CapturePanel());
      return lines.size() == 1 && IsLineOf(lines[0], kGreen);
    });
    const auto white = PollUntil(std::chrono::seconds(10), [&] {
      const std::vector<e2e::SeenLine> lines = e2e::SeeLines(CapturePanel());
      return lines.size() >= 2 && IsLineOf(lines[1], kWhite);
    });
    std::vector<e2e::SeenLine> last;
    const auto comment = PollUntil(std::chrono::seconds(10), [&] {
      last = e2e::SeeLines(CapturePanel());
      return last.size() >= 4 && IsLineOf(last[2], kRed);
    });
    const auto cpu_after = ProcessCpuNs(pid);
    const auto helpers_after = Helpers();
    if (!green || !white || !comment || !cpu_before || !cpu_after) {
      s.notes.push_back(p.name + ": a run did not show its lines:\n" +
                        e2e::DescribeSeenLines(last));
      ++s.failures;
      return false;
    }
    const auto length = *comment - before;
    // The same program idling for the same time.
    const auto idle_before = ProcessCpuNs(pid);
    const auto idle_helpers_before = Helpers();
    std::this_thread::sleep_for(length);
    const auto idle_after = ProcessCpuNs(pid);
    const auto idle_helpers_after = Helpers();
    if (!idle_before || !idle_after) return false;
    const double run_cpu = static_cast<double>(*cpu_after - *cpu_before) / 1e6;
    const double idle_cpu = static_cast<double>(*idle_after - *idle_before) / 1e6;
    s.cpu_ms.push_back(run_cpu - idle_cpu);
    s.helper_cpu_ms.push_back((*helpers_after - *helpers_before) -
                              (*idle_helpers_after - *idle_helpers_before));
    s.pause_ms.push_back(Ms(*white - *green));
    s.click_ms.push_back(Ms(*green - clicked));
    return true;
  }

  // Keys go where the pointer is when no window manager runs.
  void MovePointerToClient() {
    x_.MovePointer({client_.x + kPanel.Centre().x, client_.y + kPanel.Centre().y});
  }

  static constexpr Clock::duration kOnScreen = std::chrono::milliseconds(4000);

 private:
  e2e::XDisplay& x_;
  std::string display_name_;
  std::string work_dir_;
  Point client_;
  std::function<std::vector<pid_t>()> helpers_;
};

struct Options {
  std::string qt_program, qt_bare, qt_spin;
  std::string wine_program, wine_bare, wine_spin, wine_bare_cng;
  std::string score_cost, strip = "x86_64-w64-mingw32-strip";
  std::string work_dir = "build/bench";
  std::string suppressions;
  int repetitions = 7;
  int runs = 3;
  bool valgrind = true;
};

// Processes of a Wine prefix other than `except`: its server and its desktop.
std::vector<pid_t> WineHelpers(const std::string& prefix, pid_t server) {
  std::vector<pid_t> pids = {server};
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string cmdline = ReadFile(entry.path().string() + "/cmdline");
    if (cmdline.find("explorer.exe") == std::string::npos) continue;
    const std::string environ = ReadFile(entry.path().string() + "/environ");
    if (environ.find("WINEPREFIX=" + prefix + '\0') == std::string::npos) continue;
    pids.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return pids;
}

bool RunWineTool(const Program& wine, std::vector<std::string> argv, const std::string& log) {
  LaunchOptions options;
  options.argv = std::move(argv);
  options.environment = wine.environment;
  options.unset_environment = {"DISPLAY", "WAYLAND_DISPLAY"};
  options.output_file = log;
  std::string error;
  return e2e::RunToCompletion(options, std::chrono::minutes(5), &error).value_or(1) == 0;
}

void MeasureFrontEnd(Bench& bench, const Program& p, const Options& o, Samples& s) {
  if (!bench.Calibrate(p)) {
    ++s.failures;
    return;
  }
  for (int i = 0; i < o.repetitions; ++i) {
    double bare_ms = 0, bare_kb = 0, prog_ms = 0, prog_kb = 0;
    if (!bench.MeasureBare(p, &bare_ms, &bare_kb) ||
        !bench.MeasureProgram(p, o.runs, s, &prog_ms, &prog_kb)) {
      ++s.failures;
      continue;
    }
    s.startup_ms.push_back(prog_ms);
    s.bare_startup_ms.push_back(bare_ms);
    s.startup_ratio.push_back(prog_ms / bare_ms);
    s.memory_kb.push_back(prog_kb);
    s.bare_memory_kb.push_back(bare_kb);
    if (bare_kb > 0) s.memory_ratio.push_back(prog_kb / bare_kb);
    double reference_ms = 0, reference_kb = 0;
    if (!p.reference.empty() && bench.MeasureBare(p, &reference_ms, &reference_kb, true) &&
        bare_kb > 0) {
      s.reference_memory_kb.push_back(reference_kb);
      s.reference_memory_ratio.push_back(reference_kb / bare_kb);
      s.reference_startup_ms.push_back(reference_ms);
      s.reference_startup_ratio.push_back(reference_ms / bare_ms);
    }
    // The spin reference: one second of spinning less the start of the same program.
    std::vector<std::string> spin = p.runner, spin0 = p.runner;
    spin.insert(spin.end(), {p.spin, "1"});
    spin0.insert(spin0.end(), {p.spin, "0"});
    const auto full = ChildCpuMs(spin, p.environment);
    const auto empty = ChildCpuMs(spin0, p.environment);
    if (full && empty) s.spin_ms.push_back(*full - *empty);
    std::fprintf(stderr, "bench: %s %d/%d: start-up %.0f/%.0f ms, memory %.0f/%.0f kB\n",
                 p.name.c_str(), i + 1, o.repetitions, prog_ms, bare_ms, prog_kb, bare_kb);
  }
}

struct Valgrind {
  bool ran = false;
  std::string definitely, indirectly, possibly, errors, log;
};

Valgrind RunValgrind(e2e::XDisplay& x, const std::string& display_name, const Options& o) {
  Valgrind v;
  // One log per process: D-Bus's autolaunch forks the program once, and that child's
  // view of the heap is not the program's.
  for (const auto& entry : fs::directory_iterator(o.work_dir)) {
    if (entry.path().filename().string().rfind("valgrind.", 0) == 0) fs::remove(entry.path());
  }
  LaunchOptions options;
  options.argv = {"valgrind",
                  "--tool=memcheck",
                  "--leak-check=full",
                  "--show-leak-kinds=definite,indirect,possible",
                  "--errors-for-leak-kinds=definite,indirect",
                  "--num-callers=30",
                  "--child-silent-after-fork=yes",
                  "--log-file=" + o.work_dir + "/valgrind.%p.log"};
  if (!o.suppressions.empty()) options.argv.push_back("--suppressions=" + o.suppressions);
  options.argv.push_back(o.qt_program);
  options.environment = {{"DISPLAY", display_name}, {"QT_QPA_PLATFORM", "xcb"}};
  options.output_file = o.work_dir + "/valgrind-program.log";
  std::string error;
  std::optional<ChildProcess> child = ChildProcess::Start(options, &error);
  if (!child.has_value()) return v;
  v.log = o.work_dir + "/valgrind." + std::to_string(child->pid()) + ".log";
  std::optional<Point> located;
  PollUntil(std::chrono::seconds(180), [&] {
    located = LocateClient(x);
    return located.has_value() || !child->Running();
  });
  if (!located.has_value()) return v;
  const Point client = *located;
  x.Click({client.x + kButton.Centre().x, client.y + kButton.Centre().y});
  PollUntil(std::chrono::seconds(60), [&] {
    const std::vector<e2e::SeenLine> lines = e2e::SeeLines(x.Capture(kPanel.Offset(client)));
    return lines.size() >= 4;
  });
  x.MovePointer({client.x + 200, client.y + 150});
  x.PressKey(XK_Escape);
  if (!child->WaitForExit(std::chrono::seconds(120)).has_value()) {
    child->Stop();
    return v;
  }
  const std::string text = ReadFile(v.log);
  auto find = [&](const char* what) {
    std::smatch m;
    const std::regex re(std::string(what) + ": ([0-9,]+) bytes in ([0-9,]+) blocks");
    return std::regex_search(text, m, re) ? m[1].str() + " B in " + m[2].str() + " blocks"
                                          : std::string("0 B");
  };
  v.definitely = find("definitely lost");
  v.indirectly = find("indirectly lost");
  v.possibly = find("possibly lost");
  std::smatch m;
  if (std::regex_search(text, m, std::regex("ERROR SUMMARY: ([0-9,]+) errors"))) v.errors = m[1];
  v.ran = true;
  return v;
}

std::optional<double> FileSize(const std::string& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) return std::nullopt;
  return static_cast<double>(size);
}

std::optional<double> StrippedSize(const Options& o, const std::string& exe,
                                   const std::string& out) {
  LaunchOptions options;
  options.argv = {o.strip, "-o", out, exe};
  std::string error;
  if (e2e::RunToCompletion(options, std::chrono::minutes(1), &error).value_or(1) != 0) {
    return std::nullopt;
  }
  return FileSize(out);
}

struct ScoreCost {
  std::string bytes;
  double score_ns = 0, md5_ns = 0, ratio = 0;
};

std::vector<ScoreCost> RunScoreCost(const Options& o) {
  std::vector<ScoreCost> result;
  LaunchOptions options;
  const std::string log = o.work_dir + "/score-cost.txt";
  fs::remove(log);
  options.argv = {o.score_cost, "--benchmark_color=false"};
  options.output_file = log;
  std::string error;
  if (e2e::RunToCompletion(options, std::chrono::minutes(5), &error).value_or(1) != 0)
    return result;
  std::istringstream in(ReadFile(log));
  std::string line;
  while (std::getline(in, line)) {
    ScoreCost c;
    char bytes[16];
    // The console reporter may leave a colour reset in front of the first line.
    const std::size_t at = line.find("score-cost ");
    if (at == std::string::npos) continue;
    if (std::sscanf(line.c_str() + at, "score-cost %15s %lf %lf %lf", bytes, &c.score_ns, &c.md5_ns,
                    &c.ratio) == 4) {
      c.bytes = bytes;
      result.push_back(c);
    }
  }
  return result;
}

std::string Fmt(const char* format, double a, double b = 0, double c = 0) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, format, a, b, c);
  return buffer;
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

int Main(int argc, char** argv) {
  Options o;
  const std::map<std::string, std::string*> texts = {
      {"--qt-program", &o.qt_program},
      {"--qt-bare", &o.qt_bare},
      {"--qt-spin", &o.qt_spin},
      {"--wine-program", &o.wine_program},
      {"--wine-bare", &o.wine_bare},
      {"--wine-bare-cng", &o.wine_bare_cng},
      {"--wine-spin", &o.wine_spin},
      {"--score-cost", &o.score_cost},
      {"--strip", &o.strip},
      {"--work-dir", &o.work_dir},
      {"--suppressions", &o.suppressions},
  };
  const std::map<std::string, int*> numbers = {{"--repetitions", &o.repetitions},
                                               {"--runs", &o.runs}};
  for (int i = 1; i < argc; i += 2) {
    const std::string key = argv[i];
    const std::string value = i + 1 < argc ? argv[i + 1] : "";
    if (const auto text = texts.find(key); text != texts.end()) {
      *text->second = value;
    } else if (const auto number = numbers.find(key); number != numbers.end()) {
      *number->second = std::atoi(value.c_str());
    } else if (key == "--valgrind") {
      o.valgrind = value != "0";
    } else {
      std::fprintf(stderr, "bench: unknown option %s\n", key.c_str());
      return 2;
    }
  }
  fs::create_directories(o.work_dir);
  o.work_dir = fs::absolute(o.work_dir).string();

  std::string error;
  std::unique_ptr<e2e::XServer> server = e2e::XServer::Start(o.work_dir + "/xvfb.log", &error);
  if (server == nullptr) {
    std::fprintf(stderr, "bench: %s\n", error.c_str());
    return 1;
  }
  std::unique_ptr<e2e::XDisplay> x = e2e::XDisplay::Open(server->display_name(), &error);
  if (x == nullptr) {
    std::fprintf(stderr, "bench: %s\n", error.c_str());
    return 1;
  }

  Samples qt, wine;
  Bench bench(*x, server->display_name(), o.work_dir);

  Program qt_program;
  qt_program.name = "Qt";
  qt_program.environment = {{"QT_QPA_PLATFORM", "xcb"}, {"LANG", "C.UTF-8"}};
  qt_program.program = o.qt_program;
  qt_program.bare = o.qt_bare;
  qt_program.spin = o.qt_spin;
  qt_program.reference = {o.qt_bare, "label"};
  qt_program.reference_name = "the bare window showing only the label \"\u540d\u79f0:\"";
  if (!o.qt_program.empty()) MeasureFrontEnd(bench, qt_program, o, qt);

  std::string wine_reference_name = "-";
  if (!o.wine_program.empty()) {
    const std::string prefix = o.work_dir + "/wineprefix";
    Program w{"Wine",
              {"wine"},
              {{"WINEPREFIX", prefix},
               {"WINEDEBUG", "-all"},
               {"WINEDLLOVERRIDES", "mscoree,mshtml="},
               {"LANG", "zh_CN.UTF-8"}},
              o.wine_program,
              o.wine_bare,
              o.wine_spin,
              true,
              {o.wine_bare_cng},
              "the bare window after one MD5 digest from CNG"};
    if (o.wine_bare_cng.empty()) w.reference.clear();
    wine_reference_name = w.reference_name;
    bool ready = true;
    if (!fs::exists(prefix + "/system.reg")) {
      ready = RunWineTool(w, {"wineboot", "--init"}, o.work_dir + "/wineboot.log") &&
              RunWineTool(w, {"wineserver", "--wait"}, o.work_dir + "/wineboot.log");
    }
    // Every program of the prefix opens in one 1024x768 virtual desktop, so that `wine
    // program.exe` is the program's own process.
    ready = ready &&
            RunWineTool(w,
                        {"wine", "reg", "add", "HKCU\\Software\\Wine\\Explorer", "/v", "Desktop",
                         "/d", "yaoheng", "/f"},
                        o.work_dir + "/wine-reg.log") &&
            RunWineTool(w,
                        {"wine", "reg", "add", "HKCU\\Software\\Wine\\Explorer\\Desktops", "/v",
                         "yaoheng", "/d", "1024x768", "/f"},
                        o.work_dir + "/wine-reg.log") &&
            RunWineTool(w, {"wineserver", "--wait"}, o.work_dir + "/wine-reg.log");
    // One server for all the starts, as on a running Windows.
    LaunchOptions server_options;
    server_options.argv = {"wineserver", "--foreground", "--persistent"};
    server_options.environment = w.environment;
    server_options.output_file = o.work_dir + "/wineserver.log";
    std::optional<ChildProcess> wineserver;
    if (ready) wineserver = ChildProcess::Start(server_options, &error);
    if (wineserver.has_value()) {
      const pid_t server_pid = wineserver->pid();
      bench.SetHelpers([prefix, server_pid] { return WineHelpers(prefix, server_pid); });
      MeasureFrontEnd(bench, w, o, wine);
      bench.SetHelpers(nullptr);
      RunWineTool(w, {"wineserver", "-k"}, o.work_dir + "/wineserver-stop.log");
      wineserver->WaitForExit(std::chrono::seconds(10));
    } else {
      std::fprintf(stderr, "bench: the Wine prefix could not be prepared\n");
      ++wine.failures;
    }
  }

  Valgrind leaks;
  if (o.valgrind && !o.qt_program.empty()) leaks = RunValgrind(*x, server->display_name(), o);

  std::optional<double> exe_size, bare_size;
  if (!o.wine_program.empty()) {
    exe_size = StrippedSize(o, o.wine_program, o.work_dir + "/yaoheng.stripped.exe");
    bare_size = StrippedSize(o, o.wine_bare, o.work_dir + "/bare.stripped.exe");
  }
  const std::vector<ScoreCost> score =
      o.score_cost.empty() ? std::vector<ScoreCost>{} : RunScoreCost(o);

  // The table.
  auto cell = [](const std::vector<double>& v, const char* format) {
    return v.empty() ? std::string("n/a") : Fmt(format, Median(v));
  };
  auto pair_cell = [](const std::vector<double>& ratio, const std::vector<double>& a,
                      const std::vector<double>& b, const char* format) {
    return ratio.empty() ? std::string("n/a") : Fmt(format, Median(ratio), Median(a), Median(b));
  };
  auto verdict = [](const std::vector<double>& v, auto met) {
    return v.empty() ? "n/a" : Verdict(met(Median(v)));
  };
  std::printf("\n| figure | goal | Qt 6 on Xvfb | Win32 under Wine |\n|---|---|---|---|\n");
  std::printf("| CPU per run (program) | <= 20 ms | %s ms (%s) | %s ms (%s) |\n",
              cell(qt.cpu_ms, "%.1f").c_str(), verdict(qt.cpu_ms, [](double v) { return v <= 20; }),
              cell(wine.cpu_ms, "%.1f").c_str(),
              verdict(wine.cpu_ms, [](double v) { return v <= 20; }));
  std::printf("| CPU per run, Wine's server and desktop | - | - | %s ms |\n",
              cell(wine.helper_cpu_ms, "%.1f").c_str());
  std::printf("| spin reference: 1 s of spinning | about 1000 ms | %s ms | %s ms |\n",
              cell(qt.spin_ms, "%.0f").c_str(), cell(wine.spin_ms, "%.0f").c_str());
  auto pause_ok = [](double v) { return v > 1000 && v <= 1040; };
  std::printf(
      "| pause length (green line to score line) | > 1000, <= 1040 ms | %s ms (%s) | %s ms (%s) "
      "|\n",
      cell(qt.pause_ms, "%.1f").c_str(), verdict(qt.pause_ms, pause_ok),
      cell(wine.pause_ms, "%.1f").c_str(), verdict(wine.pause_ms, pause_ok));
  std::printf("| click to first line | <= 16 ms | %s ms (%s) | %s ms (%s) |\n",
              cell(qt.click_ms, "%.1f").c_str(),
              verdict(qt.click_ms, [](double v) { return v <= 16; }),
              cell(wine.click_ms, "%.1f").c_str(),
              verdict(wine.click_ms, [](double v) { return v <= 16; }));
  std::printf(
      "| start-up / bare window | <= 1.2 | %s (%s) | %s (%s) |\n",
      pair_cell(qt.startup_ratio, qt.startup_ms, qt.bare_startup_ms, "%.2f = %.0f / %.0f ms")
          .c_str(),
      verdict(qt.startup_ratio, [](double v) { return v <= 1.2; }),
      pair_cell(wine.startup_ratio, wine.startup_ms, wine.bare_startup_ms, "%.2f = %.0f / %.0f ms")
          .c_str(),
      verdict(wine.startup_ratio, [](double v) { return v <= 1.2; }));
  std::printf(
      "| peak resident memory / bare window | <= 1.2 | %s (%s) | %s (%s) |\n",
      pair_cell(qt.memory_ratio, qt.memory_kb, qt.bare_memory_kb, "%.2f = %.0f / %.0f kB").c_str(),
      verdict(qt.memory_ratio, [](double v) { return v <= 1.2; }),
      pair_cell(wine.memory_ratio, wine.memory_kb, wine.bare_memory_kb, "%.2f = %.0f / %.0f kB")
          .c_str(),
      verdict(wine.memory_ratio, [](double v) { return v <= 1.2; }));
  // What one thing the program needs costs a bare window (no goal: it explains the misses).
  std::printf("| reference: start-up / bare window (Qt: %s; Wine: %s) | - | %s | %s |\n",
              qt_program.reference_name.c_str(), wine_reference_name.c_str(),
              pair_cell(qt.reference_startup_ratio, qt.reference_startup_ms, qt.bare_startup_ms,
                        "%.2f = %.0f / %.0f ms")
                  .c_str(),
              pair_cell(wine.reference_startup_ratio, wine.reference_startup_ms,
                        wine.bare_startup_ms, "%.2f = %.0f / %.0f ms")
                  .c_str());
  std::printf("| reference: peak resident memory / bare window (same references) | - | %s | %s |\n",
              pair_cell(qt.reference_memory_ratio, qt.reference_memory_kb, qt.bare_memory_kb,
                        "%.2f = %.0f / %.0f kB")
                  .c_str(),
              pair_cell(wine.reference_memory_ratio, wine.reference_memory_kb, wine.bare_memory_kb,
                        "%.2f = %.0f / %.0f kB")
                  .c_str());
  if (exe_size && bare_size) {
    const double ratio = *exe_size / *bare_size;
    std::printf(
        "| yaoheng.exe stripped / bare Win32 window stripped | <= 1.5 | - | %.1f = %.0f / %.0f "
        "bytes (%s) |\n",
        ratio, *exe_size, *bare_size, Verdict(ratio <= 1.5));
  }
  for (const ScoreCost& c : score) {
    std::printf(
        "| score cost, %s-byte name: ComputeNameScore / MD5 alone | report | %.2f = %.0f / %.0f ns "
        "| - |\n",
        c.bytes.c_str(), c.ratio, c.score_ns, c.md5_ns);
  }
  if (leaks.ran) {
    std::printf(
        "| valgrind memcheck, one run: definitely / indirectly lost | none | %s / %s (possibly "
        "lost %s; %s errors) | - |\n",
        leaks.definitely.c_str(), leaks.indirectly.c_str(), leaks.possibly.c_str(),
        leaks.errors.c_str());
  } else if (o.valgrind && !o.qt_program.empty()) {
    std::printf("| valgrind memcheck | none | did not complete (see %s) | - |\n",
                leaks.log.c_str());
  }
  std::printf(
      "\nMedians over %d starts of each program and its bare window, %d runs per start "
      "(runs: Qt %zu, Wine %zu).\n",
      o.repetitions, o.runs, qt.cpu_ms.size(), wine.cpu_ms.size());
  for (const Samples* s : {&qt, &wine}) {
    for (const std::string& note : s->notes) std::printf("note: %s\n", note.c_str());
  }
  return qt.failures + wine.failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace yaoheng::bench

int main(int argc, char** argv) { return yaoheng::bench::Main(argc, argv); }
