// The kinds of failure the command reports in words: input it cannot use, output it cannot write,
// and a command line that asks for something impossible. main() prints the message and exits with
// a code that tells them apart.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace zev::cli {

// What a message is about, part by part, for hosts that mark the offending cell instead of
// printing the line: each part empty or absent where the message does not name it.
struct MessageParts {
    std::string file;  // as messages name it (escaped)
    std::uint32_t line = 0;
    std::uint32_t column = 0;  // in bytes, from 1
    std::optional<std::int32_t> elementId;
    std::string elementName;
    std::string field;  // the field or key, such as "slope"
};

// The parts of a message about `file`, at `line` and `column` where they are known (0 where not),
// about `field` where it names one.
inline MessageParts partsIn(std::string file, std::uint32_t line = 0, std::uint32_t column = 0,
                            std::string field = {})
{
    MessageParts parts;
    parts.file = std::move(file);
    parts.line = line;
    parts.column = column;
    parts.field = std::move(field);
    return parts;
}

// A project, an element file or a command line that cannot be used as given. The message says
// where and why, in words an engineer can act on.
class InputError : public std::runtime_error {
public:
    explicit InputError(const std::string &message) : std::runtime_error(message) {}
    InputError(const std::string &message, MessageParts parts)
        : std::runtime_error(message), parts_(std::move(parts))
    {
    }
    const MessageParts &parts() const { return parts_; }

private:
    MessageParts parts_;
};

// A result file that cannot be written.
class OutputError : public std::runtime_error {
public:
    explicit OutputError(const std::string &message) : std::runtime_error(message) {}
};

// A command line whose options cannot go together, such as two outputs naming one file.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string &message) : std::runtime_error(message) {}
};

}  // namespace zev::cli
