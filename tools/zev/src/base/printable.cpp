#include "base/printable.hpp"

#include <fmt/format.h>

namespace zev::cli {

namespace {

// Length of the well-formed UTF-8 sequence at the start of `s` and its code point, or 0 when the
// first byte does not start one (overlong forms and surrogates included).
std::size_t utf8Sequence(std::string_view s, char32_t &codePoint)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(0);
    std::size_t length = 0;
    char32_t lowest = 0;
    if (b0 < 0x80) {
        codePoint = b0;
        return 1;
    }
    if ((b0 & 0xE0) == 0xC0) {
        length = 2;
        codePoint = b0 & 0x1F;
        lowest = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3;
        codePoint = b0 & 0x0F;
        lowest = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4;
        codePoint = b0 & 0x07;
        lowest = 0x10000;
    } else {
        return 0;
    }
    if (s.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (byte(i) & 0x3F);
    }
    if (codePoint < lowest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

// Code points a terminal acts on, or that reorder what it shows.
bool unsafe(char32_t c)
{
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    const bool bidi =
        (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F;
    return control || bidi;
}

std::string escaped(std::string_view text, std::size_t longest, bool quoting)
{
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (i >= longest) {
            out += "...";
            break;
        }
        char32_t c = 0;
        const std::size_t n = utf8Sequence(text.substr(i), c);
        if (n == 0) {
            out += fmt::format("\\x{:02x}", static_cast<unsigned char>(text[i]));
            ++i;
            continue;
        }
        if (unsafe(c))
            out += c < 0x80 ? fmt::format("\\x{:02x}", static_cast<unsigned>(c))
                            : fmt::format("\\u{:04x}", static_cast<unsigned>(c));
        else if (quoting && (c == '"' || c == '\\'))
            out += fmt::format("\\{}", static_cast<char>(c));
        else
            out.append(text.data() + i, n);
        i += n;
    }
    return out;
}

}  // namespace

bool holdsUnprintable(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const std::size_t n = utf8Sequence(text.substr(i), c);
        if (n == 0 || unsafe(c))
            return true;
        i += n;
    }
    return false;
}

std::string printable(std::string_view text, std::size_t longest)
{
    return escaped(text, longest, false);
}

std::string quotedExcerpt(std::string_view text)
{
    return fmt::format("\"{}\"", escaped(text, excerptLength, true));
}

std::string listedIds(std::span<const std::int32_t> ids, std::size_t shown)
{
    std::string out;
    for (std::size_t i = 0; i < ids.size() && i < shown; ++i)
        out += fmt::format("{}{}", i == 0 ? "" : ", ", ids[i]);
    if (ids.size() > shown)
        out += fmt::format(", ... ({} in all)", ids.size());
    return out;
}

std::string listedNames(std::span<const std::string> names, std::size_t shown)
{
    std::string out;
    for (std::size_t i = 0; i < names.size() && i < shown; ++i)
        out += fmt::format("{}{}", i == 0 ? "" : ", ", names[i]);
    if (names.size() > shown)
        out += fmt::format(", ... ({} in all)", names.size());
    return out;
}

}  // namespace zev::cli
