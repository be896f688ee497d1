// The files a project is read from, opened so that no file can surprise the command: only regular
// files, of bounded size, read in chunks; a file the project names is reached without leaving the
// project's folder through a symbolic link.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/errors.hpp"

namespace zev::cli {

// The largest project or element file read, bytes: a million elements take some 300 MB of JSON.
inline constexpr std::uint64_t maxInputBytes = std::uint64_t{1} << 30;

// The identity of a file, whatever path names it.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId &) const = default;
};

// Bytes of one input, in order. `name` is the file as messages show it (escaped).
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to `size` bytes into `buffer`; 0 at the end. Throws InputError.
    virtual std::size_t read(char *buffer, std::size_t size) = 0;
    virtual const std::string &name() const = 0;
};

class InputFile final : public ByteSource {
public:
    // A file the user named: links are followed. Throws InputError when there is no such file,
    // when it is not a regular file (a folder, a device, a FIFO), or when it is too large.
    static InputFile open(const std::filesystem::path &file);
    // `relative`, a path a project gives, inside `folder` (the project's folder): refused when it
    // is absolute, climbs with "..", or leads out of the folder through a link. `shownAs` says in
    // messages where the name came from, and `shownParts` part by part. Throws InputError.
    static InputFile openInside(const std::filesystem::path &folder, const std::string &relative,
                                const std::string &shownAs, const MessageParts &shownParts = {});

    InputFile(InputFile &&other) noexcept;
    InputFile &operator=(InputFile &&) = delete;
    ~InputFile() override;

    std::size_t read(char *buffer, std::size_t size) override;
    const std::string &name() const override { return name_; }
    FileId id() const { return id_; }

private:
    InputFile(int fd, std::string name);
    int fd_;
    std::string name_;
    FileId id_;
    std::uint64_t bytesRead_ = 0;
};

// Bytes held in memory, for tests and the fuzz target.
class TextSource final : public ByteSource {
public:
    TextSource(std::string_view text, std::string name) : text_(text), name_(std::move(name)) {}
    std::size_t read(char *buffer, std::size_t size) override;
    const std::string &name() const override { return name_; }

private:
    std::string_view text_;
    std::string name_;
};

}  // namespace zev::cli
