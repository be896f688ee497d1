#include "rainfall/csv_rows.hpp"

#include <algorithm>
#include <exception>
#include <new>
#include <utility>

#include <csv.h>
#include <fmt/format.h>

#include "base/errors.hpp"
#include "project/project.hpp"

namespace zev::cli::rainfall {

std::string_view trimmedCell(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == s.npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

namespace {

constexpr std::size_t readChunk = 16 * 1024;  // bytes read from the file at a time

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

// Collects the rows; libcsv is C, so what fails in its callbacks is kept and raised once it
// returns.
struct RowCollector {
    std::vector<CsvRow> rows;
    std::vector<std::string> cells;
    std::uint32_t line = 1;     // being fed
    std::uint32_t rowLine = 1;  // where the row's first cell ends
    std::exception_ptr failure;

    static void onCell(void *text, std::size_t length, void *self)
    {
        auto &c = *static_cast<RowCollector *>(self);
        if (c.failure)
            return;
        try {
            if (c.cells.empty())
                c.rowLine = c.line;
            c.cells.emplace_back(static_cast<const char *>(text), length);
        } catch (...) {
            c.failure = std::current_exception();
        }
    }
    static void onRowEnd(int, void *self)
    {
        auto &c = *static_cast<RowCollector *>(self);
        if (c.failure)
            return;
        try {
            const bool blank =
                std::all_of(c.cells.begin(), c.cells.end(),
                            [](const std::string &s) { return trimmedCell(s).empty(); });
            if (!blank)
                c.rows.push_back({c.rowLine, std::move(c.cells)});
            c.cells.clear();
        } catch (...) {
            c.failure = std::current_exception();
        }
    }
    void raiseFailure()
    {
        if (failure)
            std::rethrow_exception(std::exchange(failure, nullptr));
    }
};

}  // namespace

std::vector<CsvRow> csvRows(ByteSource &source, const CsvLimits &limits)
{
    CsvParser parser;
    RowCollector rows;
    std::vector<char> buffer(readChunk);
    std::uint64_t total = 0;
    std::uint32_t column = 1;  // of the next byte fed, in its line
    bool first = true;
    const auto refuse = [&](std::uint32_t column, const std::string &what) {
        throw InputError(fmt::format("{}: {}", placeText(source.name(), {rows.line, column}), what),
                         MessageParts{source.name(), rows.line, column, {}, {}, {}});
    };
    while (const std::size_t filled = source.read(buffer.data(), buffer.size())) {
        total += filled;
        if (total > limits.largestBytes)
            throw InputError(fmt::format("{}: more than {} bytes: not {}", source.name(),
                                         limits.largestBytes, limits.kind),
                             MessageParts{source.name(), 0, 0, {}, {}, {}});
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
            const std::size_t parsed =
                csv_parse(parser.get(), piece.data(), piece.size(), RowCollector::onCell,
                          RowCollector::onRowEnd, &rows);
            rows.raiseFailure();
            if (parsed < piece.size())
                refuse(column + static_cast<std::uint32_t>(parsed),
                       "malformed CSV: a quote inside an unquoted cell, or text after the closing "
                       "quote of a cell");
            if (parser.cellBytesSoFar() > limits.longestCell)
                refuse(0, fmt::format("a cell longer than {} bytes", limits.longestCell));
            if (piece.ends_with('\n')) {
                ++rows.line;
                column = 1;
            } else {
                column += static_cast<std::uint32_t>(piece.size());
            }
        }
    }
    if (csv_fini(parser.get(), RowCollector::onCell, RowCollector::onRowEnd, &rows) != 0)
        refuse(0, "malformed CSV: a quoted cell is never closed");
    rows.raiseFailure();
    return std::move(rows.rows);
}

}  // namespace zev::cli::rainfall
