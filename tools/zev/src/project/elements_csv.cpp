#include "project/elements_csv.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <string_view>
#include <system_error>

#include <csv.h>
#include <utility>

#include <fmt/format.h>

#include "base/errors.hpp"
#include "project/field_tables.hpp"
#include "project/field_values.hpp"
#include "project/materials.hpp"
#include "base/name_suggestion.hpp"
#include "project/plan_data.hpp"
#include "base/printable.hpp"

namespace zev::cli {

namespace {

constexpr std::size_t readChunk = 64 * 1024;  // bytes read from the file at a time
// A cell holds a number or a field name; nothing a project needs comes near this many bytes.
constexpr std::size_t longestCell = 256;
// A header naming more columns than an element has fields repeats or invents some.
constexpr std::size_t mostColumns = elementFieldCount + 1;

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
        b.fail(field, fmt::format("\"{}\" must be a whole number within the 32-bit range (got {})",
                                  field, quotedExcerpt(cell)));
    if (ec != std::errc{} || end != cell.data() + cell.size())
        b.fail(field,
               fmt::format("\"{}\" must be a whole number (got {})", field, quotedExcerpt(cell)));
    return value;
}

double realCell(std::string_view cell, std::string_view field, const ElementBuilder &b)
{
    double value = 0;
    const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
    if (ec == std::errc::result_out_of_range)
        b.fail(field,
               fmt::format("\"{}\" must be a finite number (got {})", field, quotedExcerpt(cell)));
    if (ec != std::errc{} || end != cell.data() + cell.size())
        b.fail(field, fmt::format("\"{}\" must be a number (got {})", field, quotedExcerpt(cell)));
    if (!std::isfinite(value))
        b.fail(field, fmt::format("\"{}\" must be a finite number", field));
    return value;
}

// One column of the header: the field it fills, or none for "parent" and the plan data.
struct Column {
    std::string_view name;
    const FieldInfo *field;
};

// The plain name as the alias table holds it (a view that outlives the header row).
std::string_view findAlias(std::string_view name)
{
    for (const FieldAlias &a : elementFieldAliases)
        if (a.plain == name)
            return a.plain;
    return {};
}

const FieldsByName &elementByName()
{
    static const FieldsByName fields(elementFields());
    return fields;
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
    std::size_t cellBytesSoFar() const { return parser_.entry_pos; }

private:
    csv_parser parser_;
};

std::string csvErrorText(int error)
{
    if (error == CSV_EPARSE)
        return "a quote inside an unquoted cell, or text after the closing quote of a cell";
    return csv_strerror(error);
}

// Turns the rows libcsv delivers into elements, one row at a time. libcsv is C: what goes wrong
// in its callbacks is kept and raised once it returns.
class RowReader {
public:
    RowReader(std::string file, std::vector<ElementInput> &elements)
        : file_(std::make_shared<const std::string>(std::move(file))), elements_(elements)
    {
    }

    static void onCell(void *text, std::size_t length, void *self)
    {
        static_cast<RowReader *>(self)->guarded([&](RowReader &r) {
            r.cell({static_cast<const char *>(text), length});
        });
    }
    static void onRowEnd(int, void *self)
    {
        static_cast<RowReader *>(self)->guarded([](RowReader &r) { r.rowEnd(); });
    }

    void raiseFailure()
    {
        if (failure_)
            std::rethrow_exception(std::exchange(failure_, nullptr));
    }
    bool failed() const { return failure_ != nullptr; }
    void setLine(std::size_t line) { line_ = line; }
    std::size_t rowStartLine() const { return cellCount_ == 0 ? lastRowEndLine_ + 1 : rowLine_; }
    bool headerRead() const { return !columns_.empty(); }
    const std::string &file() const { return *file_; }

private:
    template <class Step> void guarded(Step step)
    {
        if (failure_)
            return;
        try {
            step(*this);
        } catch (...) {
            failure_ = std::current_exception();
        }
    }

