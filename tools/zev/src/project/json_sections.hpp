// A JSON project read section by section: nlohmann-json's SAX events go to the section being
// read, which takes its keys and values and names the section that reads a structure opening in
// it. Every structure that opens where it does not belong is refused when it opens, so nesting
// never goes deeper than the sections allow.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "project/json_scan.hpp"
#include "project/json_values.hpp"

namespace zev::cli {

// The text being read, with its file as elements and messages name it.
struct JsonContext {
    explicit JsonContext(ScannedJson &scanned)
        : text(scanned), file(std::make_shared<const std::string>(scanned.name()))
    {
    }

    // The parts of a message placed at `at` (none: the file alone) about `field`.
    MessageParts partsAt(TextPosition at, std::string_view field = {}) const;
    // "<file:line:column>: <what>".
    [[noreturn]] void fail(TextPosition at, std::string_view field, const std::string &what) const;

    ScannedJson &text;
    std::shared_ptr<const std::string> file;
};

// One section of the text: an object or array and what it holds, up to the structures that open
// in it and are read by sections of their own.
class Section {
public:
    virtual ~Section() = default;
    // A key of the section's object; it stands at the text's valueStart().
    virtual void key(std::string &k) = 0;
    virtual void value(Scalar &v) = 0;
    // A '{' or '[' opening in the section, at `at`: the section that reads it, which may be this
    // one. Throws InputError when the section holds no such structure there.
    virtual Section &open(char opening, TextPosition at) = 0;
    // The structure the section returned from open() closes.
    virtual void close() {}
};

// The SAX handler: hands each event to the section being read, starting with `top`, which reads
// the text's outermost value.
class SectionEvents {
public:
    SectionEvents(const JsonContext &json, Section &top) : json_(json), reading_{&top} {}

    // True once the outermost structure has closed.
    bool finished() const { return finished_; }

    bool null() { return scalar(Scalar{}); }
    bool boolean(bool b);
    bool number_integer(std::int64_t n);
    bool number_unsigned(std::uint64_t n);
    bool number_float(double d, const std::string &literal);
    bool string(std::string &s);
    bool binary(nlohmann::json::binary_t &) { return scalar(Scalar{}); }
    bool start_object(std::size_t) { return open('{'); }
    bool start_array(std::size_t) { return open('['); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(std::string &k);
    bool parse_error(std::size_t, const std::string &token, const nlohmann::json::exception &e);

private:
    bool scalar(Scalar v);
    bool open(char opening);
    bool close();

    const JsonContext &json_;
    std::vector<Section *> reading_;  // the outermost first
    bool finished_ = false;
};

// Reads the whole text by `events`. Throws InputError.
void readSections(const JsonContext &json, SectionEvents &events);
// The refusal of a text that needs more memory than there is, placed where reading it stopped.
InputError outOfMemory(const JsonContext &json);

}  // namespace zev::cli
