// The zev command's project loader over any bytes: a project file in JSON, with its elements
// inline, in the CSV file the project names, or in a CSV file given as on the command line, then
// the network check. Every input must either load or be refused with an InputError; anything else
// (a crash, another exception, a sanitizer report, a hang or unbounded memory) is a finding.
//
// Input: one byte choosing where the CSV comes from, the project's JSON, a NUL byte, the CSV:
//   0  no CSV: the project's own "elements" (a CSV part is ignored)
//   1  the CSV is the file the project's "elementsCsv" names
//   2  the CSV is given as --elements is
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string_view>

#include "base/errors.hpp"
#include "base/input_file.hpp"
#include "project/network_check.hpp"
#include "project/project.hpp"

namespace {

enum CsvSource : std::uint8_t { noCsv, csvNamedByProject, csvOnCommandLine, csvSourceCount };

[[noreturn]] void finding(const char *what)
{
    std::fprintf(stderr, "zev fuzz: project loader: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto source = static_cast<CsvSource>(data[0] % csvSourceCount);
    std::string_view rest(reinterpret_cast<const char *>(data) + 1, size - 1);
    const std::size_t split = rest.find('\0');
    const std::string_view json = rest.substr(0, split);
    const std::string_view csv = split == rest.npos ? std::string_view() : rest.substr(split + 1);

    using namespace zev::cli;
    TextSource project(json, "p.json");
    TextSource external(csv, "e.csv");
    const CsvOpener openNamed = [&](const std::string &) -> std::unique_ptr<ByteSource> {
        if (source != csvNamedByProject)
            throw InputError("p.json: \"elementsCsv\": no such file");
        return std::make_unique<TextSource>(csv, "e.csv");
    };
    try {
        const Project p =
            parseProject(project, source == csvOnCommandLine ? &external : nullptr, openNamed);
        checkNetwork(p.elements, "p.json");
    } catch (const InputError &e) {
        if (std::string_view(e.what()).empty())
            finding("a refusal without a message");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "zev fuzz: %s\n", e.what());
        finding("an exception other than InputError");
    }
    return 0;
}