    [[noreturn]] void fail(const std::string &what, std::string_view field = {}) const
    {
        const auto line = static_cast<std::uint32_t>(rowLine_);
        throw InputError(fmt::format("{}: {}", placeText(*file_, {line, 0}), what),
                         partsIn(*file_, line, 0, std::string(field)));
    }

    void cell(std::string_view text)
    {
        if (cellCount_ == 0)
            rowLine_ = line_;
        const std::size_t most = columns_.empty() ? mostColumns : columns_.size();
        if (cellCount_ == most)
            fail(columns_.empty()
                     ? fmt::format(
                           "more than {} columns in the header, more than an element has fields",
                           most)
                     : fmt::format("more cells than the header's {}", most));
        if (cellCount_ == cells_.size())
            cells_.emplace_back();
        cells_[cellCount_++].assign(text);
    }

    void rowEnd()
    {
        const std::span<const std::string> row(cells_.data(), cellCount_);
        const bool blank = std::all_of(row.begin(), row.end(),
                                       [](const std::string &c) { return trimmed(c).empty(); });
        if (!blank) {
            if (columns_.empty())
                readHeader(row);
            else
                elements_.push_back(elementFromRow(row));
        }
        cellCount_ = 0;
        lastRowEndLine_ = line_;
    }

    void readHeader(std::span<const std::string> row)
    {
        for (std::size_t i = 0; i < row.size(); ++i) {
            const std::string_view name = trimmed(row[i]);
            const auto refuse = [&](const std::string &why) {
                fail(fmt::format("column {} of the header: {}", i + 1, why), name);
            };
            for (const Column &c : columns_)
                if (c.name == name)
                    refuse(fmt::format("\"{}\" appears twice", c.name));
            if (const FieldInfo *field = aliasedField(name)) {
                for (const Column &c : columns_)
                    if (c.field == field)
                        refuse(fmt::format("both \"{}\" and \"{}\", two names of one field: "
                                           "give it once",
                                           c.name, name));
                columns_.push_back({findAlias(name), field});
                continue;
            }
            if (const auto extra =
                    std::find(elementExtraNames.begin(), elementExtraNames.end(), name);
                extra != elementExtraNames.end()) {
                columns_.push_back({*extra, nullptr});
                continue;
            }
            const FieldInfo *field = elementByName().find(name);
            if (field == nullptr || !isInput(*field))
                refuse(unknownFieldMessage(name, elementFields(), elementExtraNames));
            for (const Column &c : columns_)
                if (c.field == field)
                    refuse(fmt::format("both \"{}\" and \"{}\", two names of one field: "
                                       "give it once",
                                       c.name, name));
            columns_.push_back({field->name, field});
        }
    }

    ElementInput elementFromRow(std::span<const std::string> row) const
    {
        ElementBuilder builder(SourcePlace{file_, {static_cast<std::uint32_t>(rowLine_), 0}, 0});
        if (row.size() != columns_.size())
            builder.fail(
                {}, fmt::format("{} cells where the header has {}", row.size(), columns_.size()));
        // The id and the name first, so that every later message names the element.
        for (const std::string_view first : {std::string_view("id"), nameFieldName})
            for (std::size_t i = 0; i < columns_.size(); ++i)
                if (columns_[i].name == first)
                    if (const std::string_view cell = trimmed(row[i]); !cell.empty()) {
                        if (first == nameFieldName)
                            builder.setName(cell);
                        else
                            builder.setId(integerCell(cell, "id", builder));
                    }
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            const std::string_view cell = trimmed(row[i]);
            const Column &c = columns_[i];
            if (cell.empty() || c.name == "id" || c.name == nameFieldName)
                continue;
            if (c.name == xFieldName)
                builder.setX(realCell(cell, c.name, builder));
            else if (c.name == soilGroupFieldName)
                builder.setSoilGroup(cell);
            else if (c.name == materialFieldName)
                builder.setMaterial(cell);
            else if (c.name == imperviousnessFieldName)
                builder.setImperviousness(realCell(cell, c.name, builder));
            else if (c.name == tailwaterFieldName)
                builder.setTailwater(realCell(cell, c.name, builder));
            else if (c.name == yFieldName)
                builder.setY(realCell(cell, c.name, builder));
            else if (c.name == inletTimeFieldName)
                builder.setInletTime(realCell(cell, c.name, builder));
            else if (c.field == nullptr)
                builder.setParent(integerCell(cell, c.name, builder));
            else if (c.field->type == FieldType::integer)
                builder.setInteger(*c.field, integerCell(cell, c.name, builder));
            else
                builder.setReal(*c.field, realCell(cell, c.name, builder),
                                c.name == c.field->name ? std::string_view{} : c.name);
        }
        return builder.finish();
    }

