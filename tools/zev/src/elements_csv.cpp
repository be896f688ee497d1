#include "elements_csv.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string_view>
#include <system_error>

#include <csv.h>
#include <fmt/format.h>

#include "field_tables.hpp"
#include "field_values.hpp"
#include "file_text.hpp"
#include "errors.hpp"
#include "name_suggestion.hpp"
#include "plan_data.hpp"

namespace zev::cli {

namespace {

struct CsvRow {
    std::size_t line;  // 1-based line on which the row's first cell ends
    std::vector<std::string> cells;
};

// libcsv delivers cells and row ends through these callbacks.
struct Collector {
    std::size_t line = 0;        // line being fed
    std::size_t lastRowEnd = 0;  // line on which the last complete row ended
    std::vector<CsvRow> rows;
    CsvRow current;
};

void onCell(void *text, std::size_t length, void *data)
{
    auto &c = *static_cast<Collector *>(data);
    if (c.current.cells.empty())
        c.current.line = c.line;
    c.current.cells.emplace_back(static_cast<const char *>(text), length);
}

void onRowEnd(int, void *data)
{
    auto &c = *static_cast<Collector *>(data);
    c.rows.push_back(std::move(c.current));
    c.current = CsvRow{};
    c.lastRowEnd = c.line;
}

class CsvParser {
public:
    CsvParser()
    {
        if (csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI) != 0)
            throw std::bad_alloc();
    }
    ~CsvParser() { csv_free(&parser_); }
    CsvParser(const CsvParser &) = delete;
    CsvParser &operator=(const CsvParser &) = delete;
    csv_parser *get() { return &parser_; }

private:
    csv_parser parser_;
};

std::string csvErrorText(int error)
{
    if (error == CSV_EPARSE)
        return "a quote inside an unquoted cell, or text after the closing quote of a cell";
    return csv_strerror(error);
}

// Every row of the file, fed to libcsv one line at a time so that rows and errors can be placed.
std::vector<CsvRow> csvRows(std::string_view text, const std::string &file)
{
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";  // spreadsheets write one
    if (text.starts_with(byteOrderMark))
        text.remove_prefix(byteOrderMark.size());

    CsvParser parser;
    Collector collector;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        const std::string_view line =
            text.substr(0, newline == text.npos ? text.size() : newline + 1);
        text.remove_prefix(line.size());
        ++collector.line;
        const std::size_t parsed =
            csv_parse(parser.get(), line.data(), line.size(), onCell, onRowEnd, &collector);
        if (parsed < line.size())
            throw InputError(fmt::format("{}: malformed CSV at line {}, column {}: {}", file,
                                         collector.line, parsed + 1,
                                         csvErrorText(csv_error(parser.get()))));
    }
    if (csv_fini(parser.get(), onCell, onRowEnd, &collector) != 0) {
        const std::size_t rowStart =
            collector.current.cells.empty() ? collector.lastRowEnd + 1 : collector.current.line;
        throw InputError(
            fmt::format("{}: malformed CSV: a quoted cell in the row starting on line {} "
                        "is never closed",
                        file, rowStart));
    }
    return std::move(collector.rows);
}

bool blank(const CsvRow &row)
{
    for (const std::string &cell : row.cells)
        if (cell.find_first_not_of(" \t\r") != std::string::npos)
            return false;
    return true;
}

std::string_view trimmed(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t\r");
    if (first == s.npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

std::int32_t integerCell(std::string_view cell, std::string_view field, const ElementBuilder &b)
{
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
    if (ec == std::errc::result_out_of_range)
        b.fail(fmt::format("\"{}\" must be a whole number within the 32-bit range (got \"{}\")",
                           field, cell));
    if (ec != std::errc{} || end != cell.data() + cell.size())
        b.fail(fmt::format("\"{}\" must be a whole number (got \"{}\")", field, cell));
    return value;
}

double realCell(std::string_view cell, std::string_view field, const ElementBuilder &b)
{
    double value = 0;
    const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
    if (ec == std::errc::result_out_of_range)
        b.fail(fmt::format("\"{}\" must be a finite number (got \"{}\")", field, cell));
    if (ec != std::errc{} || end != cell.data() + cell.size())
        b.fail(fmt::format("\"{}\" must be a number (got \"{}\")", field, cell));
    return finiteReal(value, field, b.label());
}

// One column of the header: the field it fills, or none for "parent" and the plan data.
struct Column {
    std::string_view name;
    const FieldInfo *field;
};

std::vector<Column> headerColumns(const CsvRow &header, const std::string &file)
{
    std::vector<Column> columns;
    for (std::size_t i = 0; i < header.cells.size(); ++i) {
        const std::string_view name = trimmed(header.cells[i]);
        const auto fail = [&](const std::string &why) {
            throw InputError(fmt::format("{}: line {}, column {} of the header: {}", file,
                                         header.line, i + 1, why));
        };
        for (const Column &c : columns)
            if (c.name == name)
                fail(fmt::format("\"{}\" appears twice", name));
        if (std::find(elementExtraNames.begin(), elementExtraNames.end(), name) !=
            elementExtraNames.end()) {
            columns.push_back({name, nullptr});
            continue;
        }
        const FieldInfo *field = findField(elementFields(), name);
        if (field == nullptr || !isInput(*field))
            fail(unknownFieldMessage(name, elementFields(), elementExtraNames));
        columns.push_back({field->name, field});
    }
    return columns;
}

ElementInput elementFromRow(const CsvRow &row, const std::vector<Column> &columns,
                            const std::string &file)
{
    ElementBuilder builder(file, fmt::format("line {}", row.line));
    if (row.cells.size() != columns.size())
        builder.fail(
            fmt::format("{} cells where the header has {}", row.cells.size(), columns.size()));
    // The id and the name first, so that every later message names the element.
    for (const std::string_view first : {std::string_view("id"), nameFieldName})
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (columns[i].name == first)
                if (const std::string_view cell = trimmed(row.cells[i]); !cell.empty()) {
                    if (first == nameFieldName)
                        builder.setName(cell);
                    else
                        builder.setId(integerCell(cell, "id", builder));
                }
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::string_view cell = trimmed(row.cells[i]);
        const Column &c = columns[i];
        if (cell.empty() || c.name == "id" || c.name == nameFieldName)
            continue;
        if (c.name == xFieldName)
            builder.setX(realCell(cell, c.name, builder));
        else if (c.name == yFieldName)
            builder.setY(realCell(cell, c.name, builder));
        else if (c.field == nullptr)
            builder.setParent(integerCell(cell, c.name, builder));
        else if (c.field->type == FieldType::integer)
            builder.setInteger(*c.field, integerCell(cell, c.name, builder));
        else
            builder.setReal(*c.field, realCell(cell, c.name, builder));
    }
    return builder.finish();
}

}  // namespace

std::vector<ElementInput> parseElementsCsv(const std::string &text, const std::string &fileName)
{
    std::vector<CsvRow> rows = csvRows(text, fileName);
    std::erase_if(rows, blank);
    if (rows.empty())
        throw InputError(fmt::format("{}: no header row", fileName));
    const std::vector<Column> columns = headerColumns(rows.front(), fileName);
    std::vector<ElementInput> elements;
    for (std::size_t r = 1; r < rows.size(); ++r)
        elements.push_back(elementFromRow(rows[r], columns, fileName));
    return elements;
}

std::vector<ElementInput> readElementsCsv(const std::filesystem::path &file)
{
    return parseElementsCsv(readFileText(file), file.string());
}

}  // namespace zev::cli
