#include "e2e/engine_run.h"

#include <sys/wait.h>

#include <csignal>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

std::string shellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted.append("'\\''");
        else
            quoted.push_back(c);
    }
    quoted.push_back('\'');
    return quoted;
}

} // namespace

EngineRun runEngineBinary(const std::string& fixture, const std::vector<std::string>& args,
                          const std::vector<std::pair<std::string, std::string>>& extraFiles) {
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

    std::string command = "cd ";
    command.append(shellQuote(run.dir));
    // A run that does not end is killed (status -1 then), so a runaway engine fails its test
    // instead of hanging the suite; the engine itself turns SIGTERM into a quit event.
    command.append(" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -s KILL ");
    command.append(std::to_string(kRunTimeoutSeconds));
    command.append(" ./quillmere");
    for (const std::string& arg : args) {
        command.push_back(' ');
        command.append(shellQuote(arg));
    }
    command.append(" >stdout.txt 2>stderr.txt");
    int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // timeout reports a child it killed with KILL as 128 + 9.
    if (run.status == 128 + SIGKILL) run.status = -1;
    run.out = readAll(dir / "stdout.txt");
    run.err = readAll(dir / "stderr.txt");
    return run;
}

} // namespace qm::test