    std::shared_ptr<const std::string> file_;
    std::vector<ElementInput> &elements_;
    std::vector<Column> columns_;
    std::vector<std::string> cells_;  // the row being read; strings kept for the next row
    std::size_t cellCount_ = 0;
    std::size_t line_ = 1;            // line being fed
    std::size_t rowLine_ = 1;         // line on which the row's first cell ends
    std::size_t lastRowEndLine_ = 0;  // line on which the last complete row ended
    std::exception_ptr failure_;
};

}  // namespace

void readElementsCsv(ByteSource &source, std::vector<ElementInput> &elements)
{
    CsvParser parser;
    RowReader rows(source.name(), elements);
    std::vector<char> buffer(readChunk);
    std::size_t line = 1;
    std::size_t column = 1;  // of the next byte fed, in its line
    bool first = true;
    while (const std::size_t filled = source.read(buffer.data(), buffer.size())) {
        std::string_view chunk(buffer.data(), filled);
        constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";  // spreadsheets write one
        if (first && chunk.starts_with(byteOrderMark))
            chunk.remove_prefix(byteOrderMark.size());
        first = false;
        // Fed a line at a time, so that every row and error can be placed.
        while (!chunk.empty()) {
            const std::size_t newline = chunk.find('\n');
            const std::string_view piece =
                chunk.substr(0, newline == chunk.npos ? chunk.size() : newline + 1);
            chunk.remove_prefix(piece.size());
            rows.setLine(line);
            const std::size_t parsed = csv_parse(parser.get(), piece.data(), piece.size(),
                                                 RowReader::onCell, RowReader::onRowEnd, &rows);
            rows.raiseFailure();
            const TextPosition at{static_cast<std::uint32_t>(line),
                                  static_cast<std::uint32_t>(column + parsed)};
            if (parsed < piece.size())
                throw InputError(fmt::format("{}: malformed CSV: {}", placeText(rows.file(), at),
                                             csvErrorText(csv_error(parser.get()))),
                                 partsIn(rows.file(), at.line, at.column));
            if (parser.cellBytesSoFar() > longestCell)
                throw InputError(
                    fmt::format(
                        "{}: a cell longer than {} bytes: no field of an element is that long",
                        placeText(rows.file(), {at.line, 0}), longestCell),
                    partsIn(rows.file(), at.line));
            if (piece.ends_with('\n')) {
                ++line;
                column = 1;
            } else {
                column += piece.size();
            }
        }
    }
    rows.setLine(line);
    const std::size_t rowStart = rows.rowStartLine();
    if (csv_fini(parser.get(), RowReader::onCell, RowReader::onRowEnd, &rows) != 0)
        throw InputError(
            fmt::format(
                "{}: malformed CSV: a quoted cell in the row starting on line {} is never closed",
                rows.file(), rowStart),
            partsIn(rows.file(), static_cast<std::uint32_t>(rowStart)));
    rows.raiseFailure();
    if (!rows.headerRead())
        throw InputError(fmt::format("{}: no header row", rows.file()), partsIn(rows.file()));
}

}  // namespace zev::cli
