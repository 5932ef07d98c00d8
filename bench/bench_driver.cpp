// The driver of `make bench`: starts every front end's program and its references on a
// private X server (the Windows ones under Wine), measures every figure from outside the
// way a user would see it, and prints one table. Each repetition starts the bare window,
// the program and the reference one after the other and keeps their figures in one
// record, so each ratio pairs figures of one repetition; every figure is the median over
// the repetitions. The table's rows and the goals they are judged by are bench/figures.cpp
// and bench/goals.txt; what is read of /proc, bench/proc_readers.cpp.
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The ports come in through calc before any X header, whose macros clash with their names.
#include "calc/calculation_run.h"
#include "figures.h"
#include "harness/expected_run.h"
#include "harness/image.h"
#include "harness/panel_reading.h"
#include "harness/process.h"
#include "harness/program_session.h"
#include "harness/stored_window.h"
#include "harness/wine_prefix.h"
#include "harness/x_display.h"
#include "proc_readers.h"
#include "records.h"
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

// Every wait of the bench: the time `condition` was first seen to hold, or nothing when
// the deadline passed. Looks close together: the figures are read from these times.
template <typename Condition>
std::optional<Clock::time_point> PollUntil(Clock::duration timeout, Condition condition) {
  return testing::PollUntil(timeout, std::chrono::microseconds(200), condition);
}

// The desktop front ends the bench measures, in the table's order: how the command line
// names each one's programs ("--qt-program", "--qt-bare", ...), its column, and its
// reference: a bare window with one thing the program needs and a bare window does not
// (the arguments the reference is started with, and what that thing is).
struct FrontEndRow {
  FrontEnd front_end;
  const char* option;
  const char* column;
  std::vector<std::string> reference_arguments;
  const char* reference;
};
const std::vector<FrontEndRow>& FrontEnds() {
  static const std::vector<FrontEndRow> rows = {
      {FrontEnd::kQt,
       "qt",
       "Qt 6 on Xvfb",
       {"label"},
       "the bare window showing only the label \"\u540d\u79f0:\""},
      {FrontEnd::kWine,
       "wine",
       "Win32 under Wine",
       {},
       "the bare window after one MD5 digest from CNG"},
  };
  return rows;
}

// One front end as the bench starts it: the program, its bare window, its spin, its
// reference (the command) and, on Windows, the helper that asks GetGuiResources.
struct Program {
  FrontEnd front_end = FrontEnd::kQt;
  const e2e::WinePrefix* wine = nullptr;  // the prefix the Windows programs run in
  std::string program;
  std::string bare;
  std::string spin;
  std::vector<std::string> reference;
  std::string gui_resources;

  std::string name() const { return e2e::FrontEndName(front_end); }
};

// The executables of a front end on the command line: "--qt-" or "--wine-" and the part.
const std::map<std::string, std::string Program::*>& ProgramParts() {
  static const std::map<std::string, std::string Program::*> parts = {
      {"program", &Program::program},
      {"bare", &Program::bare},
      {"spin", &Program::spin},
      {"gui-resources", &Program::gui_resources},
  };
  return parts;
}

struct Options {
  std::vector<Program> programs;  // one per row of FrontEnds(); unmeasured without --X-program
  std::string score_cost, strip = "x86_64-w64-mingw32-strip";
  std::string work_dir = "build/bench";
  std::string suppressions;
  std::string goals = "bench/goals.txt";
  int repetitions = 7;
  int runs = 3;
  int soak_runs = 200;
  bool valgrind = true;

