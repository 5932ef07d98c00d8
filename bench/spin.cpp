// What a pause that spins would cost: polling the clock without sleeping for the given
// number of seconds (1 by default). With 0 it measures only the start of the process.
#include <chrono>
#include <cstdlib>

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  volatile unsigned long polls = 0;
  while (std::chrono::steady_clock::now() < end) polls = polls + 1;
  return 0;
}
