// What a pause that spins would cost: one second of polling the clock without sleeping.
#include <chrono>

int main() {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  volatile unsigned long polls = 0;
  while (std::chrono::steady_clock::now() < end) polls = polls + 1;
  return 0;
}
