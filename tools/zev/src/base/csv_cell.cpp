#include "base/csv_cell.hpp"

#include <cstdlib>

namespace zev::cli {

namespace {

// Whether the whole of `text` is a number a spreadsheet reads as one ("-3", "-0.5", "-1e3").
bool isNumber(std::string_view text)
{
    const std::string s(text);
    char *end = nullptr;
    std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size();
}

// The characters that make a spreadsheet read a cell as a formula, or that some of them drop
// before reading it as one.
bool startsFormula(std::string_view text)
{
    if (text.empty())
        return false;
    switch (text.front()) {
    case '=':
    case '+':
    case '@':
    case '\t':
    case '\r': return true;
    case '-': return !isNumber(text);
    default: return false;
    }
}

}  // namespace

std::string csvCell(std::string_view text)
{
    std::string cell = startsFormula(text) ? "'" : "";
    cell += text;
    if (cell.find_first_of(",\"\r\n") == std::string::npos)
        return cell;
    std::string quoted = "\"";
    for (const char c : cell)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

}  // namespace zev::cli
