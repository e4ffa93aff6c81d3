#pragma once
// The program: start-up, the frame loop and shutdown.

namespace qm {

// Runs the engine with the process's command line; returns the exit status.
int runEngine(int argc, char** argv);

} // namespace qm
