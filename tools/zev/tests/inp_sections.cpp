/*
 * Splits the text of a SWMM input file into sections of whitespace-separated rows in one pass,
 * holding the current section name and the last description line between lines. The lookups by
 * name and by option both go through rows(), which answers with a shared empty list for a section
 * the file lacks. Lookups therefore need no check that a section exists.
 */
#include "inp_sections.hpp"

#include <sstream>
#include <utility>

namespace zev::test {

const std::vector<InpRow> &InpFile::rows(const std::string &section) const
{
    static const std::vector<InpRow> none;
    const auto it = sections.find(section);
    return it == sections.end() ? none : it->second;
}

std::map<std::string, std::vector<std::string>> InpFile::byName(const std::string &section) const
{
    std::map<std::string, std::vector<std::string>> out;
    // emplace keeps the first of two rows with one name.
    for (const InpRow &r : rows(section))
        out.emplace(r.tokens.at(0), r.tokens);
    return out;
}

std::string InpFile::option(const std::string &key) const
{
    for (const InpRow &r : rows("OPTIONS"))
        if (r.tokens.size() >= 2 && r.tokens[0] == key)
            return r.tokens[1];
    return "";
}

InpFile readInpSections(const std::string &text)
{
    InpFile f;
    std::string section, description;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind(";;", 0) == 0)
            continue;
        if (line.rfind(";", 0) == 0) {
            description = line.substr(1);
            continue;
        }
        if (line.rfind("[", 0) == 0) {
            section = line.substr(1, line.find(']') - 1);
            f.order.push_back(section);
            f.sections[section];
            continue;
        }
        std::istringstream words(line.substr(0, line.find(';')));
        InpRow row;
        for (std::string w; words >> w;)
            row.tokens.push_back(w);
        if (row.tokens.empty())
            continue;
        // Taking the description empties it, so the next row does not inherit it.
        row.description = std::exchange(description, {});
        f.sections[section].push_back(row);
    }
    return f;
}

}  // namespace zev::test
