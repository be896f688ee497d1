#include "project/json_scan.hpp"

#include <fmt/format.h>

#include "base/errors.hpp"

namespace zev::cli {

namespace {

constexpr std::size_t readChunk = 64 * 1024;  // bytes read from the file at a time
// No value of a project comes near these; beyond them the text is not a project.
constexpr std::size_t longestText = 64 * 1024;  // bytes of one JSON string, key or value
constexpr std::size_t longestBareToken = 400;   // characters of one number or literal

}  // namespace

ScannedJson::ScannedJson(ByteSource &source) : source_(source), buffer_(readChunk) {}

bool ScannedJson::refill()
{
    if (ended_)
        return false;
    filled_ = source_.read(buffer_.data(), buffer_.size());
    next_ = 0;
    ended_ = filled_ == 0;
    return !ended_;
}

void ScannedJson::tooLong(const char *what, std::size_t limit, const char *counted) const
{
    throw InputError(
        fmt::format("{}: {} longer than {} bytes{}: no value of a project is that long",
                    placeText(name(), valueStart_), what, limit, counted),
        partsIn(name(), valueStart_.line, valueStart_.column));
}

void ScannedJson::track(char c)
{
    const TextPosition at = here_;
    if (c == '\n') {
        ++here_.line;
        here_.column = 1;
    } else {
        ++here_.column;
    }
    if (inText_) {
        if (!escape_ && c == '"') {
            inText_ = false;
            return;
        }
        // The bytes between the quotes, as written (an escape such as \u00e9 counts its six).
        if (++tokenBytes_ > longestText)
            tooLong("a text", longestText, " (64 KiB, counted as written between the quotes)");
        escape_ = !escape_ && c == '\\';
        return;
    }
    switch (c) {
    case '\0':
        // The parser reads a NUL as the end of the input; it is no JSON whitespace, and whatever
        // follows it would go unread.
        throw InputError(
            fmt::format("{}: malformed JSON: a NUL byte outside a string", placeText(name(), at)),
            partsIn(name(), at.line, at.column));
    case '"':
        inText_ = true;
        inBare_ = false;
        tokenBytes_ = 0;
        valueStart_ = at;
        return;
    case '{':
    case '[':
        structureStart_ = at;
        inBare_ = false;
        return;
    case '}':
    case ']':
    case ',':
    case ':':
    case ' ':
    case '\t':
    case '\n':
    case '\r': inBare_ = false; return;
    default:
        if (!inBare_) {
            inBare_ = true;
            tokenBytes_ = 0;
            valueStart_ = at;
        }
        if (++tokenBytes_ > longestBareToken)
            tooLong("a number or word", longestBareToken);
    }
}

}  // namespace zev::cli
