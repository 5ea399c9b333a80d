// The analyser's driver: banner, sources, the analysis or the reload, and
// the hand-over to the viewer.
#pragma once

namespace analyser {

// The whole run of velmor; returns the exit status.
int run_velmor(int argc, char** argv);

}  // namespace analyser
