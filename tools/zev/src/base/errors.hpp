// The kinds of failure the command reports in words: input it cannot use, output it cannot write,
// and a command line that asks for something impossible. main() prints the message and exits with
// a code that tells them apart.
#pragma once

#include <stdexcept>
#include <string>

namespace zev::cli {

// A project, an element file or a command line that cannot be used as given. The message says
// where and why, in words an engineer can act on.
class InputError : public std::runtime_error {
public:
    explicit InputError(const std::string &message) : std::runtime_error(message) {}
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
