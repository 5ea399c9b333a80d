// VELMOR_JOBS read and handed to the workers.
#include "run/jobs_setting.h"

#include <cstdlib>
#include <string>

#include "fatal.h"
#include "run/command_line.h"
#include "threads/worker_threads.h"

namespace analyser {

void apply_jobs_setting() {
  const char* text = std::getenv("VELMOR_JOBS");
  // An empty value counts as unset, and the limit already in force stays untouched.
  if (text == nullptr || *text == '\0') return;
  int processors = 0;
  // The stop ends the run here, so the starting 0 is not passed on as a limit.
  if (!parse_worker_count(text, processors))
    report_and_exit(
        (std::string(USAGE_MESSAGE) + "  VELMOR_JOBS=" + text + ": " + JOBS_RULE + "\n").c_str());
  set_worker_limit(processors);
}

}  // namespace analyser