  const Program* Of(FrontEnd front_end) const {
    for (const Program& p : programs) {
      if (p.front_end == front_end && !p.program.empty()) return &p;
    }
    return nullptr;
  }
};

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options o;
  std::map<std::string, std::string*> texts = {
      {"--score-cost", &o.score_cost},     {"--strip", &o.strip}, {"--work-dir", &o.work_dir},
      {"--suppressions", &o.suppressions}, {"--goals", &o.goals},
  };
  std::vector<std::string> references(FrontEnds().size());
  for (std::size_t i = 0; i < FrontEnds().size(); ++i) {
    o.programs.emplace_back().front_end = FrontEnds()[i].front_end;
  }
  for (std::size_t i = 0; i < FrontEnds().size(); ++i) {
    const std::string prefix = std::string("--") + FrontEnds()[i].option + "-";
    for (const auto& [part, member] : ProgramParts())
      texts[prefix + part] = &(o.programs[i].*member);
    texts[prefix + "reference"] = &references[i];
  }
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
  for (std::size_t i = 0; i < FrontEnds().size(); ++i) {
    if (references[i].empty()) continue;
    o.programs[i].reference = {references[i]};
    for (const std::string& a : FrontEnds()[i].reference_arguments) {
      o.programs[i].reference.push_back(a);
    }
  }
  fs::create_directories(o.work_dir);
  o.work_dir = fs::absolute(o.work_dir).string();
  return o;
}

// The text's own colour on the screen is the brightest its anti-aliased glyphs get,
// which may fall a little short of the colour itself.
bool IsLineOf(const e2e::SeenLine& line, std::uint32_t colour) {
  return e2e::IsInkOf(e2e::FromColourRef(line.colour), e2e::FromColourRef(colour), 0.9);
}

