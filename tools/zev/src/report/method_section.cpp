#include "report/method_section.hpp"

#include <string>
#include <vector>

namespace zev::cli::reporting {

namespace {

std::string_view trimmed(std::string_view s)
{
    const auto first = s.find_first_not_of(' ');
    if (first == s.npos)
        return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Inline marks as their text: `code` and **bold** lose their marks, [text](link) keeps its text.
std::string plainText(std::string_view s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '`')
            continue;
        if (s.compare(i, 2, "**") == 0) {
            ++i;
            continue;
        }
        if (s[i] == '[') {
            const auto close = s.find("](", i);
            const auto end = close == s.npos ? s.npos : s.find(')', close);
            if (end != s.npos) {
                out += plainText(s.substr(i + 1, close - i - 1));
                i = end;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// The cells of a table row "| a | b |".
std::vector<std::string> cells(std::string_view row)
{
    row = trimmed(row);
    if (row.starts_with('|'))
        row.remove_prefix(1);
    if (row.ends_with('|'))
        row.remove_suffix(1);
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= row.size(); ++i)
        if (i == row.size() || row[i] == '|') {
            out.push_back(plainText(trimmed(row.substr(start, i - start))));
            start = i + 1;
        }
    return out;
}

bool separatorRow(std::string_view row)
{
    return trimmed(row).find_first_not_of("|-: ") == std::string_view::npos;
}

class Reader {
public:
    explicit Reader(Section &s) : s_(s) {}

    void line(std::string_view line)
    {
        if (code_) {
            if (trimmed(line).starts_with("```")) {
                s_.blocks.emplace_back(CodeBlock{codeText_});
                codeText_.clear();
                code_ = false;
            } else {
                codeText_.append(line).push_back('\n');
            }
            return;
        }
        const std::string_view t = trimmed(line);
        if (t.starts_with("```")) {
            flush();
            code_ = true;
            return;
        }
        if (t.empty()) {
            flush();
            return;
        }
        if (t.starts_with('#')) {
            flush();
            const auto level = t.find_first_not_of('#');
            // The page's own title is the section's.
            if (level > 1 && level != t.npos)
                s_.blocks.emplace_back(
                    Heading{plainText(trimmed(t.substr(level))), static_cast<int>(level) - 1});
            return;
        }
        if (t.starts_with('|')) {
            if (!table_) {
                flush();
                table_ = true;
                Table table;
                for (std::string &c : cells(t))
                    table.columns.push_back({std::move(c), "", false});
                tableBlock_ = std::move(table);
            } else if (!separatorRow(t)) {
                tableBlock_.rows.push_back(cells(t));
                tableBlock_.rows.back().resize(tableBlock_.columns.size());
            }
            return;
        }
        if (table_)
            flush();
        if (t.starts_with("- ")) {
            flush();
            text_.assign("• ").append(t.substr(2));
            return;
        }
        if (!text_.empty())
            text_.push_back(' ');
        text_.append(t);
    }

    void flush()
    {
        if (table_) {
            s_.blocks.emplace_back(std::move(tableBlock_));
            tableBlock_ = Table{};
            table_ = false;
        }
        if (!text_.empty())
            s_.blocks.emplace_back(Paragraph{plainText(text_), false});
        text_.clear();
    }

    void end()
    {
        if (code_)
            s_.blocks.emplace_back(CodeBlock{codeText_});
        code_ = false;
        flush();
    }

private:
    Section &s_;
    std::string text_;  // the paragraph or item being read
    bool table_ = false;
    Table tableBlock_;
    bool code_ = false;
    std::string codeText_;
};

}  // namespace

Section markdownSection(std::string_view markdown, const std::string &id, const std::string &title)
{
    Section s{id, title, false, false, {}};
    Reader reader(s);
    std::size_t start = 0;
    while (start < markdown.size()) {
        auto end = markdown.find('\n', start);
        if (end == markdown.npos)
            end = markdown.size();
        std::string_view line = markdown.substr(start, end - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        reader.line(line);
        start = end + 1;
    }
    reader.end();
    return s;
}

Section methodSection() { return markdownSection(methodText(), "method", "Method"); }

}  // namespace zev::cli::reporting
