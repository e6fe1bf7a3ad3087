// The program's entry: crash reporting plugs into the host, then start-up runs.
#include "crash/crash_hooks.hpp"
#include "lib/startup.hpp"

int main() {
  veskor::set_crash_hooks(veskor::crash_reporting_hooks());
  return veskor::run();
}
