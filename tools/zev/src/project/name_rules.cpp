#include "project/name_rules.hpp"

#include <array>

#include <fmt/format.h>

#include "base/printable.hpp"

#ifdef __EMSCRIPTEN__
#  include <emscripten.h>
#else
#  include <glib.h>
#endif

namespace zev::cli {

namespace {

// The code point of the well-formed UTF-8 sequence at `text[i]`, and its length in `length`.
char32_t codePointAt(std::string_view text, std::size_t i, std::size_t &length)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char b0 = byte(0);
    if (b0 < 0x80) {
        length = 1;
        return b0;
    }
    length = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : 2;
    char32_t c = b0 & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k)
        c = (c << 6) | (byte(k) & 0x3F);
    return c;
}

bool isLineSeparator(char32_t c) { return c == 0x2028 || c == 0x2029; }

// Characters that show as a blank or as nothing: every space but U+0020 (no-break, Ogham, the
// typographic spaces, narrow no-break, mathematical, ideographic) and the invisible formatting
// characters (soft hyphen, Mongolian vowel separator, zero-width space, non-joiner and joiner,
// word joiner and invisible operators, the byte-order mark).
bool isLookalikeBlank(char32_t c)
{
    return c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200D) || c == 0x202F ||
           c == 0x205F || c == 0x3000 || c == 0x00AD || c == 0x180E ||
           (c >= 0x2060 && c <= 0x2064) || c == 0xFEFF;
}

}  // namespace

std::string nameFault(std::string_view name)
{
    if (name.find_first_not_of(' ') == name.npos)
        return "is blank";
    if (holdsUnprintable(name))
        return "holds a control character";
    if (name.front() == ' ' || name.back() == ' ')
        return "begins or ends with a space";
    for (std::size_t i = 0, n = 0; i < name.size(); i += n) {
        const char32_t c = codePointAt(name, i, n);
        if (isLineSeparator(c))
            return fmt::format("holds a line or paragraph separator (U+{:04X})",
                               static_cast<unsigned>(c));
        if (isLookalikeBlank(c))
            return fmt::format("holds U+{:04X}, a space other than U+0020 or an invisible "
                               "character, which would let two names look the same",
                               static_cast<unsigned>(c));
    }
    return {};
}

#ifdef __EMSCRIPTEN__

// The JavaScript engine's own normalization (ICU in every engine the page runs in).
EM_JS(char *, zevNfcName, (const char *name), {
    const nfc = UTF8ToString(name).normalize("NFC");
    const size = lengthBytesUTF8(nfc) + 1;
    const out = _malloc(size);
    stringToUTF8(nfc, out, size);
    return out;
});

std::string comparedName(std::string_view name)
{
    const std::string text(name);
    char *nfc = zevNfcName(text.c_str());
    std::string out = nfc != nullptr ? std::string(nfc) : text;
    free(nfc);
    return out;
}

#else

std::string comparedName(std::string_view name)
{
    gchar *nfc = g_utf8_normalize(name.data(), static_cast<gssize>(name.size()), G_NORMALIZE_NFC);
    // Only text that is not UTF-8 has no normal form, and nameFault() refuses it first.
    std::string out = nfc != nullptr ? std::string(nfc) : std::string(name);
    g_free(nfc);
    return out;
}

#endif

bool namesMatch(std::string_view given, std::string_view name)
{
    return given == name || comparedName(given) == comparedName(name);
}

}  // namespace zev::cli
