#include "figures.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

namespace yaoheng::bench {
namespace {

using e2e::FrontEnd;

std::string Fmt(const char* format, double a, double b = 0, double c = 0) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, format, a, b, c);
  return buffer;
}

std::string Trim(std::string text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// How the goals file names a front end: "qt", "wine".
std::string FileName(FrontEnd front_end) {
  std::string name = e2e::FrontEndName(front_end);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// One cell of the table: what it shows and, where the goal judges it, the value judged.
struct Cell {
  std::string text;
  std::optional<double> value;
};
// How a figure is read from one front end's records.
using Reader = std::function<Cell(const FrontEndResults&)>;

struct Figure {
  std::string key;  // its goals in the goals file
  std::string name;
  Reader read;
  std::optional<FrontEnd> only =
      std::nullopt;  // taken for this front end alone; else for every one
};

// A figure of one start, where that start has it.
using StartFigure = std::function<std::optional<double>(const StartRecord&)>;
// The values of a series over every start (or run) of a front end.
using Series = std::function<std::vector<double>(const FrontEndResults&)>;

Series PerStart(StartFigure of) {
  return [of](const FrontEndResults& f) {
    std::vector<double> values;
    for (const StartRecord& start : f.starts) {
      if (const std::optional<double> v = of(start)) values.push_back(*v);
    }
    return values;
  };
}
Series PerRun(std::function<double(const RunRecord&)> of) {
  return [of](const FrontEndResults& f) {
    std::vector<double> values;
    for (const StartRecord& start : f.starts) {
      for (const RunRecord& run : start.runs) values.push_back(of(run));
    }
    return values;
  };
}
// a over b within each start that has both.
StartFigure Over(StartFigure a, StartFigure b) {
  return [a, b](const StartRecord& s) -> std::optional<double> {
    const std::optional<double> x = a(s), y = b(s);
    if (!x || !y || *y <= 0) return std::nullopt;
    return *x / *y;
  };
}

// A figure taken once, outside the front end's records.
Reader Fixed(std::string text, std::optional<double> value = std::nullopt) {
  return [cell = Cell{std::move(text), value}](const FrontEndResults&) { return cell; };
}
// The median of one series: "2.0 ms".
Reader MedianOf(Series series, const char* format) {
  return [series, format](const FrontEndResults& f) {
    const std::vector<double> v = series(f);
    if (v.empty()) return Cell{"n/a", std::nullopt};
    return Cell{Fmt(format, Median(v)), Median(v)};
  };
}
// The median of a over b, start by start, and the medians of the two: "1.55 = 36 / 22 ms".
Reader RatioOf(StartFigure a, StartFigure b, const char* format) {
  const Series ratio = PerStart(Over(a, b)), over = PerStart(a), under = PerStart(b);
  return [=](const FrontEndResults& f) {
    const std::vector<double> r = ratio(f);
    if (r.empty()) return Cell{"n/a", std::nullopt};
    return Cell{Fmt(format, Median(r), Median(over(f)), Median(under(f))), Median(r)};
  };
}

const StartFigure kStartup = [](const StartRecord& s) -> std::optional<double> {
  return s.program.startup_ms;
};
const StartFigure kMemory = [](const StartRecord& s) -> std::optional<double> {
  return s.program.peak_kb;
};
const StartFigure kBareStartup = [](const StartRecord& s) -> std::optional<double> {
  return s.bare.startup_ms;
};
const StartFigure kBareMemory = [](const StartRecord& s) -> std::optional<double> {
  return s.bare.peak_kb;
};
const StartFigure kReferenceStartup = [](const StartRecord& s) -> std::optional<double> {
  if (!s.reference) return std::nullopt;
  return s.reference->startup_ms;
};
const StartFigure kReferenceMemory = [](const StartRecord& s) -> std::optional<double> {
  if (!s.reference) return std::nullopt;
  return s.reference->peak_kb;
};

// The table's rows: each figure once, with the key of its goals and how it is read.
std::vector<Figure> Figures(const Results& r) {
  const char* kStartupFormat = "%.2f = %.0f / %.0f ms";
  const char* kMemoryFormat = "%.2f = %.0f / %.0f kB";
  std::string references;
  for (const FrontEndResults& f : r.front_ends) {
    references += (references.empty() ? "" : "; ") + std::string(e2e::FrontEndName(f.front_end)) +
                  ": " + f.reference;
  }
  std::vector<Figure> figures = {
      // User+system CPU of the program (all its threads) from just before the click until
      // the comment line shows, minus the same program's CPU over an idle stretch of the
      // same length right after.
      {"cpu", "CPU per run (program)",
       MedianOf(PerRun([](const RunRecord& run) { return run.cpu_ms; }), "%.1f ms")},
      {"cpu_helpers", "CPU per run, Wine's server and desktop",
       MedianOf(PerRun([](const RunRecord& run) { return run.helpers_cpu_ms; }), "%.1f ms"),
       FrontEnd::kWine},
      // The two above added run by run: what a run costs the machine under Wine.
      {"cpu_with_helpers", "CPU per run, program with Wine's server and desktop",
       MedianOf(PerRun([](const RunRecord& run) { return run.cpu_ms + run.helpers_cpu_ms; }),
                "%.1f ms"),
       FrontEnd::kWine},
      // The CPU of bench_spin spinning one second, less its start-up.
      {"spin", "spin reference: 1 s of spinning",
       MedianOf(PerStart([](const StartRecord& s) { return s.spin_ms; }), "%.0f ms")},
      // Green first line on the screen to score line on the screen.
      {"pause", "pause length (green line to score line)",
       MedianOf(PerRun([](const RunRecord& run) { return run.pause_ms; }), "%.1f ms")},
      // Button release sent (and taken by the X server) to the green first line on the
      // screen.
      {"click", "click to first line",
       MedianOf(PerRun([](const RunRecord& run) { return run.click_ms; }), "%.1f ms")},
      // Process start to the window shown with its controls painted, over the same for
      // the bare window of the same toolkit.
      {"startup_over_bare", "start-up / bare window",
       RatioOf(kStartup, kBareStartup, kStartupFormat)},
      // VmHWM of the program after its runs, over the bare window's after the same time
      // on the screen.
      {"memory_over_bare", "peak resident memory / bare window",
       RatioOf(kMemory, kBareMemory, kMemoryFormat)},
      // What one thing the program needs costs a bare window (it explains the misses
      // against the bare window).
      {"reference_startup", "reference: start-up / bare window (" + references + ")",
       RatioOf(kReferenceStartup, kBareStartup, kStartupFormat)},
      {"reference_memory", "reference: peak resident memory / bare window (same references)",
       RatioOf(kReferenceMemory, kBareMemory, kMemoryFormat)},
      // The program against its reference, started right after it in the same repetition.
      {"startup_over_reference", "start-up / reference (same references)",
       RatioOf(kStartup, kReferenceStartup, kStartupFormat)},
      {"memory_over_reference", "peak resident memory / reference (same references)",
       RatioOf(kMemory, kReferenceMemory, kMemoryFormat)},
  };
  if (r.soak_runs > 0) {
    // One start, runs back to back (every tenth nested): VmRSS after the warm-up runs and
    // after the last, growth in per cent of the first.
    const std::string soak = "soak, " + std::to_string(r.soak_runs) +
                             " runs (every tenth nested): resident memory after " +
                             std::to_string(r.soak_warm_up) + " and after all runs";
    figures.push_back(
        {"soak_growth", soak, [](const FrontEndResults& f) {
           const SoakRecord& s = f.soak;
           if (!s.warm_kb || !s.end_kb || *s.warm_kb <= 0) {
             return Cell{"n/a", std::nullopt};
           }
           const double growth = 100.0 * (*s.end_kb / *s.warm_kb - 1.0);
           return Cell{
               Fmt("%+.2f %%: %.0f -> %.0f kB", growth, *s.warm_kb, *s.end_kb) +
                   Fmt(" (%.0f kB at the start; %.0f runs)", s.start_kb.value_or(0), s.runs),
               growth};
         }});
    // GetGuiResources of the program at the same two points, asked by bench_gui_resources.
    figures.push_back({"soak_gui_objects",
                       "soak: GDI and USER objects at the same two points (GetGuiResources)",
                       [](const FrontEndResults& f) {
                         const SoakRecord& s = f.soak;
                         if (s.gui_end.rfind("gdi ", 0) == 0) {
                           return Cell{s.gui_warm + " -> " + s.gui_end, std::nullopt};
                         }
                         return Cell{"Wine does not answer GetGuiResources (" +
                                         (s.gui_end.empty() ? "not asked" : s.gui_end) + ")",
                                     std::nullopt};
                       },
                       FrontEnd::kWine});
  }
  // yaoheng.exe stripped, and over the bare Win32 window stripped.
  if (r.exe_size && r.bare_size) {
    const double ratio = *r.exe_size / *r.bare_size;
    figures.push_back({"exe_size", "yaoheng.exe stripped",
                       Fixed(Fmt("%.0f bytes", *r.exe_size), *r.exe_size), FrontEnd::kWine});
    figures.push_back(
        {"exe_size_over_bare", "yaoheng.exe stripped / bare Win32 window stripped",
         Fixed(Fmt("%.1f = %.0f / %.0f bytes", ratio, *r.exe_size, *r.bare_size), ratio),
         FrontEnd::kWine});
  }
  // bench_score_cost's medians.
  for (const ScoreCost& c : r.score) {
    figures.push_back(
        {"score_cost", "score cost, " + c.bytes + "-byte name: ComputeNameScore / MD5 alone",
         Fixed(Fmt("%.2f = %.0f / %.0f ns", c.ratio, c.score_ns, c.md5_ns)), FrontEnd::kQt});
  }
  const Leaks& leaks = r.leaks;
  if (leaks.ran) {
    figures.push_back({"leaks", "valgrind memcheck, one run: definitely / indirectly lost",
                       Fixed(leaks.definitely + " / " + leaks.indirectly + " (possibly lost " +
                             leaks.possibly + "; " + leaks.errors + " errors)"),
                       FrontEnd::kQt});
  } else if (leaks.wanted) {
    figures.push_back({"leaks", "valgrind memcheck",
                       Fixed("did not complete (see " + leaks.log + ")"), FrontEnd::kQt});
  }
  return figures;
}

// A figure's cell for one front end, with the verdict where its goal judges it; a missed
// goal says why, where the goals file knows.
std::string Show(const Figure& figure, const Goal& goal, const FrontEndResults& f) {
  if (figure.only.has_value() && *figure.only != f.front_end) return "-";
  const Cell cell = figure.read(f);
  if (!goal.Judged() || !cell.value.has_value()) return cell.text;
  if (goal.Met(*cell.value)) return cell.text + " (met)";
  return cell.text + (goal.why.empty() ? " (MISSED)" : " (MISSED: " + goal.why + ")");
}

// The goal column: one goal where every front end shares it, else each one's.
std::string GoalText(const Figure& figure, const Results& r, const Goals& goals) {
  if (figure.only.has_value()) return goals.For(figure.key, *figure.only).Text();
  std::string each;
  bool shared = true;
  for (const FrontEndResults& f : r.front_ends) {
    const std::string text = goals.For(figure.key, f.front_end).Text();
    shared = shared && text == goals.For(figure.key, r.front_ends.front().front_end).Text();
    each += (each.empty() ? "" : "; ") + std::string(e2e::FrontEndName(f.front_end)) + " " + text;
  }
  if (shared && !r.front_ends.empty())
    return goals.For(figure.key, r.front_ends.front().front_end).Text();
  return each;
}

}  // namespace

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

std::string Goal::Text() const {
  if (!Judged()) return word;
  std::string text;
  if (above) text = Fmt("> %g", *above);
  if (at_most) text += (text.empty() ? "" : ", ") + Fmt("<= %g", *at_most);
  return text + unit;
}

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

std::optional<Goals> Goals::Load(const std::string& path, const std::vector<FrontEnd>& front_ends,
                                 std::string* error) {
  Goals goals;
  std::ifstream in(path);
  if (!in) {
    *error = "cannot read the goals file " + path;
    return std::nullopt;
  }
  std::string names;
  for (std::size_t i = 0; i < front_ends.size(); ++i) {
    names += (i == 0 ? "" : ", ") + FileName(front_ends[i]);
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
    std::vector<FrontEnd> those;
    for (FrontEnd f : front_ends) {
      if (fields.size() >= 2 && (fields[1] == "both" || fields[1] == FileName(f))) {
        those.push_back(f);
      }
    }
    if (fields.size() < 3 || those.empty()) {
      *error = path + ":" + std::to_string(number) + ": not \"key | " + names + " or both | goal\"";
      return std::nullopt;
    }
    Goal goal = ParseGoal(fields[2]);
    if (fields.size() > 3) goal.why = fields[3];
    for (FrontEnd f : those) goals.goals_[{fields[0], f}] = goal;
  }
  return goals;
}

Goal Goals::For(const std::string& key, FrontEnd front_end) const {
  const auto found = goals_.find({key, front_end});
  return found == goals_.end() ? Goal{std::nullopt, std::nullopt, "", "-", ""} : found->second;
}

std::string Table(const Results& r, const Goals& goals) {
  std::string table = "\n| figure | goal |", rule = "|---|---|";
  for (const FrontEndResults& f : r.front_ends) {
    table.append(" ").append(f.column).append(" |");
    rule += "---|";
  }
  table.append("\n").append(rule).append("\n");
  for (const Figure& figure : Figures(r)) {
    table.append("| ").append(figure.name).append(" | ");
    table.append(GoalText(figure, r, goals)).append(" |");
    for (const FrontEndResults& f : r.front_ends) {
      table.append(" ").append(Show(figure, goals.For(figure.key, f.front_end), f)).append(" |");
    }
    table += "\n";
  }
  std::string runs;
  for (const FrontEndResults& f : r.front_ends) {
    std::size_t count = 0;
    for (const StartRecord& start : f.starts) count += start.runs.size();
    if (!runs.empty()) runs += ", ";
    runs.append(e2e::FrontEndName(f.front_end)).append(" ").append(std::to_string(count));
  }
  table.append("\nMedians over ").append(std::to_string(r.repetitions));
  table.append(" starts of each program and its bare window, ");
  table.append(std::to_string(r.runs_per_start)).append(" runs per start (runs: ");
  table.append(runs).append(").\n");
  for (const FrontEndResults& f : r.front_ends) {
    for (const std::string& note : f.notes) table.append("note: ").append(note).append("\n");
  }
  return table;
}

}  // namespace yaoheng::bench
