// The bytes of a JSON text as nlohmann-json's lexer takes them, one at a time, with the place
// where the latest value and the latest '{' or '[' began: the lexer reports no place to a SAX
// handler. Texts and bare tokens beyond the longest a project holds are refused as they are read.
#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

#include "base/input_file.hpp"
#include "project/project.hpp"

namespace zev::cli {

class ScannedJson {
public:
    explicit ScannedJson(ByteSource &source);

    bool atEnd() { return next_ == filled_ && !refill(); }
    const char &current() const { return buffer_[next_]; }
    void advance()
    {
        track(buffer_[next_]);
        ++next_;
    }
    TextPosition valueStart() const { return valueStart_; }
    TextPosition structureStart() const { return structureStart_; }
    TextPosition here() const { return here_; }
    const std::string &name() const { return source_.name(); }

private:
    bool refill();
    // `counted` says how the bytes are counted, after the limit.
    [[noreturn]] void tooLong(const char *what, std::size_t limit, const char *counted = "") const;
    void track(char c);

    ByteSource &source_;
    std::vector<char> buffer_;
    std::size_t next_ = 0;
    std::size_t filled_ = 0;
    bool ended_ = false;
    TextPosition here_{1, 1};
    TextPosition valueStart_{1, 1};
    TextPosition structureStart_{1, 1};
    bool inText_ = false;
    bool escape_ = false;
    bool inBare_ = false;
    std::size_t tokenBytes_ = 0;
};

// An input iterator over ScannedJson, the form of input nlohmann's parser takes.
class JsonByte {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char *;
    using reference = const char &;

    JsonByte() = default;
    explicit JsonByte(ScannedJson *text) : text_(text) {}
    reference operator*() const { return text_->current(); }
    JsonByte &operator++()
    {
        text_->advance();
        return *this;
    }
    JsonByte operator++(int)
    {
        JsonByte before = *this;
        ++*this;
        return before;
    }
    bool operator==(const JsonByte &other) const { return atEnd() == other.atEnd(); }

private:
    bool atEnd() const { return text_ == nullptr || text_->atEnd(); }
    ScannedJson *text_ = nullptr;
};

}  // namespace zev::cli
