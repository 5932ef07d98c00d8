// The driver of `make bench`: starts both programs and their references on a private X
// server (the Windows ones under Wine), measures every figure from outside the way a
// user would see it, and prints one table. Each ratio is taken within one repetition,
// from the program and its reference started one after the other; every figure is the
// median over the repetitions. What each figure is and how it is read stand once, in the
// table's rows (`Figures`); their goals, and why a missed one cannot be met, are data
// (bench/goals.txt).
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

// The ports come in through calc before any X header, whose macros clash with their names.
#include "calc/calculation_run.h"
#include "harness/expected_run.h"
#include "harness/image.h"
#include "harness/panel_reading.h"
#include "harness/process.h"
#include "harness/program_session.h"
#include "harness/stored_window.h"
#include "harness/wine_prefix.h"
#include "harness/x_display.h"
#include "support/poll.h"
#include "ui/main_window.h"

namespace yaoheng::bench {
namespace {

using e2e::ChildProcess;
using e2e::Clock;
using e2e::FrontEnd;
using e2e::Image;
using e2e::LaunchOptions;
using e2e::Point;
using e2e::Rect;
using e2e::Rgb;
using e2e::StoredRect;
namespace fs = std::filesystem;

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

// A figure of /proc/PID/status in kB: "VmHWM" (peak resident), "VmRSS" (resident now).
std::optional<double> StatusKb(pid_t pid, const std::string& field) {
  std::istringstream in(ReadFile("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field + ":", 0) == 0) {
      return std::strtod(line.c_str() + field.size() + 1, nullptr);
    }
  }
  return std::nullopt;
}

std::optional<double> PeakResidentKb(pid_t pid) { return StatusKb(pid, "VmHWM"); }

// Runs a short program to its end and gives its user+system CPU time in ms.
std::optional<double> ChildCpuMs(const LaunchOptions& launch) {
  const pid_t pid = fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    for (const auto& [name, value] : launch.environment) setenv(name.c_str(), value.c_str(), 1);
    for (const std::string& name : launch.unset_environment) unsetenv(name.c_str());
    std::vector<char*> args;
    for (const std::string& a : launch.argv) args.push_back(const_cast<char*>(a.c_str()));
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

// Looks close together: the figures are the times the conditions first held.
template <typename Condition>
std::optional<Clock::time_point> PollUntil(Clock::duration timeout, Condition condition) {
  return testing::PollUntil(timeout, std::chrono::microseconds(200), condition);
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

// What the screen must show of the window, from its stored description.
struct Looks {
  Rect client = e2e::LaidOutClientArea();
  Rect label = StoredRect(ui::kLabelId);
  Rect name_box = StoredRect(ui::kEditBoxId);
  Rect button = StoredRect(ui::kButtonId);
  Rect panel = StoredRect(ui::kPanelId);
  Rgb background = StoredColour(ui::kMainWindowId);
  Rgb name_box_colour = StoredColour(ui::kEditBoxId);
  Rgb panel_colour = StoredColour(ui::kPanelId);

  static Rgb StoredColour(platform::UnitId unit) {
    const platform::WindowDescription& window = ui::MainWindowDescription();
    return e2e::FromColourRef(unit == window.id ? window.background
                                                : ui::FindControl(window, unit)->back_colour);
  }
  bool ClientSized(const Image& image) const {
    return image.width() == client.width && image.height() == client.height;
  }

  // The client area of the bare window: nothing but its background.
  bool BarePainted(const Image& image) const {
    return ClientSized(image) && AllOf(image, client, background);
  }

  // The bare window with only the program's label in it: the background below the
  // label's row.
  bool LabelPainted(const Image& image) const {
    const int below = name_box.Bottom() + 12;
    return ClientSized(image) &&
           AllOf(image, {0, below, client.width, client.height - below}, background) &&
           CountDark(image, label) >= 10;
  }

  // The program's client area with every control painted: the background between the
  // button and the panel, the label's and the button's captions, the name box's white
  // (right of where a caret or text would stand) and the black panel.
  bool ProgramPainted(const Image& image) const {
    if (!ClientSized(image)) return false;
    const Rect gap{2, button.Bottom() + 7, client.width - 8, 6};
    const Rect name_box_right{name_box.x + 250, name_box.y + 8, 60, name_box.height - 16};
    return AllOf(image, gap, background) && AllOf(image, name_box_right, name_box_colour) &&
           AllOf(image, panel, panel_colour) && CountDark(image, label) >= 10 &&
           CountDark(image, button) >= 10;
  }
};

constexpr char kQtReference[] = "the bare window showing only the label \"\u540d\u79f0:\"";
constexpr char kWineReference[] = "the bare window after one MD5 digest from CNG";

// One front end as the bench starts it: the program, its bare window, its spin, and a
// reference: a bare window with one thing the program needs and a bare window does not
// (the executable and its arguments; what that thing is: kQtReference, kWineReference).
struct Program {
  FrontEnd front_end = FrontEnd::kQt;
  const e2e::WinePrefix* wine = nullptr;  // the prefix the Windows programs run in
  std::string program;
  std::string bare;
  std::string spin;
  std::vector<std::string> reference;
  std::string gui_resources;  // Windows: the helper that asks GetGuiResources

  std::string name() const { return e2e::FrontEndName(front_end); }
};

struct Samples {
  std::vector<double> cpu_ms;         // per run, idle subtracted
  std::vector<double> helper_cpu_ms;  // Wine's server and desktop, per run, idle subtracted
  std::vector<double> total_cpu_ms;   // the two above together, per run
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
  // The program over its reference, in the same repetition.
  std::vector<double> startup_over_reference;
  std::vector<double> memory_over_reference;
  // The soak: runs played, resident memory (kB) at its start, after its warm-up and at
  // its end, and what GetGuiResources told after the warm-up and at the end (Windows).
  int soak_runs = 0;
  std::optional<double> soak_start_kb, soak_warm_kb, soak_end_kb;
  std::string soak_gui_warm, soak_gui_end;
  int failures = 0;
  std::vector<std::string> notes;
};

// The program's client area on the screen: its window found, then its black panel.
std::optional<Point> LocateClient(const e2e::XDisplay& x, FrontEnd front_end) {
  const std::optional<e2e::TopLevel> window = e2e::FindMainWindow(x, front_end);
  if (!window.has_value()) return std::nullopt;
  const std::optional<e2e::PanelPlace> place = e2e::FindPaintedPanel(x, *window);
  if (!place.has_value()) return std::nullopt;
  return place->client;
}

class Bench {
 public:
  Bench(e2e::XDisplay& x, std::string display_name, std::string work_dir)
      : x_(x), display_name_(std::move(display_name)), work_dir_(std::move(work_dir)) {}

  // Processes whose CPU counts for the program besides its own (Wine's server and desktop).
  void SetHelpers(std::function<std::vector<pid_t>()> helpers) { helpers_ = std::move(helpers); }

  LaunchOptions Launch(const Program& p, const std::vector<std::string>& command) const {
    return e2e::ProgramLaunch(p.front_end, command, display_name_, p.wine);
  }

  std::optional<ChildProcess> Start(const Program& p, const std::vector<std::string>& command,
                                    const std::string& log) {
    LaunchOptions options = Launch(p, command);
    options.output_file = work_dir_ + "/" + log;
    std::string error;
    std::optional<ChildProcess> child = ChildProcess::Start(options, &error);
    if (!child.has_value())
      std::fprintf(stderr, "bench: cannot start %s: %s\n", command.front().c_str(), error.c_str());
    return child;
  }

  // Where the client area stands: from the black panel of a first, unmeasured start.
  bool Calibrate(const Program& p) {
    std::optional<ChildProcess> child = Start(p, {p.program}, p.name() + "-calibrate.log");
    if (!child.has_value()) return false;
    std::optional<Point> client;
    PollUntil(std::chrono::seconds(120), [&] {
      client = LocateClient(x_, p.front_end);
      return client.has_value() || !child->Running();
    });
    if (!client.has_value()) {
      std::fprintf(stderr, "bench: %s: no window with its panel appeared\n", p.name().c_str());
      return false;
    }
    client_ = *client;
    std::fprintf(stderr, "bench: %s: client area at %d,%d\n", p.name().c_str(), client_.x,
                 client_.y);
    Close(*child);
    return true;
  }

  Image CaptureClient() const { return x_.Capture(looks_.client.Offset(client_)); }
  Image CapturePanel() const { return x_.Capture(looks_.panel.Offset(client_)); }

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
      return !looks_.ProgramPainted(client) && !looks_.BarePainted(client);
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
    std::optional<ChildProcess> child = reference
                                            ? Start(p, p.reference, p.name() + "-reference.log")
                                            : Start(p, {p.bare}, p.name() + "-bare.log");
    if (!child.has_value()) return false;
    const auto painted = PollUntil(std::chrono::seconds(60), [&] {
      const Image client = CaptureClient();
      return looks_.BarePainted(client) || (reference && looks_.LabelPainted(client));
    });
    if (!painted.has_value()) {
      std::fprintf(stderr, "bench: %s: the bare window did not appear\n", p.name().c_str());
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
    std::optional<ChildProcess> child = Start(p, {p.program}, p.name() + "-program.log");
    if (!child.has_value()) return false;
    const auto painted =
        PollUntil(std::chrono::seconds(60), [&] { return looks_.ProgramPainted(CaptureClient()); });
    if (!painted.has_value()) {
      std::fprintf(stderr, "bench: %s: the program's window did not appear\n", p.name().c_str());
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
      s.notes.push_back(p.name() + ": the program did not end with status 0 after Escape");
      child->Stop();
      ok = false;
    }
    WaitUntilGone();
    return ok;
  }

  // A click on the button and the run it plays, watched on the screen.
  bool MeasureRun(const Program& p, pid_t pid, Samples& s) {
    const Point button = {client_.x + looks_.button.Centre().x,
                          client_.y + looks_.button.Centre().y};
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
      return lines.size() == 1 && IsLineOf(lines[0], calc::kGreen);
    });
    const auto white = PollUntil(std::chrono::seconds(10), [&] {
      const std::vector<e2e::SeenLine> lines = e2e::SeeLines(CapturePanel());
      return lines.size() >= 2 && IsLineOf(lines[1], calc::kWhite);
    });
    std::vector<e2e::SeenLine> last;
    const auto comment = PollUntil(std::chrono::seconds(10), [&] {
      last = e2e::SeeLines(CapturePanel());
      return last.size() >= 4 && IsLineOf(last[2], calc::kRed);
    });
    const auto cpu_after = ProcessCpuNs(pid);
    const auto helpers_after = Helpers();
    if (!green || !white || !comment || !cpu_before || !cpu_after) {
      s.notes.push_back(p.name() + ": a run did not show its lines:\n" +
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
    s.total_cpu_ms.push_back(s.cpu_ms.back() + s.helper_cpu_ms.back());
    s.pause_ms.push_back(Ms(*white - *green));
    s.click_ms.push_back(Ms(*green - clicked));
    return true;
  }

  // A long day of use in one start: `runs` runs back to back, each click just after the
  // comment of the run before shows, every tenth with a second click during its first
  // pause (a nested run). Resident memory and GUI objects are read after the warm-up
  // and at the end.
  bool Soak(const Program& p, int runs, Samples& s) {
    std::optional<ChildProcess> child = Start(p, {p.program}, p.name() + "-soak.log");
    if (!child.has_value()) return false;
    if (!PollUntil(std::chrono::seconds(60),
                   [&] { return looks_.ProgramPainted(CaptureClient()); })) {
      s.notes.push_back(p.name() + ": soak: the program's window did not appear");
      child->Stop();
      return false;
    }
    const pid_t pid = child->pid();
    s.soak_start_kb = StatusKb(pid, "VmRSS");
    const e2e::ExpectedRun plain = e2e::ExpectRun("");
    const e2e::ExpectedRun nested = e2e::ExpectRun("", /*nested=*/true);
    const Point button = {client_.x + looks_.button.Centre().x,
                          client_.y + looks_.button.Centre().y};
    x_.MovePointer(button);
    bool ok = true;
    for (int run = 1; run <= runs && ok; ++run) {
      const bool nest = run % 10 == 0;
      x_.Click(button);
      // The panel cleared, the green line alone: this run has begun.
      ok = PollUntil(std::chrono::seconds(10), [&] {
             const std::vector<e2e::SeenLine> lines = e2e::SeeLines(CapturePanel());
             return lines.size() == 1 && IsLineOf(lines[0], calc::kGreen);
           }).has_value();
      if (ok && nest) x_.Click(button);
      e2e::PanelReading reading;
      ok = ok && PollUntil(std::chrono::seconds(20), [&] {
                   reading = e2e::ReadLines(CapturePanel(), nest ? nested.lines : plain.lines);
                   return reading.matches;
                 }).has_value();
      if (!ok) {
        s.notes.push_back(p.name() + ": soak run " + std::to_string(run) +
                          " did not show its lines:\n" + reading.Describe());
        break;
      }
      s.soak_runs = run;
      if (run == kSoakWarmUp) {
        s.soak_warm_kb = StatusKb(pid, "VmRSS");
        s.soak_gui_warm = GuiResources(p);
      }
    }
    s.soak_end_kb = StatusKb(pid, "VmRSS");
    s.soak_gui_end = GuiResources(p);
    Close(*child);
    return ok;
  }

  // What GetGuiResources tells of the program, from a helper in the same Wine prefix.
  std::string GuiResources(const Program& p) {
    if (p.gui_resources.empty()) return {};
    LaunchOptions options = Launch(p, {p.gui_resources, fs::path(p.program).filename().string()});
    const std::string log = work_dir_ + "/" + p.name() + "-gui-resources.txt";
    options.output_file = log;
    std::string error;
    if (!e2e::RunToCompletion(options, std::chrono::seconds(60), &error).has_value()) {
      return "no answer: " + error;
    }
    std::string text = ReadFile(log);
    // Wine may write diagnostics of its own to the same file: the helper's line is last.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text.substr(text.find_last_of('\n') + 1);
  }

  // Runs of the soak after which its memory counts as warmed up.
  static constexpr int kSoakWarmUp = 10;

  // Keys go where the pointer is when no window manager runs.
  void MovePointerToClient() {
    x_.MovePointer({client_.x + looks_.panel.Centre().x, client_.y + looks_.panel.Centre().y});
  }

  static constexpr Clock::duration kOnScreen = std::chrono::milliseconds(4000);

 private:
  e2e::XDisplay& x_;
  std::string display_name_;
  std::string work_dir_;
  Looks looks_;
  Point client_;
  std::function<std::vector<pid_t>()> helpers_;
};

struct Options {
  std::string qt_program, qt_bare, qt_spin;
  std::string wine_program, wine_bare, wine_spin, wine_bare_cng;
  std::string score_cost, strip = "x86_64-w64-mingw32-strip";
  std::string work_dir = "build/bench";
  std::string suppressions;
  std::string wine_gui_resources;
  std::string goals = "bench/goals.txt";
  int repetitions = 7;
  int runs = 3;
  int soak_runs = 200;
  bool valgrind = true;
};

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options o;
  const std::map<std::string, std::string*> texts = {
      {"--qt-program", &o.qt_program}, {"--qt-bare", &o.qt_bare},
      {"--qt-spin", &o.qt_spin},       {"--wine-program", &o.wine_program},
      {"--wine-bare", &o.wine_bare},   {"--wine-bare-cng", &o.wine_bare_cng},
      {"--wine-spin", &o.wine_spin},   {"--wine-gui-resources", &o.wine_gui_resources},
      {"--score-cost", &o.score_cost}, {"--strip", &o.strip},
      {"--work-dir", &o.work_dir},     {"--suppressions", &o.suppressions},
      {"--goals", &o.goals},
  };
  const std::map<std::string, int*> numbers = {
      {"--repetitions", &o.repetitions}, {"--runs", &o.runs}, {"--soak-runs", &o.soak_runs}};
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
      return std::nullopt;
    }
  }
  fs::create_directories(o.work_dir);
  o.work_dir = fs::absolute(o.work_dir).string();
  return o;
}

// Processes of a Wine prefix whose CPU counts with the program's: its server and its
// desktop.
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
      if (reference_kb > 0) s.memory_over_reference.push_back(prog_kb / reference_kb);
      if (reference_ms > 0) s.startup_over_reference.push_back(prog_ms / reference_ms);
    }
    // The spin reference: one second of spinning less the start of the same program.
    const auto full = ChildCpuMs(bench.Launch(p, {p.spin, "1"}));
    const auto empty = ChildCpuMs(bench.Launch(p, {p.spin, "0"}));
    if (full && empty) s.spin_ms.push_back(*full - *empty);
    std::fprintf(stderr, "bench: %s %d/%d: start-up %.0f/%.0f ms, memory %.0f/%.0f kB\n",
                 p.name().c_str(), i + 1, o.repetitions, prog_ms, bare_ms, prog_kb, bare_kb);
  }
  if (o.soak_runs > 0) {
    if (!bench.Soak(p, o.soak_runs, s)) ++s.failures;
    std::fprintf(stderr, "bench: %s soak: %d runs, resident %.0f -> %.0f -> %.0f kB %s\n",
                 p.name().c_str(), s.soak_runs, s.soak_start_kb.value_or(0),
                 s.soak_warm_kb.value_or(0), s.soak_end_kb.value_or(0), s.soak_gui_end.c_str());
  }
}

