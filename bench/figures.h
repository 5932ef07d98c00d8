// The table of `make bench`: its rows (each figure once: its name, the key of its goals,
// how it is read from the records), the goals of bench/goals.txt and the verdicts.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "records.h"

namespace yaoheng::bench {

double Median(std::vector<double> values);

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
  std::string Text() const;
};

// A goal as the goals file writes it: "<= 3 ms", "> 1000, <= 1040 ms", or a word.
Goal ParseGoal(const std::string& text);

// The goals of the figures, by figure key and front end, from the goals file: one goal a
// line, "key | qt, wine or both | goal | why it is missed", '#' starting a comment. The
// front ends are named in lower case; "both" is every one of `front_ends`. The page's
// lines ("web") are web_bench.js's.
class Goals {
 public:
  static std::optional<Goals> Load(const std::string& path,
                                   const std::vector<e2e::FrontEnd>& front_ends,
                                   std::string* error);
  // A figure without a goal in the file shows "-" and is not judged.
  Goal For(const std::string& key, e2e::FrontEnd front_end) const;

 private:
  std::map<std::pair<std::string, e2e::FrontEnd>, Goal> goals_;
};

// The table in Markdown, one row per figure and one column per front end, and the notes
// under it.
std::string Table(const Results& results, const Goals& goals);

}  // namespace yaoheng::bench
