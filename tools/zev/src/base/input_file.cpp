#include "base/input_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <utility>

#include <fmt/format.h>

#include "base/errors.hpp"
#include "base/printable.hpp"

namespace zev::cli {

namespace fs = std::filesystem;

namespace {

constexpr double bytesPerMebibyte = 1024.0 * 1024.0;

std::string shownPath(const fs::path &file) { return printable(file.string()); }

std::string systemReason() { return std::strerror(errno); }

const char *kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

InputError tooLarge(const std::string &name)
{
    return InputError(
        fmt::format("{}: larger than {:.0f} MiB, the most a project or element file may hold", name,
                    static_cast<double>(maxInputBytes) / bytesPerMebibyte),
        partsIn(name));
}

// The file behind `fd`, refused unless regular and within the size limit.
FileId checkedRegular(int fd, const std::string &name)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw InputError(fmt::format("{}: cannot be read ({})", name, systemReason()),
                         partsIn(name));
    if (!S_ISREG(st.st_mode))
        throw InputError(fmt::format("{}: {}, not a regular file", name, kindOf(st.st_mode)),
                         partsIn(name));
    if (static_cast<std::uint64_t>(st.st_size) > maxInputBytes)
        throw tooLarge(name);
    return {st.st_dev, st.st_ino};
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// The real path of `path`, without links, "." or "..": empty when it does not exist.
fs::path realPath(const fs::path &path)
{
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                         std::free);
    return resolved ? fs::path(resolved.get()) : fs::path();
}

}  // namespace

InputFile::InputFile(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}

InputFile::InputFile(InputFile &&other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      name_(std::move(other.name_)),
      id_(other.id_),
      bytesRead_(other.bytesRead_)
{
}

InputFile::~InputFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

InputFile InputFile::open(const fs::path &file)
{
    const std::string name = shownPath(file);
    // Non-blocking, so that opening a FIFO does not wait for a writer before it is refused.
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT)
            throw InputError(fmt::format("{}: no such file", name), partsIn(name));
        throw InputError(fmt::format("{}: cannot be opened ({})", name, systemReason()),
                         partsIn(name));
    }
    const FileId id = checkedRegular(fd.get(), name);
    InputFile in(fd.release(), name);
    in.id_ = id;
    return in;
}

InputFile InputFile::openInside(const fs::path &folder, const std::string &relative,
                                const std::string &shownAs, const MessageParts &shownParts)
{
    const std::string quotedName = quotedExcerpt(relative);
    const auto refuse = [&](std::string_view why) {
        return InputError(fmt::format("{} {}: {}", shownAs, quotedName, why), shownParts);
    };
    const fs::path given(relative);
    if (relative.empty() || given.has_root_path())
        throw refuse("must be a path relative to the project file's folder");
    if (relative.find('\0') != std::string::npos)
        throw refuse("a file name cannot hold a NUL character");
    for (const fs::path &part : given)
        if (part == "..")
            throw refuse("may not leave the project file's folder");

    const fs::path home = realPath(folder.empty() ? fs::path(".") : folder);
    if (home.empty())
        throw refuse("the project file's folder cannot be resolved");
    const fs::path target = realPath(home / given);
    if (target.empty())
        throw refuse(errno == ENOENT ? "no such file in the project file's folder"
                                     : fmt::format("cannot be opened ({})", systemReason()));
    const fs::path inside = target.lexically_relative(home);
    if (inside.empty() || *inside.begin() == "..")
        throw refuse("leads out of the project file's folder through a symbolic link");

    // The resolved path, walked from the folder one name at a time without following any link:
    // a link put in place after the check above makes the open fail instead of leading out.
    FileDescriptor dir(::open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0)
        throw refuse(
            fmt::format("the project file's folder cannot be opened ({})", systemReason()));
    std::vector<fs::path> parts(inside.begin(), inside.end());
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const int next =
            ::openat(dir.get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0)
            throw refuse(fmt::format("cannot be opened ({})", systemReason()));
        dir.reset(next);
    }
    FileDescriptor fd(
        ::openat(dir.get(), parts.back().c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0)
        throw refuse(fmt::format("cannot be opened ({})", systemReason()));
    const std::string name = shownPath(folder / given);
    const FileId id = checkedRegular(fd.get(), name);
    InputFile in(fd.release(), name);
    in.id_ = id;
    return in;
}

std::size_t InputFile::read(char *buffer, std::size_t size)
{
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw InputError(fmt::format("{}: cannot be read ({})", name_, systemReason()),
                             partsIn(name_));
        // Files whose size the system does not know ahead (those of /proc) are counted as read.
        bytesRead_ += static_cast<std::uint64_t>(n);
        if (bytesRead_ > maxInputBytes)
            throw tooLarge(name_);
        return static_cast<std::size_t>(n);
    }
}

std::size_t TextSource::read(char *buffer, std::size_t size)
{
    const std::size_t n = std::min(size, text_.size());
    std::memcpy(buffer, text_.data(), n);
    text_.remove_prefix(n);
    return n;
}

}  // namespace zev::cli
