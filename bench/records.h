// What one `make bench` measured, as the driver records it and the table reads it: for
// each front end one record per start (a repetition: the bare window, the program with
// its runs, the reference, the spin), so that every ratio pairs figures of one start.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "harness/program_session.h"

namespace yaoheng::bench {

// One run, from the click until the comment line shows.
struct RunRecord {
  double cpu_ms = 0;          // the program's, less the same stretch of idling right after
  double helpers_cpu_ms = 0;  // Wine's server and desktop, the same way (0 without Wine)
  double pause_ms = 0;        // green line on the screen to score line on the screen
  double click_ms = 0;        // button release taken by the X server to the green line
};

// One start of a window: process start until it shows painted, and its peak memory.
struct WindowStart {
  double startup_ms = 0;
  double peak_kb = 0;
};

// One repetition, its starts one right after the other.
struct StartRecord {
  WindowStart bare;
  WindowStart program;
  std::vector<RunRecord> runs;           // the program's, in this start
  std::optional<WindowStart> reference;  // where the front end has one
  std::optional<double> spin_ms;         // one second of spinning, less the spin's start
};

// The soak: runs played in one start, resident memory (kB) at its start, after its
// warm-up and at its end, and what GetGuiResources told at the last two (Windows).
struct SoakRecord {
  int runs = 0;
  std::optional<double> start_kb, warm_kb, end_kb;
  std::string gui_warm, gui_end;
};

struct FrontEndResults {
  e2e::FrontEnd front_end = e2e::FrontEnd::kQt;
  std::string column;           // the table's heading for it
  std::string reference = "-";  // what its reference adds to a bare window
  std::vector<StartRecord> starts;
  SoakRecord soak;
  int failures = 0;
  std::vector<std::string> notes;
};

// valgrind's memcheck of one start of the Qt program.
struct Leaks {
  bool wanted = false;
  bool ran = false;
  std::string definitely, indirectly, possibly, errors, log;
};

// One line of bench_score_cost: a name's length and the medians of its two benchmarks.
struct ScoreCost {
  std::string bytes;
  double score_ns = 0, md5_ns = 0, ratio = 0;
};

struct Results {
  std::vector<FrontEndResults> front_ends;  // in the table's order, measured or not
  int repetitions = 0;
  int runs_per_start = 0;
  int soak_runs = 0;
  int soak_warm_up = 0;
  Leaks leaks;
  std::optional<double> exe_size, bare_size;  // yaoheng.exe and the bare Win32 window, stripped
  std::vector<ScoreCost> score;
};

}  // namespace yaoheng::bench
