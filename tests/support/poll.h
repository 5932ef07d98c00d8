// Waiting for a condition that something else brings about (a window, a line on the
// screen, a process's end): the one polling loop of the end-to-end tests and the bench.
#pragma once

#include <chrono>
#include <optional>
#include <thread>

namespace yaoheng::testing {

// Polls `condition` every `interval` until it holds or `timeout` has passed. Gives the
// time of the look at which it first held, nullopt when it never did.
template <typename Condition>
std::optional<std::chrono::steady_clock::time_point> PollUntil(
    std::chrono::steady_clock::duration timeout, std::chrono::steady_clock::duration interval,
    Condition condition) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + timeout;
  while (true) {
    if (condition()) return Clock::now();
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(interval);
  }
}

}  // namespace yaoheng::testing
