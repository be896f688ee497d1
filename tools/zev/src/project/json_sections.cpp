#include "project/json_sections.hpp"

#include <charconv>
#include <new>

#include <fmt/format.h>

#include "base/printable.hpp"

namespace zev::cli {

namespace {

// The line and column nlohmann's message gives: "... at line 3, column 7: ...".
void placeFromMessage(std::string_view what, MessageParts &parts)
{
    constexpr std::string_view lineWord = "at line ";
    constexpr std::string_view columnWord = ", column ";
    const auto line = what.find(lineWord);
    if (line == what.npos)
        return;
    const char *begin = what.data() + line + lineWord.size();
    const char *end = what.data() + what.size();
    const auto read = std::from_chars(begin, end, parts.line);
    if (read.ec != std::errc{} ||
        std::string_view(read.ptr, static_cast<std::size_t>(end - read.ptr)).rfind(columnWord, 0) !=
            0)
        return;
    std::from_chars(read.ptr + columnWord.size(), end, parts.column);
}

}  // namespace

MessageParts JsonContext::partsAt(TextPosition at, std::string_view field) const
{
    return partsIn(*file, at.line, at.column, std::string(field));
}

void JsonContext::fail(TextPosition at, std::string_view field, const std::string &what) const
{
    throw InputError(fmt::format("{}: {}", placeText(*file, at), what), partsAt(at, field));
}

bool SectionEvents::boolean(bool b)
{
    Scalar v;
    v.kind = Scalar::Kind::boolean;
    v.boolean = b;
    return scalar(std::move(v));
}

bool SectionEvents::number_integer(std::int64_t n)
{
    Scalar v;
    v.kind = Scalar::Kind::integer;
    v.integer = n;
    return scalar(std::move(v));
}

bool SectionEvents::number_unsigned(std::uint64_t n)
{
    Scalar v;
    v.kind = Scalar::Kind::unsignedInteger;
    v.unsignedInteger = n;
    return scalar(std::move(v));
}

bool SectionEvents::number_float(double d, const std::string &literal)
{
    Scalar v;
    v.kind = Scalar::Kind::real;
    v.real = d;
    v.text = literal;
    return scalar(std::move(v));
}

bool SectionEvents::string(std::string &s)
{
    Scalar v;
    v.kind = Scalar::Kind::text;
    v.text = std::move(s);
    return scalar(std::move(v));
}

bool SectionEvents::scalar(Scalar v)
{
    v.at = json_.text.valueStart();
    reading_.back()->value(v);
    return true;
}

bool SectionEvents::key(std::string &k)
{
    reading_.back()->key(k);
    return true;
}

bool SectionEvents::open(char opening)
{
    Section &next = reading_.back()->open(opening, json_.text.structureStart());
    reading_.push_back(&next);
    return true;
}

bool SectionEvents::close()
{
    reading_.back()->close();
    reading_.pop_back();
    finished_ = reading_.size() == 1;
    return true;
}

bool SectionEvents::parse_error(std::size_t, const std::string &token,
                                const nlohmann::json::exception &e)
{
    if (dynamic_cast<const nlohmann::json::out_of_range *>(&e) != nullptr)
        json_.fail(json_.text.valueStart(), {},
                   fmt::format("{} is beyond the range of a double: numbers must be finite",
                               printable(token, excerptLength)));
    // "[json.exception.parse_error.101] parse error at line L, column C: ...": the part after
    // the bracket, escaped, since it quotes the bytes last read.
    std::string what = e.what();
    if (const auto end = what.find("] "); end != std::string::npos)
        what.erase(0, end + 2);
    MessageParts parts = partsIn(json_.text.name());
    placeFromMessage(what, parts);
    throw InputError(fmt::format("{}: malformed JSON: {}", json_.text.name(), printable(what, 300)),
                     std::move(parts));
}

void readSections(const JsonContext &json, SectionEvents &events)
{
    nlohmann::json::sax_parse(JsonByte(&json.text), JsonByte(), &events);
}

InputError outOfMemory(const JsonContext &json)
{
    return InputError(fmt::format("{}: out of memory at line {} of the project", json.text.name(),
                                  json.text.here().line),
                      partsIn(json.text.name(), json.text.here().line));
}

}  // namespace zev::cli
