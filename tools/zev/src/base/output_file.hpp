// Result files written whole or not at all. A result goes to a temporary file created beside the
// target (exclusively, so that nothing planted there is followed) and takes the target's name only
// once every byte is written; a failed run leaves an existing file as it was. "-" is standard
// output, written as it comes.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/input_file.hpp"

namespace zev::cli {

inline constexpr std::string_view standardOutputName = "-";

class OutputFile {
public:
    // The file named `name` on the command line, or standard output for "-". `option` (such as
    // "--json") names it in messages. Throws OutputError.
    static OutputFile create(const std::string &name, std::string_view option);
    static OutputFile standardOutput();
    // Bytes kept in `into` (appended as they are flushed), for hosts that take an output in
    // memory; `shown` names it in messages.
    static OutputFile memory(std::string &into, std::string shown);

    OutputFile(OutputFile &&other) noexcept;
    OutputFile &operator=(OutputFile &&) = delete;
    // Without commit(), the temporary file is removed and the target left as it was.
    ~OutputFile();

    // Buffered; throws OutputError when the system refuses the bytes.
    void write(std::string_view bytes);
    // Writes what is buffered and gives the file its name. Throws OutputError.
    void commit();

    // "results.json" or "standard output", escaped, for messages.
    const std::string &shownName() const { return shown_; }

private:
    OutputFile(int fd, std::string shown, std::string temporary, std::string target);
    void flush();
    // Writes `bytes` to the file or the memory, unbuffered. Throws OutputError.
    void put(std::string_view bytes);
    [[noreturn]] void fail(int error) const;

    int fd_;
    std::string shown_;
    std::string temporary_;  // empty when writing straight to the target
    std::string target_;
    std::vector<char> buffer_;
    std::string *memory_ = nullptr;  // the bytes go here instead of to fd_
    bool committed_ = false;
};

// One output the command is asked to write: the option that names it and the name given.
struct NamedOutput {
    std::string_view option;  // "--json"
    std::string name;         // as given; "-" for standard output; empty when not asked for
};

// Refuses, before anything is written, an output that names one of `inputs` (the project or its
// element file) and two outputs that name one file. Throws UsageError.
void checkOutputsDistinct(const std::vector<NamedOutput> &outputs,
                          const std::vector<FileId> &inputs);

}  // namespace zev::cli
