// VELMOR_JOBS: how many processors a run's workers use, where the run may
// use more than it should (a shared machine) or fewer are to be measured.
#pragma once

namespace analyser {

inline constexpr const char* JOBS_RULE =
    "VELMOR_JOBS is a number of processors from 1 to 1024, such as 8";

// Sets the workers' limit from VELMOR_JOBS when it is set and not empty;
// else they use every processor the run may. A value that
// parse_worker_count refuses is a usage error naming JOBS_RULE (the fatal
// stop).
void apply_jobs_setting();

}  // namespace analyser
