#include "base/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <utility>

#include <fmt/format.h>

#include "base/errors.hpp"
#include "base/printable.hpp"

namespace zev::cli {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t bufferBytes = 1 << 20;
constexpr mode_t newFileMode = 0666;  // before the umask, as any program creates a file

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

OutputFile::OutputFile(int fd, std::string shown, std::string temporary, std::string target)
    : fd_(fd),
      shown_(std::move(shown)),
      temporary_(std::move(temporary)),
      target_(std::move(target))
{
    buffer_.reserve(bufferBytes);
}

OutputFile::OutputFile(OutputFile &&other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      shown_(std::move(other.shown_)),
      temporary_(std::move(other.temporary_)),
      target_(std::move(other.target_)),
      buffer_(std::move(other.buffer_)),
      memory_(std::exchange(other.memory_, nullptr)),
      committed_(other.committed_)
{
    other.temporary_.clear();
}

OutputFile::~OutputFile()
{
    if (fd_ > STDERR_FILENO)
        ::close(fd_);
    if (!committed_ && !temporary_.empty())
        ::unlink(temporary_.c_str());
}

OutputFile OutputFile::standardOutput()
{
    return OutputFile(STDOUT_FILENO, "standard output", "", "");
}

OutputFile OutputFile::memory(std::string &into, std::string shown)
{
    OutputFile out(-1, std::move(shown), "", "");
    out.memory_ = &into;
    return out;
}

OutputFile OutputFile::create(const std::string &name, std::string_view option)
{
    if (name == standardOutputName)
        return standardOutput();
    const std::string shown = printable(name);
    const auto refuse = [&](const std::string &why) {
        return OutputError(fmt::format("{} {}: {}", option, shown, why));
    };
    const fs::path target(name);
    struct stat existing {};
    const bool exists = ::stat(name.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        throw refuse("is a folder");
    if (exists && !S_ISREG(existing.st_mode)) {
        // A device or a FIFO (/dev/null, a pipe to another program) takes the bytes as they come.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            throw refuse(fmt::format("cannot be written ({})", std::strerror(errno)));
        return OutputFile(fd, shown, "", name);
    }
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::string temporary =
        (folder / fmt::format(".{}.zev-XXXXXX", target.filename().string())).string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        throw refuse(fmt::format("cannot be written ({})", std::strerror(errno)));
    // The mode the file would have had: the existing one's, else a new file's.
    const mode_t mode = exists ? existing.st_mode & 07777 : newFileMode & ~currentUmask();
    ::fchmod(fd, mode);
    return OutputFile(fd, shown, std::move(temporary), name);
}

void OutputFile::fail(int error) const
{
    throw OutputError(fmt::format("{}: cannot be written ({}){}", shown_, std::strerror(error),
                                  temporary_.empty() ? "" : "; the file is left as it was"));
}

void OutputFile::write(std::string_view bytes)
{
    if (buffer_.size() + bytes.size() > bufferBytes)
        flush();
    // A piece larger than the buffer goes out as it is, without a copy through the buffer.
    if (bytes.size() > bufferBytes) {
        put(bytes);
        return;
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

void OutputFile::flush()
{
    put({buffer_.data(), buffer_.size()});
    buffer_.clear();
}

void OutputFile::put(std::string_view bytes)
{
    if (memory_ != nullptr) {
        memory_->append(bytes);
        return;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(errno);
        done += static_cast<std::size_t>(n);
    }
}

void OutputFile::commit()
{
    flush();
    if (fd_ > STDERR_FILENO) {
        const int fd = std::exchange(fd_, -1);
        if (::close(fd) != 0)
            fail(errno);
    }
    if (!temporary_.empty() && ::rename(temporary_.c_str(), target_.c_str()) != 0)
        fail(errno);
    committed_ = true;
}

void checkOutputsDistinct(const std::vector<NamedOutput> &outputs,
                          const std::vector<FileId> &inputs)
{
    struct Identity {
        std::optional<FileId> file;  // of an existing file
        fs::path path;               // of one still to be made
    };
    const auto identify = [](const std::string &name) {
        Identity id;
        if (struct stat st{}; ::stat(name.c_str(), &st) == 0) {
            id.file = FileId{st.st_dev, st.st_ino};
        } else {
            std::error_code ec;
            id.path = fs::weakly_canonical(fs::absolute(name, ec), ec);
        }
        return id;
    };
    std::vector<std::pair<const NamedOutput *, Identity>> seen;
    for (const NamedOutput &out : outputs) {
        if (out.name.empty())
            continue;
        const Identity id = out.name == standardOutputName ? Identity{} : identify(out.name);
        for (const auto &[other, otherId] : seen) {
            const bool bothStandard =
                out.name == standardOutputName && other->name == standardOutputName;
            const bool sameFile =
                out.name != standardOutputName && other->name != standardOutputName &&
                (id.file ? otherId.file == id.file : !otherId.file && otherId.path == id.path);
            if (bothStandard)
                throw UsageError(
                    fmt::format("{} and {} both name standard output: give one of them a file",
                                other->option, out.option));
            if (sameFile)
                throw UsageError(fmt::format("{} and {} name the same file, {}: give each its own",
                                             other->option, out.option, printable(out.name)));
        }
        if (id.file)
            for (const FileId &input : inputs)
                if (*id.file == input)
                    throw UsageError(fmt::format(
                        "{} {} names an input of this run: the results would overwrite it",
                        out.option, printable(out.name)));
        seen.emplace_back(&out, id);
    }
}

}  // namespace zev::cli