Program QtProgram(const Options& o) {
  Program p;
  p.front_end = FrontEnd::kQt;
  p.program = o.qt_program;
  p.bare = o.qt_bare;
  p.spin = o.qt_spin;
  p.reference = {o.qt_bare, "label"};
  return p;
}

Program WineProgram(const Options& o, const e2e::WinePrefix& prefix) {
  Program p;
  p.front_end = FrontEnd::kWine;
  p.wine = &prefix;
  p.program = o.wine_program;
  p.bare = o.wine_bare;
  p.spin = o.wine_spin;
  if (!o.wine_bare_cng.empty()) p.reference = {o.wine_bare_cng};
  p.gui_resources = o.wine_gui_resources;
  return p;
}

// The Windows programs in the harness's prefix, with one wineserver for all the starts,
// as on a running Windows.
void MeasureWine(Bench& bench, const Options& o, Samples& s) {
  std::string error;
  std::unique_ptr<e2e::WinePrefix> prefix =
      e2e::WinePrefix::Open(o.work_dir + "/wineprefix", o.work_dir + "/wineboot.log", &error);
  LaunchOptions server_options;
  server_options.argv = {"wineserver", "--foreground", "--persistent"};
  server_options.output_file = o.work_dir + "/wineserver.log";
  std::optional<ChildProcess> wineserver;
  if (prefix != nullptr) {
    server_options.environment = prefix->Environment();
    wineserver = ChildProcess::Start(server_options, &error);
  }
  if (!wineserver.has_value()) {
    std::fprintf(stderr, "bench: the Wine prefix could not be prepared: %s\n", error.c_str());
    ++s.failures;
    return;
  }
  const pid_t server_pid = wineserver->pid();
  bench.SetHelpers([path = prefix->path(), server_pid] { return WineHelpers(path, server_pid); });
  MeasureFrontEnd(bench, WineProgram(o, *prefix), o, s);
  bench.SetHelpers(nullptr);
  prefix->StopServer(o.work_dir + "/wineserver-stop.log");
  wineserver->WaitForExit(std::chrono::seconds(10));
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
  LaunchOptions options = e2e::ProgramLaunch(FrontEnd::kQt, {o.qt_program}, display_name, nullptr);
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
  options.output_file = o.work_dir + "/valgrind-program.log";
  std::string error;
  std::optional<ChildProcess> child = ChildProcess::Start(options, &error);
  if (!child.has_value()) return v;
  v.log = o.work_dir + "/valgrind." + std::to_string(child->pid()) + ".log";
  const Looks looks;
  std::optional<Point> located;
  PollUntil(std::chrono::seconds(180), [&] {
    located = LocateClient(x, FrontEnd::kQt);
    return (located.has_value() &&
            looks.ProgramPainted(x.Capture(looks.client.Offset(*located)))) ||
           !child->Running();
  });
  if (!located.has_value()) return v;
  const Point client = *located;
  x.Click({client.x + looks.button.Centre().x, client.y + looks.button.Centre().y});
  PollUntil(std::chrono::seconds(60), [&] {
    const std::vector<e2e::SeenLine> lines = e2e::SeeLines(x.Capture(looks.panel.Offset(client)));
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

// Everything measured, for the table.
struct Results {
  Samples qt, wine;
  int soak_runs = 0;
  std::string wine_reference = "-";
  Valgrind leaks;
  bool valgrind_wanted = false;
  std::optional<double> exe_size, bare_size;
  std::vector<ScoreCost> score;
};

std::string Fmt(const char* format, double a, double b = 0, double c = 0) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, format, a, b, c);
  return buffer;
}

// What a figure must reach: a value in (above, at_most]; or, without bounds, only a word
// for what the column shows (nothing is judged then). `why` says, for a goal that is
// missed, what keeps it from being met, as measured.
struct Goal {
  std::optional<double> above;
  std::optional<double> at_most;
  std::string unit;  // after the bounds: " ms"
  std::string word;  // a goal without bounds: "about 1000 ms", "report", "none", "-"
  std::string why;

  bool Judged() const { return above.has_value() || at_most.has_value(); }
  bool Met(double value) const {
    return (!above || value > *above) && (!at_most || value <= *at_most);
  }
  std::string Text() const {
    if (!Judged()) return word;
    std::string text;
    if (above) text = Fmt("> %g", *above);
    if (at_most) text += (text.empty() ? "" : ", ") + Fmt("<= %g", *at_most);
    return text + unit;
  }
};

enum class Columns { kBoth, kQt, kWine };  // which front ends a figure is taken for

std::string Trim(std::string text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// A goal as the goals file writes it: "<= 3 ms", "> 1000, <= 1040 ms", or a word.
Goal ParseGoal(const std::string& text) {
  Goal goal;
  std::string rest = text;
  bool bounded = false;
  while (true) {
    rest = Trim(rest);
    const bool at_most = rest.rfind("<=", 0) == 0;
    const bool above = !at_most && rest.rfind(">", 0) == 0;
    if (!at_most && !above) break;
    char* end = nullptr;
    const char* number = rest.c_str() + (at_most ? 2 : 1);
    const double value = std::strtod(number, &end);
    if (end == number) break;
    (at_most ? goal.at_most : goal.above) = value;
    bounded = true;
    rest = end;
    if (!Trim(rest).empty() && Trim(rest)[0] == ',') rest = Trim(rest).substr(1);
  }
  if (bounded) {
    goal.unit = rest.empty() ? "" : " " + Trim(rest);
    if (goal.unit == " ") goal.unit.clear();
  } else {
    goal.word = Trim(text);
  }
  return goal;
}

// The goals of the figures, by figure key and front end, from the goals file: one goal a
// line, "key | qt, wine or both | goal | why it is missed", '#' starting a comment. The
// page's lines ("web") are web_bench.js's.
class Goals {
 public:
  static std::optional<Goals> Load(const std::string& path, std::string* error) {
    Goals goals;
    std::ifstream in(path);
    if (!in) {
      *error = "cannot read the goals file " + path;
      return std::nullopt;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      if (Trim(line).empty() || Trim(line)[0] == '#') continue;
      std::vector<std::string> fields;
      std::istringstream parts(line);
      for (std::string field; std::getline(parts, field, '|');) fields.push_back(Trim(field));
      if (fields.size() >= 2 && fields[1] == "web") continue;  // the page's (web_bench.js)
      if (fields.size() < 3 || (fields[1] != "qt" && fields[1] != "wine" && fields[1] != "both")) {
        *error = path + ":" + std::to_string(number) + ": not \"key | qt, wine or both | goal\"";
        return std::nullopt;
      }
      Goal goal = ParseGoal(fields[2]);
      if (fields.size() > 3) goal.why = fields[3];
      if (fields[1] != "wine") goals.goals_[{fields[0], Columns::kQt}] = goal;
      if (fields[1] != "qt") goals.goals_[{fields[0], Columns::kWine}] = goal;
    }
    return goals;
  }

  // A figure without a goal in the file shows "-" and is not judged.
  Goal For(const std::string& key, Columns column) const {
    const auto found = goals_.find({key, column});
    return found == goals_.end() ? Goal{std::nullopt, std::nullopt, "", "-", ""} : found->second;
  }

 private:
  std::map<std::pair<std::string, Columns>, Goal> goals_;
};

// One cell of the table: what it shows and, where the goal judges it, the value judged.
struct Cell {
  std::string text;
  std::optional<double> value;
};
// How a figure is read from one front end's samples.
using Reader = std::function<Cell(const Samples&)>;

struct Figure {
  std::string key;  // its goals in the goals file
  std::string name;
  Reader read;
  Columns columns = Columns::kBoth;
};

// A figure taken once, outside the front end's samples.
Reader Fixed(std::string text, std::optional<double> value = std::nullopt) {
  return [cell = Cell{std::move(text), value}](const Samples&) { return cell; };
}
// The median of one series: "2.0 ms".
Reader MedianOf(std::vector<double> Samples::*series, const char* format) {
  return [series, format](const Samples& s) {
    const std::vector<double>& v = s.*series;
    if (v.empty()) return Cell{"n/a", std::nullopt};
    return Cell{Fmt(format, Median(v)), Median(v)};
  };
}
// A ratio and the two series it pairs: "1.55 = 36 / 22 ms".
Reader RatioOf(std::vector<double> Samples::*ratio, std::vector<double> Samples::*a,
               std::vector<double> Samples::*b, const char* format) {
  return [=](const Samples& s) {
    if ((s.*ratio).empty()) return Cell{"n/a", std::nullopt};
    return Cell{Fmt(format, Median(s.*ratio), Median(s.*a), Median(s.*b)), Median(s.*ratio)};
  };
}

// The table's rows: each figure once, with the key of its goals and how it is read.
std::vector<Figure> Figures(const Results& r) {
  const char* kStartup = "%.2f = %.0f / %.0f ms";
  const char* kMemory = "%.2f = %.0f / %.0f kB";
  std::vector<Figure> figures = {
      // User+system CPU of the program (all its threads) from just before the click until
      // the comment line shows, minus the same program's CPU over an idle stretch of the
      // same length right after.
      {"cpu", "CPU per run (program)", MedianOf(&Samples::cpu_ms, "%.1f ms")},
      {"cpu_helpers", "CPU per run, Wine's server and desktop",
       MedianOf(&Samples::helper_cpu_ms, "%.1f ms"), Columns::kWine},
      // The two above added run by run: what a run costs the machine under Wine.
      {"cpu_with_helpers", "CPU per run, program with Wine's server and desktop",
       MedianOf(&Samples::total_cpu_ms, "%.1f ms"), Columns::kWine},
      // The CPU of bench_spin spinning one second, less its start-up.
      {"spin", "spin reference: 1 s of spinning", MedianOf(&Samples::spin_ms, "%.0f ms")},
      // Green first line on the screen to score line on the screen.
      {"pause", "pause length (green line to score line)", MedianOf(&Samples::pause_ms, "%.1f ms")},
      // Button release sent (and taken by the X server) to the green first line on the
      // screen.
      {"click", "click to first line", MedianOf(&Samples::click_ms, "%.1f ms")},
      // Process start to the window shown with its controls painted, over the same for
      // the bare window of the same toolkit.
      {"startup_over_bare", "start-up / bare window",
       RatioOf(&Samples::startup_ratio, &Samples::startup_ms, &Samples::bare_startup_ms, kStartup)},
      // VmHWM of the program after its runs, over the bare window's after the same time
      // on the screen.
      {"memory_over_bare", "peak resident memory / bare window",
       RatioOf(&Samples::memory_ratio, &Samples::memory_kb, &Samples::bare_memory_kb, kMemory)},
      // What one thing the program needs costs a bare window (it explains the misses
      // against the bare window).
      {"reference_startup",
       "reference: start-up / bare window (Qt: " + std::string(kQtReference) +
           "; Wine: " + r.wine_reference + ")",
       RatioOf(&Samples::reference_startup_ratio, &Samples::reference_startup_ms,
               &Samples::bare_startup_ms, kStartup)},
      {"reference_memory", "reference: peak resident memory / bare window (same references)",
       RatioOf(&Samples::reference_memory_ratio, &Samples::reference_memory_kb,
               &Samples::bare_memory_kb, kMemory)},
      // The program against its reference, started right after it in the same repetition.
      {"startup_over_reference", "start-up / reference (same references)",
       RatioOf(&Samples::startup_over_reference, &Samples::startup_ms,
               &Samples::reference_startup_ms, kStartup)},
      {"memory_over_reference", "peak resident memory / reference (same references)",
       RatioOf(&Samples::memory_over_reference, &Samples::memory_kb, &Samples::reference_memory_kb,
               kMemory)},
  };
  if (r.soak_runs > 0) {
    // One start, runs back to back (every tenth nested): VmRSS after the warm-up runs and
    // after the last, growth in per cent of the first.
    const std::string soak = "soak, " + std::to_string(r.soak_runs) +
                             " runs (every tenth nested): resident memory after " +
                             std::to_string(Bench::kSoakWarmUp) + " and after all runs";
    figures.push_back(
        {"soak_growth", soak, [](const Samples& s) {
           if (!s.soak_warm_kb || !s.soak_end_kb || *s.soak_warm_kb <= 0) {
             return Cell{"n/a", std::nullopt};
           }
           const double growth = 100.0 * (*s.soak_end_kb / *s.soak_warm_kb - 1.0);
           return Cell{Fmt("%+.2f %%: %.0f -> %.0f kB", growth, *s.soak_warm_kb, *s.soak_end_kb) +
                           Fmt(" (%.0f kB at the start; %.0f runs)", s.soak_start_kb.value_or(0),
                               s.soak_runs),
                       growth};
         }});
    // GetGuiResources of the program at the same two points, asked by bench_gui_resources.
    figures.push_back(
        {"soak_gui_objects", "soak: GDI and USER objects at the same two points (GetGuiResources)",
         [](const Samples& s) {
           if (s.soak_gui_end.rfind("gdi ", 0) == 0) {
             return Cell{s.soak_gui_warm + " -> " + s.soak_gui_end, std::nullopt};
           }
           return Cell{"Wine does not answer GetGuiResources (" +
                           (s.soak_gui_end.empty() ? "not asked" : s.soak_gui_end) + ")",
                       std::nullopt};
         },
         Columns::kWine});
  }
  // yaoheng.exe stripped, and over the bare Win32 window stripped.
  if (r.exe_size && r.bare_size) {
    const double ratio = *r.exe_size / *r.bare_size;
    figures.push_back({"exe_size", "yaoheng.exe stripped",
                       Fixed(Fmt("%.0f bytes", *r.exe_size), *r.exe_size), Columns::kWine});
    figures.push_back(
        {"exe_size_over_bare", "yaoheng.exe stripped / bare Win32 window stripped",
         Fixed(Fmt("%.1f = %.0f / %.0f bytes", ratio, *r.exe_size, *r.bare_size), ratio),
         Columns::kWine});
  }
  // bench_score_cost's medians.
  for (const ScoreCost& c : r.score) {
    figures.push_back(
        {"score_cost", "score cost, " + c.bytes + "-byte name: ComputeNameScore / MD5 alone",
         Fixed(Fmt("%.2f = %.0f / %.0f ns", c.ratio, c.score_ns, c.md5_ns)), Columns::kQt});
  }
  if (r.leaks.ran) {
    figures.push_back({"leaks", "valgrind memcheck, one run: definitely / indirectly lost",
                       Fixed(r.leaks.definitely + " / " + r.leaks.indirectly + " (possibly lost " +
                             r.leaks.possibly + "; " + r.leaks.errors + " errors)"),
                       Columns::kQt});
  } else if (r.valgrind_wanted) {
    figures.push_back({"leaks", "valgrind memcheck",
                       Fixed("did not complete (see " + r.leaks.log + ")"), Columns::kQt});
  }
  return figures;
}

// A figure's cell for one front end, with the verdict where its goal judges it; a missed
// goal says why, where the goals file knows.
std::string Show(const Figure& figure, const Goal& goal, Columns column, const Samples& samples) {
  if (figure.columns != Columns::kBoth && figure.columns != column) return "-";
  const Cell cell = figure.read(samples);
  if (!goal.Judged() || !cell.value.has_value()) return cell.text;
  if (goal.Met(*cell.value)) return cell.text + " (met)";
  return cell.text + (goal.why.empty() ? " (MISSED)" : " (MISSED: " + goal.why + ")");
}

// The goal column: one goal where both front ends share it, else each one's.
std::string GoalText(const Figure& figure, const Goal& qt, const Goal& wine) {
  if (figure.columns == Columns::kQt) return qt.Text();
  if (figure.columns == Columns::kWine) return wine.Text();
  if (qt.Text() == wine.Text()) return qt.Text();
  return "Qt " + qt.Text() + "; Wine " + wine.Text();
}

void PrintTable(const Results& r, const Options& o, const Goals& goals) {
  std::printf("\n| figure | goal | Qt 6 on Xvfb | Win32 under Wine |\n|---|---|---|---|\n");
  for (const Figure& f : Figures(r)) {
    const Goal qt = goals.For(f.key, Columns::kQt);
    const Goal wine = goals.For(f.key, Columns::kWine);
    std::printf("| %s | %s | %s | %s |\n", f.name.c_str(), GoalText(f, qt, wine).c_str(),
                Show(f, qt, Columns::kQt, r.qt).c_str(),
                Show(f, wine, Columns::kWine, r.wine).c_str());
  }
  std::printf(
      "\nMedians over %d starts of each program and its bare window, %d runs per start "
      "(runs: Qt %zu, Wine %zu).\n",
      o.repetitions, o.runs, r.qt.cpu_ms.size(), r.wine.cpu_ms.size());
  for (const Samples* s : {&r.qt, &r.wine}) {
    for (const std::string& note : s->notes) std::printf("note: %s\n", note.c_str());
  }
}

int Main(int argc, char** argv) {
  const std::optional<Options> options = ParseOptions(argc, argv);
  if (!options.has_value()) return 2;
  const Options& o = *options;

  std::string error;
  const std::optional<Goals> goals = Goals::Load(o.goals, &error);
  if (!goals.has_value()) {
    std::fprintf(stderr, "bench: %s\n", error.c_str());
    return 2;
  }
  std::unique_ptr<e2e::XServer> server = e2e::XServer::Start(o.work_dir + "/xvfb.log", &error);
  std::unique_ptr<e2e::XDisplay> x =
      server == nullptr ? nullptr : e2e::XDisplay::Open(server->display_name(), &error);
  if (x == nullptr) {
    std::fprintf(stderr, "bench: %s\n", error.c_str());
    return 1;
  }

  Results r;
  r.soak_runs = o.soak_runs;
  Bench bench(*x, server->display_name(), o.work_dir);
  if (!o.qt_program.empty()) MeasureFrontEnd(bench, QtProgram(o), o, r.qt);
  if (!o.wine_program.empty()) {
    r.wine_reference = kWineReference;
    MeasureWine(bench, o, r.wine);
  }
  r.valgrind_wanted = o.valgrind && !o.qt_program.empty();
  if (r.valgrind_wanted) r.leaks = RunValgrind(*x, server->display_name(), o);
  if (!o.wine_program.empty()) {
    r.exe_size = StrippedSize(o, o.wine_program, o.work_dir + "/yaoheng.stripped.exe");
    r.bare_size = StrippedSize(o, o.wine_bare, o.work_dir + "/bare.stripped.exe");
  }
  if (!o.score_cost.empty()) r.score = RunScoreCost(o);

  PrintTable(r, o, *goals);
  return r.qt.failures + r.wine.failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace yaoheng::bench

int main(int argc, char** argv) { return yaoheng::bench::Main(argc, argv); }
