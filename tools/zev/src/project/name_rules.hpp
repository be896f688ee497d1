// What a name of an element or a storm may hold, and the form in which two names are compared.
//
// A name is shown in tables, plan labels, legends and reports, and chosen by it on the command line
// (`--from`, `--storms`, "designStorm"), so two names that read the same must be one name: they are
// compared in Unicode normalization form C (a precomposed "é" and "e" with a combining acute are
// the same letter), and whatever would make two names look alike while their characters differ (a
// space at either end, a no-break or zero-width space) is refused.
#pragma once

#include <string>
#include <string_view>

namespace zev::cli {

// Why `name` cannot be a name, as the end of a message ("holds a control character"), or empty
// when it can: not blank, no space (U+0020) at either end, no control character, bidirectional
// override or line or paragraph separator (U+2028, U+2029), no space other than U+0020 and no
// invisible character (no-break, zero-width, soft hyphen, word joiner, byte-order mark).
std::string nameFault(std::string_view name);

// `name` in normalization form C; names are equal when these are. `name` is well-formed UTF-8
// (nameFault() is empty).
std::string comparedName(std::string_view name);

// Whether `given` (from a command line or a key such as "designStorm") names `name`: equal in
// normalization form C; text that is not UTF-8 is compared as it is.
bool namesMatch(std::string_view given, std::string_view name);

}  // namespace zev::cli
