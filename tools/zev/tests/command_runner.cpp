#include "command_runner.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <fmt/format.h>

namespace zev::test {

namespace {

// POSIX shell quoting: the argument between single quotes, each quote closed, escaped, reopened.
std::string quoted(const std::string &s)
{
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q.push_back(c);
    }
    q.push_back('\'');
    return q;
}

}  // namespace

std::string readText(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

CommandRun runZev(const std::vector<std::string> &args, const std::filesystem::path &folder)
{
    const std::filesystem::path out = folder / "stdout.txt";
    const std::filesystem::path err = folder / "stderr.txt";
    std::string command = fmt::format("cd {} && {}", quoted(folder.string()), quoted(ZEV_COMMAND));
    for (const std::string &a : args)
        command += fmt::format(" {}", quoted(a));
    command += fmt::format(" >{} 2>{} </dev/null", quoted(out.string()), quoted(err.string()));
    const int status = std::system(command.c_str());
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return {code, readText(out), readText(err)};
}

ScratchFolder::ScratchFolder()
{
    static std::atomic<int> count{0};
    path_ = std::filesystem::temp_directory_path() /
            ("zev-command-test-" + std::to_string(::getpid()) + "-" + std::to_string(count++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path ScratchFolder::write(const std::string &name, const std::string &text) const
{
    const std::filesystem::path file = path_ / name;
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

}  // namespace zev::test
