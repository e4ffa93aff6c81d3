#include "e2e/engine_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

namespace qm::test {
namespace {

namespace fs = std::filesystem;

// Far above what any fixture needs, even under the sanitizers.
constexpr int kRunTimeoutSeconds = 120;

std::string readAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Starts ./quillmere in dir with args, the headless drivers set and standard output and
// error going to files there, and waits for it. No shell comes between: the arguments
// reach the engine exactly as given. Returns the exit status, or -1 when it did not exit.
// The variable an environment entry sets, with its "=".
std::string_view variableOf(std::string_view entry) {
    return entry.substr(0, entry.find('=') + 1);
}

int runInDirectory(const fs::path& dir, const std::vector<std::string>& args,
                   const std::vector<std::string>& overrides) {
    std::string binary = (dir / "quillmere").string();
    std::vector<char*> argv;
    argv.push_back(binary.data());
    std::vector<std::string> copies(args);
    for (std::string& arg : copies)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    std::vector<std::string> settings = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    settings.insert(settings.end(), overrides.begin(), overrides.end());
    auto overridden = [&](std::string_view entry, size_t from) {
        for (size_t i = from; i < settings.size(); ++i)
            if (variableOf(settings[i]) == variableOf(entry)) return true;
        return false;
    };
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        if (!overridden(*entry, 0)) environment.emplace_back(*entry);
    for (size_t i = 0; i < settings.size(); ++i)
        if (!overridden(settings[i], i + 1)) environment.push_back(settings[i]);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    std::string out = (dir / "stdout.txt").string(), err = (dir / "stderr.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The engine finds everything relative to its own directory, but runs from there too.
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = 0;
    int started = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    // A run that does not end is killed (status -1 then), so a runaway engine fails its test
    // instead of hanging the suite.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kRunTimeoutSeconds);
    int raw = 0;
    for (;;) {
        pid_t done = waitpid(pid, &raw, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) return -1;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &raw, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

void removeRunDirectory(std::string& dir) {
    if (dir.empty()) return;
    std::error_code ignored; // a directory a test made unremovable is left behind
    fs::remove_all(dir, ignored);
    dir.clear();
}

} // namespace

EngineRun::EngineRun(EngineRun&& other) noexcept
    : status(other.status), out(std::move(other.out)), err(std::move(other.err)),
      dir(std::exchange(other.dir, {})) {}

EngineRun& EngineRun::operator=(EngineRun&& other) noexcept {
    if (this != &other) {
        removeRunDirectory(dir);
        status = other.status;
        out = std::move(other.out);
        err = std::move(other.err);
        dir = std::exchange(other.dir, {});
    }
    return *this;
}

EngineRun::~EngineRun() {
    removeRunDirectory(dir);
}

EngineRun runEngineBinary(const std::string& fixture, const std::vector<std::string>& args,
                          const std::vector<std::pair<std::string, std::string>>& extraFiles) {
    return runEngineBinary(fixture, args, extraFiles, {});
}

EngineRun runEngineBinary(const std::string& fixture, const std::vector<std::string>& args,
                          const std::vector<std::pair<std::string, std::string>>& extraFiles,
                          const std::function<void(const std::string& dir)>& prepare,
                          const std::vector<std::string>& environment) {
    EngineRun run;
    char pattern[] = "/tmp/quillmere-e2e-XXXXXX";
    run.dir = mkdtemp(pattern);
    fs::path dir = run.dir;
    fs::copy(QM_BINARY_PATH, dir / "quillmere");
    fs::path source = fs::path(QM_FIXTURES_DIR) / fixture;
    fs::copy(source, dir, fs::copy_options::recursive);
    fs::create_directories(dir / "games");
    for (const auto& [name, contents] : extraFiles) {
        fs::create_directories((dir / name).parent_path());
        std::ofstream(dir / name) << contents;
    }
    if (prepare) prepare(run.dir);

    run.status = runInDirectory(dir, args, environment);
    run.out = readAll(dir / "stdout.txt");
    run.err = readAll(dir / "stderr.txt");
    return run;
}

} // namespace qm::test
