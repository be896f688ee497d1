// Text from files and command lines, made safe to show on a terminal: a project may hold escape
// sequences (screen clear, clipboard write) in a title, a key or a CSV cell, and a file name may
// hold them too. Everything the command echoes goes through these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zev::cli {

// The longest excerpt of a bad value a message quotes, in bytes of the original text.
inline constexpr std::size_t excerptLength = 40;

// `text` with every control character (C0, DEL, C1), bidirectional override and byte that is not
// UTF-8 written as an escape (\x1b, \u009b, \u202e), cut after `longest` bytes with "...".
std::string printable(std::string_view text, std::size_t longest = std::string_view::npos);

// Whether `text` holds a character printable() would escape: a control character, a
// bidirectional override or a byte that is not UTF-8.
bool holdsUnprintable(std::string_view text);

// `text` in double quotes for a message, escaped as above, with inner quotes and backslashes
// escaped, cut after excerptLength bytes.
std::string quotedExcerpt(std::string_view text);

// "1, 3, 7" or, beyond `shown` ids, "1, 3, 7, ... (2000000 in all)".
std::string listedIds(std::span<const std::int32_t> ids, std::size_t shown = 10);
// "C1, C2, C3" or, beyond `shown` names, "C1, C2, C3, ... (2000 in all)".
std::string listedNames(std::span<const std::string> names, std::size_t shown = 10);

}  // namespace zev::cli
