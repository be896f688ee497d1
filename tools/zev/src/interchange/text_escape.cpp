#include "interchange/text_escape.hpp"

#include <cstdint>

#include <fmt/format.h>

namespace zev::cli {

namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

// The code point at `at`, advancing past it; U+FFFD for a byte that starts no valid UTF-8
// sequence (overlong forms, surrogates and values past U+10FFFF included), which is then skipped
// alone.
char32_t nextCodePoint(std::string_view text, std::size_t &at)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    std::size_t length = 0;
    char32_t c = 0, least = 0;
    if ((lead & 0xE0) == 0xC0)
        length = 2, c = lead & 0x1F, least = 0x80;
    else if ((lead & 0xF0) == 0xE0)
        length = 3, c = lead & 0x0F, least = 0x800;
    else if ((lead & 0xF8) == 0xF0)
        length = 4, c = lead & 0x07, least = 0x10000;
    if (length == 0 || at + length > text.size()) {
        ++at;
        return replacementCharacter;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(at + k) & 0xC0) != 0x80) {
            ++at;
            return replacementCharacter;
        }
        c = (c << 6) | (byte(at + k) & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++at;
        return replacementCharacter;
    }
    at += length;
    return c;
}

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// XML 1.0 characters: tab, line feed, carriage return, and from U+0020 on, less the two
// non-characters U+FFFE and U+FFFF. U+007F to U+009F are allowed but mean nothing in a name.
bool xmlCarries(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c < 0x7F) ||
           (c > 0x9F && c != 0xFFFE && c != 0xFFFF);
}

}  // namespace

std::string xmlAttributeText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = nextCodePoint(text, at);
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default: appendUtf8(out, xmlCarries(c) ? c : replacementCharacter);
        }
    }
    return out;
}

std::string dxfText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = nextCodePoint(text, at);
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
            c = replacementCharacter;
        // A backslash would start an escape and "%%" a control code such as %%c (a diameter
        // sign): the one goes as an escape, the other as "%%%", a percent sign.
        if (c == '\\')
            out += "\\U+005C";
        else if (c == '%')
            out += at < text.size() && text[at] == '%' ? "%%%" : "%";
        else if (c < 0x80)
            out += static_cast<char>(c);
        else if (c <= 0xFFFF)
            out += fmt::format("\\U+{:04X}", static_cast<std::uint32_t>(c));
        else
            out += "\\U+FFFD";  // the escape takes four hex digits only
    }
    return out;
}

}  // namespace zev::cli
