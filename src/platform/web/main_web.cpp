// The web program's entry point: builds the page's ports and runs the program on them.
// main runs once; the program's own loop takes the page's events and waits inside
// yh_wait, so main never returns while the page is open.
#include "app/program.h"
#include "front_end_web.h"

int main() {
  yaoheng::platform::web::WindowSystemWeb windows;
  yaoheng::platform::web::EventQueueWeb queue(windows);
  yaoheng::platform::web::TickCounterWeb ticks;
  yaoheng::platform::web::ProcessWeb process;
  yaoheng::platform::Platform platform{windows, queue, ticks, process};
  return yaoheng::app::RunProgram(platform);
}