// What the panel shows as a run goes on: the green line alone (the panel cleared of
// whatever an earlier run left: this run has begun), then the white score line under
// it, then the red line and the comment.
bool GreenAlone(const std::vector<e2e::SeenLine>& lines) {
  return lines.size() == 1 && IsLineOf(lines[0], calc::kGreen);
}
bool ScoreShown(const std::vector<e2e::SeenLine>& lines) {
  return lines.size() >= 2 && IsLineOf(lines[1], calc::kWhite);
}
bool CommentShown(const std::vector<e2e::SeenLine>& lines) {
  return lines.size() >= 4 && IsLineOf(lines[2], calc::kRed);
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

// When a start counts as shown: the bare window, the program, the reference (a bare
// window, or one with the program's label in it).
using Shows = bool (*)(const Looks&, const Image&);
bool BareShown(const Looks& looks, const Image& client) { return looks.BarePainted(client); }
bool ProgramShown(const Looks& looks, const Image& client) { return looks.ProgramPainted(client); }
bool ReferenceShown(const Looks& looks, const Image& client) {
  return looks.BarePainted(client) || looks.LabelPainted(client);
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

  // Every start of a window goes through here, its output to `log` in the work folder.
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

  // Where the client area stands: from the program's window with its black panel, found
  // on the screen, once every control is painted.
  bool Locate(const Program& p, ChildProcess& child, Clock::duration timeout) {
    std::optional<Point> client;
    PollUntil(timeout, [&] {
      client.reset();
      if (const auto window = e2e::FindMainWindow(x_, p.front_end)) {
        if (const auto place = e2e::FindPaintedPanel(x_, *window)) client = place->client;
      }
      return (client.has_value() &&
              ProgramShown(looks_, x_.Capture(looks_.client.Offset(*client)))) ||
             !child.Running();
    });
    if (!client.has_value()) {
      std::fprintf(stderr, "bench: %s: no window with its panel appeared\n", p.name().c_str());
      return false;
    }
    client_ = *client;
    return true;
  }

  // Where the client area stands, from a first, unmeasured start.
  bool Calibrate(const Program& p) {
    std::optional<ChildProcess> child = Start(p, {p.program}, p.name() + "-calibrate.log");
    if (!child.has_value() || !Locate(p, *child, std::chrono::seconds(120))) return false;
    std::fprintf(stderr, "bench: %s: client area at %d,%d\n", p.name().c_str(), client_.x,
                 client_.y);
    Close(*child);
    return true;
  }

  Image CaptureClient() const { return x_.Capture(looks_.client.Offset(client_)); }
  Image CapturePanel() const { return x_.Capture(looks_.panel.Offset(client_)); }
  Point ButtonPoint() const { return looks_.button.Offset(client_).Centre(); }
  void ClickButton() { x_.Click(ButtonPoint()); }

  // Waits until the panel's lines are as `seen` wants them; `last` keeps what was seen.
  std::optional<Clock::time_point> WaitForLines(Clock::duration timeout,
                                                bool (*seen)(const std::vector<e2e::SeenLine>&),
                                                std::vector<e2e::SeenLine>* last = nullptr) {
    std::vector<e2e::SeenLine> lines;
    const auto at = PollUntil(timeout, [&] {
      lines = e2e::SeeLines(CapturePanel());
      return seen(lines);
    });
    if (last != nullptr) *last = std::move(lines);
    return at;
  }

  // Escape ends the program; the status it ended with, or nothing when it had to be
  // stopped. Nothing of the window stays on the screen for the next start.
  std::optional<int> Close(ChildProcess& child,
                           Clock::duration timeout = std::chrono::seconds(10)) {
    // Keys go where the pointer is when no window manager runs.
    x_.MovePointer(looks_.panel.Offset(client_).Centre());
    x_.PressKey(XK_Escape);
    const std::optional<int> status = child.WaitForExit(timeout);
    if (!status.has_value()) child.Stop();
    PollUntil(std::chrono::seconds(10), [&] {
      const Image client = CaptureClient();
      return !looks_.ProgramPainted(client) && !looks_.BarePainted(client);
    });
    return status;
  }

  double HelpersCpuMs() const {
    if (!helpers_) return 0.0;
    double total = 0;
    for (pid_t pid : helpers_()) total += static_cast<double>(ProcessCpuNs(pid).value_or(0));
    return total / 1e6;
  }

  // Starts `command` and waits until the screen shows it as `shows` says: the child and
  // its start-up time.
  std::optional<std::pair<ChildProcess, double>> StartShown(const Program& p,
                                                            const std::vector<std::string>& command,
                                                            const std::string& log, Shows shows) {
    const auto started = Clock::now();
    std::optional<ChildProcess> child = Start(p, command, p.name() + "-" + log + ".log");
    if (!child.has_value()) return std::nullopt;
    const auto painted =
        PollUntil(std::chrono::seconds(60), [&] { return shows(looks_, CaptureClient()); });
    if (!painted.has_value()) {
      std::fprintf(stderr, "bench: %s: the %s window did not appear\n", p.name().c_str(),
                   log.c_str());
      child->Stop();
      return std::nullopt;
    }
    return std::make_pair(std::move(*child), Ms(*painted - started));
  }

  // One start of the bare window (or of the reference): its start-up time and its peak
  // memory after as long on the screen as the program.
  std::optional<WindowStart> MeasureBare(const Program& p, const std::vector<std::string>& command,
                                         const std::string& log, Shows shows) {
    auto shown = StartShown(p, command, log, shows);
    if (!shown.has_value()) return std::nullopt;
    ChildProcess& child = shown->first;
    std::this_thread::sleep_for(kOnScreen);
    const WindowStart start{shown->second, PeakResidentKb(child.pid()).value_or(0)};
    KeepMappings(p, child.pid(), log);
    Close(child);
    return start;
  }

  // One start of the program with `runs` runs, into `start`.
  bool MeasureProgram(const Program& p, int runs, StartRecord& start, FrontEndResults& f) {
    auto shown = StartShown(p, {p.program}, "program", ProgramShown);
    if (!shown.has_value()) return false;
    ChildProcess& child = shown->first;
    start.program.startup_ms = shown->second;
    const auto on_screen = Clock::now();
    bool ok = true;
    for (int r = 0; r < runs && ok; ++r) {
      const std::optional<RunRecord> run = MeasureRun(p, child.pid(), f);
      if (run.has_value()) start.runs.push_back(*run);
      ok = run.has_value();
    }
    // At least as long on the screen as the bare window was.
    const auto left = kOnScreen - (Clock::now() - on_screen);
    if (left > Clock::duration::zero()) std::this_thread::sleep_for(left);
    start.program.peak_kb = PeakResidentKb(child.pid()).value_or(0);
    KeepMappings(p, child.pid(), "program");
    if (Close(child) != 0) {
      f.notes.push_back(p.name() + ": the program did not end with status 0 after Escape");
      ok = false;
    }
    return ok;
  }

  // A click on the button and the run it plays, watched on the screen.
  std::optional<RunRecord> MeasureRun(const Program& p, pid_t pid, FrontEndResults& f) {
    // The pointer rests on the button first, so that the click is press and release only.
    x_.MovePointer(ButtonPoint());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto cpu_before = ProcessCpuNs(pid);
    const double helpers_before = HelpersCpuMs();
    const auto before = Clock::now();
    ClickButton();
    const auto clicked = Clock::now();
    std::vector<e2e::SeenLine> last;
    const auto green = WaitForLines(std::chrono::seconds(10), GreenAlone);
    const auto white = WaitForLines(std::chrono::seconds(10), ScoreShown);
    const auto comment = WaitForLines(std::chrono::seconds(10), CommentShown, &last);
    const auto cpu_after = ProcessCpuNs(pid);
    const double helpers_after = HelpersCpuMs();
    if (!green || !white || !comment || !cpu_before || !cpu_after) {
      f.notes.push_back(p.name() + ": a run did not show its lines:\n" +
                        e2e::DescribeSeenLines(last));
      ++f.failures;
      return std::nullopt;
    }
    // The same program idling for the same time.
    const auto idle_before = ProcessCpuNs(pid);
    const double idle_helpers_before = HelpersCpuMs();
    std::this_thread::sleep_for(*comment - before);
    const auto idle_after = ProcessCpuNs(pid);
    const double idle_helpers_after = HelpersCpuMs();
    if (!idle_before || !idle_after) return std::nullopt;
    RunRecord run;
    run.cpu_ms = static_cast<double>(*cpu_after - *cpu_before) / 1e6 -
                 static_cast<double>(*idle_after - *idle_before) / 1e6;
    run.helpers_cpu_ms =
        (helpers_after - helpers_before) - (idle_helpers_after - idle_helpers_before);
    run.pause_ms = Ms(*white - *green);
    run.click_ms = Ms(*green - clicked);
    return run;
  }

  // A long day of use in one start: `runs` runs back to back, each click just after the
  // comment of the run before shows, every tenth with a second click during its first
  // pause (a nested run). Resident memory and GUI objects are read after the warm-up
  // and at the end.
  bool Soak(const Program& p, int runs, FrontEndResults& f) {
    SoakRecord& s = f.soak;
    auto shown = StartShown(p, {p.program}, "soak", ProgramShown);
    if (!shown.has_value()) {
      f.notes.push_back(p.name() + ": soak: the program's window did not appear");
      return false;
    }
    ChildProcess& child = shown->first;
    const pid_t pid = child.pid();
    s.start_kb = ResidentKb(pid);
    const e2e::ExpectedRun plain = e2e::ExpectRun("");
    const e2e::ExpectedRun nested = e2e::ExpectRun("", /*nested=*/true);
    x_.MovePointer(ButtonPoint());
    bool ok = true;
    for (int run = 1; run <= runs && ok; ++run) {
      const bool nest = run % 10 == 0;
      ClickButton();
      ok = WaitForLines(std::chrono::seconds(10), GreenAlone).has_value();
      if (ok && nest) ClickButton();
      e2e::PanelReading reading;
      ok = ok && PollUntil(std::chrono::seconds(20), [&] {
                   reading = e2e::ReadLines(CapturePanel(), nest ? nested.lines : plain.lines);
                   return reading.matches;
                 }).has_value();
      if (!ok) {
        f.notes.push_back(p.name() + ": soak run " + std::to_string(run) +
                          " did not show its lines:\n" + reading.Describe());
        break;
      }
      s.runs = run;
      if (run == kSoakWarmUp) {
        s.warm_kb = ResidentKb(pid);
        s.gui_warm = GuiResources(p);
      }
    }
    s.end_kb = ResidentKb(pid);
    s.gui_end = GuiResources(p);
    Close(child);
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

  // The process's mappings when its peak memory is read, for breaking the figure down
  // (bench/mappings.py); each start replaces the one before.
  void KeepMappings(const Program& p, pid_t pid, const std::string& log) const {
    // Read, not copied: a file of /proc says it is empty.
    std::ofstream(work_dir_ + "/" + p.name() + "-" + log + ".smaps")
        << ReadFile("/proc/" + std::to_string(pid) + "/smaps");
  }

  // Runs of the soak after which its memory counts as warmed up.
  static constexpr int kSoakWarmUp = 10;
  static constexpr Clock::duration kOnScreen = std::chrono::milliseconds(4000);

 private:
  e2e::XDisplay& x_;
  std::string display_name_;
  std::string work_dir_;
  Looks looks_;
  Point client_;
  std::function<std::vector<pid_t>()> helpers_;
};

// One repetition: the bare window, the program with its runs, the reference, the spin.
std::optional<StartRecord> MeasureStart(Bench& bench, const Program& p, int runs,
                                        FrontEndResults& f) {
  StartRecord start;
  const std::optional<WindowStart> bare = bench.MeasureBare(p, {p.bare}, "bare", BareShown);
  if (!bare.has_value() || !bench.MeasureProgram(p, runs, start, f)) return std::nullopt;
  start.bare = *bare;
  if (!p.reference.empty()) {
    start.reference = bench.MeasureBare(p, p.reference, "reference", ReferenceShown);
  }
  // The spin reference: one second of spinning less the start of the same program.
  const auto full = ChildCpuMs(bench.Launch(p, {p.spin, "1"}));
  const auto empty = ChildCpuMs(bench.Launch(p, {p.spin, "0"}));
  if (full && empty) start.spin_ms = *full - *empty;
  return start;
}

void MeasureFrontEnd(Bench& bench, const Program& p, const Options& o, FrontEndResults& f) {
  if (!bench.Calibrate(p)) {
    ++f.failures;
    return;
  }
  for (int i = 0; i < o.repetitions; ++i) {
    const std::optional<StartRecord> start = MeasureStart(bench, p, o.runs, f);
    if (!start.has_value()) {
      ++f.failures;
      continue;
    }
    f.starts.push_back(*start);
    std::fprintf(stderr, "bench: %s %d/%d: start-up %.0f/%.0f ms, memory %.0f/%.0f kB\n",
                 p.name().c_str(), i + 1, o.repetitions, start->program.startup_ms,
                 start->bare.startup_ms, start->program.peak_kb, start->bare.peak_kb);
  }
  if (o.soak_runs > 0) {
    if (!bench.Soak(p, o.soak_runs, f)) ++f.failures;
    const SoakRecord& s = f.soak;
    std::fprintf(stderr, "bench: %s soak: %d runs, resident %.0f -> %.0f -> %.0f kB %s\n",
                 p.name().c_str(), s.runs, s.start_kb.value_or(0), s.warm_kb.value_or(0),
                 s.end_kb.value_or(0), s.gui_end.c_str());
  }
}

// The Windows programs in the harness's prefix, with one wineserver for all the starts,
// as on a running Windows.
void MeasureWine(Bench& bench, Program p, const Options& o, FrontEndResults& f) {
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
    ++f.failures;
    return;
  }
  const pid_t server_pid = wineserver->pid();
  bench.SetHelpers([path = prefix->path(), server_pid] { return WineHelpers(path, server_pid); });
  p.wine = prefix.get();
  MeasureFrontEnd(bench, p, o, f);
  bench.SetHelpers(nullptr);
  prefix->StopServer(o.work_dir + "/wineserver-stop.log");
  wineserver->WaitForExit(std::chrono::seconds(10));
}

// One start of the Qt program under memcheck, one run and Escape: started, found and
// clicked as every other start, with the slower program's deadlines.
Leaks RunValgrind(Bench& bench, const Program& p, const Options& o) {
  Leaks v;
  v.wanted = true;
  // One log per process: D-Bus's autolaunch forks the program once, and that child's
  // view of the heap is not the program's.
  for (const auto& entry : fs::directory_iterator(o.work_dir)) {
    if (entry.path().filename().string().rfind("valgrind.", 0) == 0) fs::remove(entry.path());
  }
  std::vector<std::string> command = {"valgrind",
                                      "--tool=memcheck",
                                      "--leak-check=full",
                                      "--show-leak-kinds=definite,indirect,possible",
                                      "--errors-for-leak-kinds=definite,indirect",
                                      "--num-callers=30",
                                      "--child-silent-after-fork=yes",
                                      "--log-file=" + o.work_dir + "/valgrind.%p.log"};
  if (!o.suppressions.empty()) command.push_back("--suppressions=" + o.suppressions);
  command.push_back(p.program);
  std::optional<ChildProcess> child = bench.Start(p, command, "valgrind-program.log");
  if (!child.has_value()) return v;
  v.log = o.work_dir + "/valgrind." + std::to_string(child->pid()) + ".log";
  if (!bench.Locate(p, *child, std::chrono::seconds(180))) return v;
  bench.ClickButton();
  bench.WaitForLines(std::chrono::seconds(60), CommentShown);
  if (!bench.Close(*child, std::chrono::seconds(120)).has_value()) return v;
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

std::optional<double> StrippedSize(const Options& o, const std::string& exe,
                                   const std::string& out) {
  LaunchOptions options;
  options.argv = {o.strip, "-o", out, exe};
  std::string error;
  if (e2e::RunToCompletion(options, std::chrono::minutes(1), &error).value_or(1) != 0) {
    return std::nullopt;
  }
  std::error_code ec;
  const auto size = fs::file_size(out, ec);
  if (ec) return std::nullopt;
  return static_cast<double>(size);
}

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

int Main(int argc, char** argv) {
  const std::optional<Options> options = ParseOptions(argc, argv);
  if (!options.has_value()) return 2;
  const Options& o = *options;

  std::vector<FrontEnd> front_ends;
  for (const FrontEndRow& row : FrontEnds()) front_ends.push_back(row.front_end);
  std::string error;
  const std::optional<Goals> goals = Goals::Load(o.goals, front_ends, &error);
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
  r.repetitions = o.repetitions;
  r.runs_per_start = o.runs;
  r.soak_runs = o.soak_runs;
  r.soak_warm_up = Bench::kSoakWarmUp;
  Bench bench(*x, server->display_name(), o.work_dir);
  int failures = 0;
  for (const FrontEndRow& row : FrontEnds()) {
    FrontEndResults f;
    f.front_end = row.front_end;
    f.column = row.column;
    if (const Program* p = o.Of(row.front_end)) {
      f.reference = row.reference;
      if (row.front_end == FrontEnd::kWine) {
        MeasureWine(bench, *p, o, f);
      } else {
        MeasureFrontEnd(bench, *p, o, f);
      }
    }
    failures += f.failures;
    r.front_ends.push_back(std::move(f));
  }
  if (const Program* qt = o.Of(FrontEnd::kQt); qt != nullptr && o.valgrind) {
    r.leaks = RunValgrind(bench, *qt, o);
  }
  if (const Program* wine = o.Of(FrontEnd::kWine)) {
    r.exe_size = StrippedSize(o, wine->program, o.work_dir + "/yaoheng.stripped.exe");
    r.bare_size = StrippedSize(o, wine->bare, o.work_dir + "/bare.stripped.exe");
  }
  if (!o.score_cost.empty()) r.score = RunScoreCost(o);

  std::fputs(Table(r, *goals).c_str(), stdout);
  return failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace yaoheng::bench

int main(int argc, char** argv) { return yaoheng::bench::Main(argc, argv); }
