#pragma once
// Runs the built engine the way a player's machine would: the binary copied into a fresh
// directory beside a fixture's common/ and games/, with the headless drivers.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qm::test {

// The outcome of one run. It owns the directory the engine ran in: the directory is kept
// for inspecting files while the EngineRun lives and removed when it is destroyed or
// replaced, so tests and fixtures clean up nothing themselves.
struct EngineRun {
    int status = -1; // exit status; -1 when it did not exit normally or was killed
                     // for running too long
    std::string out; // standard output
    std::string err; // standard error
    std::string dir; // the directory the engine ran in

    EngineRun() = default;
    EngineRun(EngineRun&& other) noexcept;
    EngineRun& operator=(EngineRun&& other) noexcept;
    EngineRun(const EngineRun&) = delete;
    EngineRun& operator=(const EngineRun&) = delete;
    ~EngineRun();
};

// fixture names a folder under tests/fixtures, or is an absolute path (QM_CONTENT_DIR: the
// bundled content the build copies beside the engine); extraFiles are written into the run
// directory first (name, contents) so options can refer to them.
EngineRun runEngineBinary(const std::string& fixture, const std::vector<std::string>& args,
                          const std::vector<std::pair<std::string, std::string>>& extraFiles = {});
// As above, with prepare called on the run directory once its files are laid, just before
// the engine starts (to take away a folder's write permission, say), and with environment
// entries ("NAME=VALUE") that replace the inherited ones and the headless drivers' of the
// same name (another audio driver, say).
EngineRun runEngineBinary(const std::string& fixture, const std::vector<std::string>& args,
                          const std::vector<std::pair<std::string, std::string>>& extraFiles,
                          const std::function<void(const std::string& dir)>& prepare,
                          const std::vector<std::string>& environment = {});

} // namespace qm::test
