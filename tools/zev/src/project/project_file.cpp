// Project files: JSON read as a stream of events with nlohmann-json's SAX interface, so that a
// project of a million elements costs no document tree and any structure it should not hold is
// refused as soon as it opens.
//
//   { "title": "...", "system": { SystemParam fields }, "elements": [ { ManholeSewer inputs,
//     "parent": id }, ... ] }      or "elementsCsv": "file.csv" in place of "elements".
#include <algorithm>
#include <array>
#include <bitset>
#include <functional>
#include <iterator>
#include <limits>
#include <new>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "project/elements_csv.hpp"
#include "base/errors.hpp"
#include "project/field_tables.hpp"
#include "project/field_values.hpp"
#include "base/name_suggestion.hpp"
#include "project/plan_data.hpp"
#include "project/storm_file.hpp"
#include "base/printable.hpp"
#include "project/project.hpp"

namespace zev::cli {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t readChunk = 64 * 1024;  // bytes read from the file at a time
// No value of a project comes near these; beyond them the text is not a project.
constexpr std::size_t longestText = 64 * 1024;  // bytes of one JSON string, key or value
constexpr std::size_t longestBareToken = 400;   // characters of one number or literal
// More keys than an element has input fields means the object is not an element; its keys are
// not kept beyond this.
constexpr std::size_t mostElementKeys = 2 * elementFieldCount;
constexpr std::size_t intensityTablePoints = 7;

constexpr std::array<std::string_view, 6 + planProjectKeys.size()> projectKeys{"title",
                                                                               "system",
                                                                               "elements",
                                                                               "elementsCsv",
                                                                               planProjectKeys[0],
                                                                               planProjectKeys[1],
                                                                               planProjectKeys[2],
                                                                               planProjectKeys[3],
                                                                               planProjectKeys[4],
                                                                               "storms",
                                                                               "designStorm"};
enum ProjectKey : std::size_t {
    titleKey,
    systemKey,
    elementsKey,
    elementsCsvKey,
    projectNameKey,
    engineerKey,
    dateKey,
    crsKey,
    checksKey,
    stormsKey,
    designStormKey
};
static_assert(projectKeys[checksKey] == "checks" && projectKeys[projectNameKey] == "project");
static_assert(projectKeys[stormsKey] == "storms" && projectKeys[designStormKey] == "designStorm");

// The bytes of the project as nlohmann's lexer takes them, one at a time, with the place where
// the latest value and the latest '{' or '[' began: the lexer reports no place to a SAX handler.
class ScannedJson {
public:
    explicit ScannedJson(ByteSource &source) : source_(source), buffer_(readChunk) {}

    bool atEnd() { return next_ == filled_ && !refill(); }
    const char &current() const { return buffer_[next_]; }
    void advance()
    {
        track(buffer_[next_]);
        ++next_;
    }
    TextPosition valueStart() const { return valueStart_; }
    TextPosition structureStart() const { return structureStart_; }
    TextPosition here() const { return here_; }
    const std::string &name() const { return source_.name(); }

private:
    bool refill()
    {
        if (ended_)
            return false;
        filled_ = source_.read(buffer_.data(), buffer_.size());
        next_ = 0;
        ended_ = filled_ == 0;
        return !ended_;
    }

    [[noreturn]] void tooLong(const char *what, std::size_t limit) const
    {
        throw InputError(
            fmt::format("{}: {} longer than {} bytes: no value of a project is that long",
                        placeText(name(), valueStart_), what, limit));
    }

    void track(char c)
    {
        const TextPosition at = here_;
        if (c == '\n') {
            ++here_.line;
            here_.column = 1;
        } else {
            ++here_.column;
        }
        if (inText_) {
            if (++tokenBytes_ > longestText)
                tooLong("a text", longestText);
            if (escape_)
                escape_ = false;
            else if (c == '\\')
                escape_ = true;
            else if (c == '"')
                inText_ = false;
            return;
        }
        switch (c) {
        case '"':
            inText_ = true;
            inBare_ = false;
            tokenBytes_ = 0;
            valueStart_ = at;
            return;
        case '{':
        case '[':
            structureStart_ = at;
            inBare_ = false;
            return;
        case '}':
        case ']':
        case ',':
        case ':':
        case ' ':
        case '\t':
        case '\n':
        case '\r': inBare_ = false; return;
        default:
            if (!inBare_) {
                inBare_ = true;
                tokenBytes_ = 0;
                valueStart_ = at;
            }
            if (++tokenBytes_ > longestBareToken)
                tooLong("a number or word", longestBareToken);
        }
    }

    ByteSource &source_;
    std::vector<char> buffer_;
    std::size_t next_ = 0;
    std::size_t filled_ = 0;
    bool ended_ = false;
    TextPosition here_{1, 1};
    TextPosition valueStart_{1, 1};
    TextPosition structureStart_{1, 1};
    bool inText_ = false;
    bool escape_ = false;
    bool inBare_ = false;
    std::size_t tokenBytes_ = 0;
};

// An input iterator over ScannedJson, the form of input nlohmann's parser takes.
class JsonByte {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char *;
    using reference = const char &;

    JsonByte() = default;
    explicit JsonByte(ScannedJson *text) : text_(text) {}
    reference operator*() const { return text_->current(); }
    JsonByte &operator++()
    {
        text_->advance();
        return *this;
    }
    JsonByte operator++(int)
    {
        JsonByte before = *this;
        ++*this;
        return before;
    }
    bool operator==(const JsonByte &other) const { return atEnd() == other.atEnd(); }

private:
    bool atEnd() const { return text_ == nullptr || text_->atEnd(); }
    ScannedJson *text_ = nullptr;
};

// One value of a key, as the parser delivered it.
struct Scalar {
    enum class Kind { null, boolean, integer, unsignedInteger, real, text } kind = Kind::null;
    bool boolean = false;
    std::int64_t integer = 0;
    std::uint64_t unsignedInteger = 0;
    double real = 0;
    std::string text;  // a string's text; a real number's literal as written
    TextPosition at;
};

// A short rendering of a value for messages.
std::string shown(const Scalar &v)
{
    switch (v.kind) {
    case Scalar::Kind::null: return "null";
    case Scalar::Kind::boolean: return v.boolean ? "true" : "false";
    case Scalar::Kind::integer: return fmt::format("{}", v.integer);
    case Scalar::Kind::unsignedInteger: return fmt::format("{}", v.unsignedInteger);
    case Scalar::Kind::real: return printable(v.text, excerptLength);
    case Scalar::Kind::text: return quotedExcerpt(v.text);
    }
    return "?";
}

// Where a value is refused: the label of its element or block. Made only for a message, since
// formatting it for every value read would cost more than reading the project.
using Label = std::function<std::string()>;

std::int32_t integerValue(const Scalar &v, std::string_view field, const Label &label)
{
    const auto wrong = [&](const char *why) {
        return InputError(fmt::format("{}: \"{}\" must be a whole number, {} (got {})", label(),
                                      field, why, shown(v)));
    };
    constexpr auto lowest = std::numeric_limits<std::int32_t>::min();
    constexpr auto highest = std::numeric_limits<std::int32_t>::max();
    switch (v.kind) {
    case Scalar::Kind::integer:
        if (v.integer < lowest || v.integer > highest)
            throw wrong("within the 32-bit range");
        return static_cast<std::int32_t>(v.integer);
    case Scalar::Kind::unsignedInteger:
        if (v.unsignedInteger > std::uint64_t{highest})
            throw wrong("within the 32-bit range");
        return static_cast<std::int32_t>(v.unsignedInteger);
    case Scalar::Kind::real:
        // Digits alone beyond 64 bits reach the handler as a real.
        if (v.text.find_first_of(".eE") == std::string::npos)
            throw wrong("within the 32-bit range");
        throw wrong("without a fraction");
    default: throw wrong("not text or another kind of value");
    }
}

double realValue(const Scalar &v, std::string_view field, const Label &label)
{
    switch (v.kind) {
    case Scalar::Kind::integer: return static_cast<double>(v.integer);
    case Scalar::Kind::unsignedInteger: return static_cast<double>(v.unsignedInteger);
    case Scalar::Kind::real:
        if (!std::isfinite(v.real))
            throw InputError(fmt::format("{}: \"{}\" must be a finite number (got {})", label(),
                                         field, shown(v)));
        return v.real;
    default:
        throw InputError(
            fmt::format("{}: \"{}\" must be a number (got {})", label(), field, shown(v)));
    }
}

// Of the two intensity relations, the fields of the one not in use may be left out.
// The fields of the intensity relation, which the storms give when a project has them.
bool intensityField(std::string_view name)
{
    return name == "useIdfTable" || name == "idfTable" || name == "idfCoeff1" ||
           name == "idfCoeff2" || name == "idfTimeOffset" || name == "idfExponent";
}

bool requiredSystemField(std::string_view name, bool tableInUse)
{
    if (name == "idfTable")
        return tableInUse;
    if (name == "idfCoeff1" || name == "idfCoeff2" || name == "idfTimeOffset" ||
        name == "idfExponent")
        return !tableInUse;
    return true;
}

const FieldsByName &systemByName()
{
    static const FieldsByName fields(systemFields());
    return fields;
}

const FieldsByName &elementByName()
{
    static const FieldsByName fields(elementFields());
    return fields;
}

// What a value of the key being read must be, in words, for the message that refuses another.
std::string expectedRootValue(std::size_t key)
{
    switch (key) {
    case titleKey: return "\"title\" must be text";
    case systemKey: return "\"system\" must be a JSON object";
    case elementsKey: return "\"elements\" must be an array of element objects";
    case elementsCsvKey: return "\"elementsCsv\" must be a file name";
    case crsKey: return crsRule();
    case checksKey: return "\"checks\" must be a JSON object of limits";
    case stormsKey: return "\"storms\" must be an array of storms";
    case designStormKey: return "\"designStorm\" must be text naming one of the storms";
    default: return fmt::format("\"{}\" must be text", projectKeys[key]);
    }
}

std::string intensityTableRule()
{
    return "\"idfTable\" must be an array of exactly 7 intensities (in/hr at 5, 10, 20, 30, 40, 60 "
           "and 120 min)";
}

// The SAX handler: builds the project as the parser reports keys and values, and refuses at once
// whatever a project cannot hold. Every structure that opens where it does not belong is refused
// when it opens, so nesting never goes deeper than a project's three levels.
class ProjectReader {
public:
    ProjectReader(ScannedJson &text, ByteSource *externalCsv, const CsvOpener &openCsv)
        : text_(text),
          file_(std::make_shared<const std::string>(text.name())),
          externalCsv_(externalCsv),
          openCsv_(openCsv)
    {
    }

    Project finish()
    {
        if (place_ != Place::done)
            fail(text_.here(), "the project ends before its closing '}'");
        if (!rootSeen_.test(systemKey))
            fail({}, "no \"system\" parameters");
        checkSystemComplete();
        if (rootSeen_.test(stormsKey))
            project_.storms =
                storms::stormsFromJson(stormsValue_, designStorm_, placeText(*file_, stormsAt_));
        else if (designStorm_)
            fail({}, "\"designStorm\" without \"storms\"");
        if (rootSeen_.test(checksKey))
            checkLimitsConsistent(project_.checks, *file_);
        if (externalCsv_ != nullptr) {
            readElementsCsv(*externalCsv_, project_.elements);
        } else if (rootSeen_.test(elementsCsvKey)) {
            const std::unique_ptr<ByteSource> csv = openCsv_(csvName_);
            readElementsCsv(*csv, project_.elements);
        } else if (!rootSeen_.test(elementsKey)) {
            fail({}, "no \"elements\" and no \"elementsCsv\"");
        }
        checkElementPlanData(project_);
        if (project_.storms.empty())
            for (const ElementInput &e : project_.elements)
                if (e.soil)
                    throw InputError(fmt::format(
                        "{}: gives its soil group and imperviousness, whose runoff coefficient "
                        "follows a storm's return period: give the project \"storms\", or "
                        "caFactor1",
                        e.label()));
        return std::move(project_);
    }

    // One entry of "elements" alone, numbered `entry` (editing.cpp's entry point).
    void readEntryAlone(std::uint32_t entry)
    {
        place_ = Place::elements;
        entries_ = entry - 1;
    }
    std::vector<ElementInput> &elementsRead() { return project_.elements; }

    // nlohmann's SAX interface.
    bool null() { return scalar(Scalar{}); }
    bool boolean(bool b)
    {
        Scalar v;
        v.kind = Scalar::Kind::boolean;
        v.boolean = b;
        return scalar(std::move(v));
    }
    bool number_integer(std::int64_t n)
    {
        Scalar v;
        v.kind = Scalar::Kind::integer;
        v.integer = n;
        return scalar(std::move(v));
    }
    bool number_unsigned(std::uint64_t n)
    {
        Scalar v;
        v.kind = Scalar::Kind::unsignedInteger;
        v.unsignedInteger = n;
        return scalar(std::move(v));
    }
    bool number_float(double d, const std::string &literal)
    {
        Scalar v;
        v.kind = Scalar::Kind::real;
        v.real = d;
        v.text = literal;
        return scalar(std::move(v));
    }
    bool string(std::string &s)
    {
        Scalar v;
        v.kind = Scalar::Kind::text;
        v.text = std::move(s);
        return scalar(std::move(v));
    }
    bool binary(json::binary_t &) { return scalar(Scalar{}); }
    bool start_object(std::size_t) { return structure('{'); }
    bool start_array(std::size_t) { return structure('['); }
    bool end_object();
    bool end_array();
    bool key(std::string &k);
    bool parse_error(std::size_t, const std::string &token, const nlohmann::detail::exception &e)
    {
        if (dynamic_cast<const json::out_of_range *>(&e) != nullptr)
            fail(text_.valueStart(),
                 fmt::format("{} is beyond the range of a double: numbers must be finite",
                             printable(token, excerptLength)));
        // "[json.exception.parse_error.101] parse error at line L, column C: ...": the part after
        // the bracket, escaped, since it quotes the bytes last read.
        std::string what = e.what();
        if (const auto end = what.find("] "); end != std::string::npos)
            what.erase(0, end + 2);
        throw InputError(fmt::format("{}: malformed JSON: {}", text_.name(), printable(what, 300)));
    }

private:
    enum class Place { top, root, system, intensityTable, checks, storms, elements, element, done };

    // A key of an element and its value, kept until the element closes: its id, wherever it
    // stands among the keys, then names the element in every message about it.
    struct ElementKey {
        std::string name;
        TextPosition keyAt;
        Scalar value;
    };

    [[noreturn]] void fail(TextPosition at, const std::string &what) const
    {
        throw InputError(fmt::format("{}: {}", placeText(*file_, at), what));
    }

    std::string systemLabel(TextPosition at) const
    {
        return fmt::format("{}: \"system\"", placeText(*file_, at));
    }

    bool scalar(Scalar v);
    bool structure(char opening);
    void readRootKey(const std::string &k);
    void readSystemKey(const std::string &k);
    void readChecksKey(const std::string &k);
    void rootValue(Scalar &v);
    void systemValue(const Scalar &v);
    void intensityValue(const Scalar &v);
    void stormValue(Scalar &v);
    void startElement();
    void finishElement();
    void checkSystemComplete() const;

    ScannedJson &text_;
    std::shared_ptr<const std::string> file_;
    ByteSource *externalCsv_;
    const CsvOpener &openCsv_;
    Project project_;
    Place place_ = Place::top;

    std::bitset<projectKeys.size()> rootSeen_;
    std::size_t rootKey_ = 0;
    std::string csvName_;

    // The storms array, small by nature, read into a document tree and checked when it closes.
    json stormsValue_;
    std::optional<nlohmann::detail::json_sax_dom_parser<json>> stormsDom_;
    std::size_t stormsDepth_ = 0;
    TextPosition stormsAt_;
    std::optional<std::string> designStorm_;

    std::vector<std::string> checksSeen_;  // the limits given, at most the four there are
    std::string checksKey_;

    std::bitset<64> systemSeen_;  // by index in systemFields()
    const FieldInfo *systemField_ = nullptr;
    std::size_t intensityPoints_ = 0;

    std::uint32_t entries_ = 0;
    TextPosition elementStart_;
    std::vector<ElementKey> elementKeys_;
    std::size_t elementKeyCount_ = 0;
};

bool ProjectReader::key(std::string &k)
{
    switch (place_) {
    case Place::root: readRootKey(k); break;
    case Place::system: readSystemKey(k); break;
    case Place::checks: readChecksKey(k); break;
    case Place::storms: stormsDom_->key(k); break;
    case Place::element: {
        if (elementKeyCount_ == mostElementKeys)
            fail(text_.valueStart(),
                 fmt::format(
                     "entry {} of \"elements\": more than {} keys, more than an element has fields",
                     entries_, mostElementKeys));
        if (elementKeyCount_ == elementKeys_.size())
            elementKeys_.emplace_back();
        ElementKey &slot = elementKeys_[elementKeyCount_++];
        slot.name = std::move(k);
        slot.keyAt = text_.valueStart();
        break;
    }
    default: break;  // keys arrive only inside objects
    }
    return true;
}

void ProjectReader::readRootKey(const std::string &k)
{
    const TextPosition at = text_.valueStart();
    const auto known = std::find(projectKeys.begin(), projectKeys.end(), k);
    if (known == projectKeys.end()) {
        const std::string hint = nearestName(k, projectKeys);
        fail(at, fmt::format("unknown key {}{}", quotedExcerpt(k),
                             hint.empty() ? "" : fmt::format("; did you mean \"{}\"?", hint)));
    }
    rootKey_ = static_cast<std::size_t>(known - projectKeys.begin());
    if (rootSeen_.test(rootKey_))
        fail(at, fmt::format("the key \"{}\" appears twice in the project", k));
    const bool elementsKeyHere = rootKey_ == elementsKey || rootKey_ == elementsCsvKey;
    if (elementsKeyHere &&
        (externalCsv_ != nullptr || rootSeen_.test(elementsKey) || rootSeen_.test(elementsCsvKey)))
        fail(at, "the elements are given more than once (\"elements\", \"elementsCsv\" or "
                 "--elements): give them in "
                 "one place");
    rootSeen_.set(rootKey_);
}

void ProjectReader::readSystemKey(const std::string &k)
{
    const TextPosition at = text_.valueStart();
    const FieldInfo *field = systemByName().find(k);
    if (field == nullptr || !isInput(*field))
        throw InputError(
            fmt::format("{}: {}", systemLabel(at), unknownFieldMessage(k, systemFields())));
    const auto index = static_cast<std::size_t>(field - systemFields().data());
    if (systemSeen_.test(index))
        throw InputError(fmt::format("{}: \"{}\" is given twice", systemLabel(at), k));
    systemSeen_.set(index);
    systemField_ = field;
}

bool ProjectReader::structure(char opening)
{
    const TextPosition at = text_.structureStart();
    const char *kind = opening == '{' ? "an object" : "an array";
    switch (place_) {
    case Place::top:
        if (opening != '{')
            fail(at, "a project must be a JSON object with \"system\" and \"elements\"");
        place_ = Place::root;
        return true;
    case Place::root:
        if (rootKey_ == systemKey && opening == '{') {
            place_ = Place::system;
            return true;
        }
        if (rootKey_ == checksKey && opening == '{') {
            place_ = Place::checks;
            return true;
        }
        if (rootKey_ == stormsKey && opening == '[') {
            stormsAt_ = at;
            stormsDom_.emplace(stormsValue_, false);
            stormsDom_->start_array(static_cast<std::size_t>(-1));
            stormsDepth_ = 1;
            place_ = Place::storms;
            return true;
        }
        if (rootKey_ == elementsKey && opening == '[') {
            project_.elements.reserve(1024);
            place_ = Place::elements;
            return true;
        }
        fail(at, fmt::format("{} (got {})", expectedRootValue(rootKey_), kind));
    case Place::system:
        if (systemField_->type == FieldType::realTable7 && opening == '[') {
            intensityPoints_ = 0;
            place_ = Place::intensityTable;
            return true;
        }
        if (systemField_->type == FieldType::realTable7)
            throw InputError(
                fmt::format("{}: {}, got {}", systemLabel(at), intensityTableRule(), kind));
        throw InputError(fmt::format("{}: \"{}\" must be a number (got {})", systemLabel(at),
                                     systemField_->name, kind));
    case Place::intensityTable:
        throw InputError(fmt::format("{}: \"idfTable[{}]\" must be a number (got {})",
                                     systemLabel(at), intensityPoints_, kind));
    case Place::checks:
        setCheckLimit(project_.checks, checksKey_, std::nullopt, kind, placeText(*file_, at));
        return true;
    case Place::storms:
        if (++stormsDepth_ > storms::stormsDepth)
            fail(at, "\"storms\" nests deeper than a storm's intensity table");
        if (opening == '{')
            stormsDom_->start_object(static_cast<std::size_t>(-1));
        else
            stormsDom_->start_array(static_cast<std::size_t>(-1));
        return true;
    case Place::elements:
        if (opening == '{') {
            startElement();
            return true;
        }
        fail(at, fmt::format("entry {} of \"elements\": an element must be a JSON object (got {})",
                             entries_ + 1, kind));
    case Place::element: {
        const ElementKey &k = elementKeys_[elementKeyCount_ - 1];
        const bool whole = k.name == "id" || k.name == parentFieldName;
        fail(at, fmt::format("entry {} of \"elements\": {} must be {} (got {})", entries_,
                             quotedExcerpt(k.name),
                             k.name == nameFieldName ? "text"
                             : whole                 ? "a whole number"
                                                     : "a number",
                             kind));
    }
    case Place::done: break;
    }
    return true;
}

bool ProjectReader::scalar(Scalar v)
{
    v.at = text_.valueStart();
    switch (place_) {
    case Place::top: fail(v.at, "a project must be a JSON object with \"system\" and \"elements\"");
    case Place::root: rootValue(v); return true;
    case Place::checks: {
        std::optional<double> number;
        if (v.kind == Scalar::Kind::integer || v.kind == Scalar::Kind::unsignedInteger ||
            v.kind == Scalar::Kind::real)
            number = realValue(v, checksKey_, [&] { return placeText(*file_, v.at); });
        setCheckLimit(project_.checks, checksKey_, number, shown(v), placeText(*file_, v.at));
        return true;
    }
    case Place::system: systemValue(v); return true;
    case Place::intensityTable: intensityValue(v); return true;
    case Place::storms: stormValue(v); return true;
    case Place::elements:
        fail(v.at,
             fmt::format("entry {} of \"elements\": an element must be a JSON object (got {})",
                         entries_ + 1, shown(v)));
    case Place::element: elementKeys_[elementKeyCount_ - 1].value = std::move(v); return true;
    case Place::done: break;
    }
    return true;
}

void ProjectReader::rootValue(Scalar &v)
{
    const std::string at = placeText(*file_, v.at);
    const bool text = v.kind == Scalar::Kind::text;
    switch (rootKey_) {
    case titleKey:
        if (!text)
            break;
        project_.title = std::move(v.text);
        return;
    case elementsCsvKey:
        if (!text)
            break;
        csvName_ = std::move(v.text);
        return;
    case projectNameKey:
    case engineerKey:
    case dateKey: {
        if (!text)
            break;
        std::string checked = checkedProjectText(projectKeys[rootKey_], std::move(v.text), at);
        ProjectInfo &info = project_.info;
        (rootKey_ == projectNameKey ? info.project
         : rootKey_ == engineerKey  ? info.engineer
                                    : info.date) = std::move(checked);
        return;
    }
    case designStormKey:
        if (!text)
            break;
        designStorm_ = std::move(v.text);
        return;
    case crsKey: {
        std::optional<std::int32_t> code;
        if (v.kind == Scalar::Kind::integer)
            code = crsFromNumber(v.integer);
        else if (v.kind == Scalar::Kind::unsignedInteger)  // how the parser gives 2263
            code = crsFromNumber(static_cast<std::int64_t>(std::min<std::uint64_t>(
                v.unsignedInteger, std::numeric_limits<std::int64_t>::max())));
        else if (text)
            code = crsFromText(v.text);
        if (!code)
            break;
        project_.info.crs = code;
        return;
    }
    default: break;
    }
    fail(v.at, fmt::format("{} (got {})", expectedRootValue(rootKey_), shown(v)));
}

void ProjectReader::readChecksKey(const std::string &k)
{
    if (std::find(checksSeen_.begin(), checksSeen_.end(), k) != checksSeen_.end())
        fail(text_.valueStart(), fmt::format("\"checks\": \"{}\" is given twice", k));
    // An unknown limit is refused with its value; the four known ones are all there can be.
    if (checksSeen_.size() < 4)
        checksSeen_.push_back(k);
    checksKey_ = k;
}

void ProjectReader::systemValue(const Scalar &v)
{
    const std::string label = systemLabel(v.at);
    const FieldInfo &field = *systemField_;
    switch (field.type) {
    case FieldType::integer:
        setInteger(&project_.system, field.offset,
                   integerValue(v, field.name, [&] { return label; }));
        break;
    case FieldType::real:
        setReal(&project_.system, field.offset, realValue(v, field.name, [&] { return label; }));
        break;
    case FieldType::realTable7:
        throw InputError(fmt::format("{}: {}, got {}", label, intensityTableRule(), shown(v)));
    case FieldType::flowState: break;  // the block holds none
    }
}

void ProjectReader::intensityValue(const Scalar &v)
{
    const std::string label = systemLabel(v.at);
    if (intensityPoints_ == intensityTablePoints)
        throw InputError(fmt::format("{}: {}, got more", label, intensityTableRule()));
    const double intensity =
        realValue(v, fmt::format("idfTable[{}]", intensityPoints_), [&] { return label; });
    setReal(&project_.system, systemField_->offset + intensityPoints_ * sizeof(double), intensity);
    ++intensityPoints_;
}

void ProjectReader::stormValue(Scalar &v)
{
    switch (v.kind) {
    case Scalar::Kind::null: stormsDom_->null(); break;
    case Scalar::Kind::boolean: stormsDom_->boolean(v.boolean); break;
    case Scalar::Kind::integer: stormsDom_->number_integer(v.integer); break;
    case Scalar::Kind::unsignedInteger: stormsDom_->number_unsigned(v.unsignedInteger); break;
    case Scalar::Kind::real: stormsDom_->number_float(v.real, v.text); break;
    case Scalar::Kind::text: stormsDom_->string(v.text); break;
    }
}

void ProjectReader::startElement()
{
    ++entries_;
    elementStart_ = text_.structureStart();
    elementKeyCount_ = 0;
    place_ = Place::element;
}

void ProjectReader::finishElement()
{
    ElementBuilder builder(SourcePlace{file_, elementStart_, entries_});
    const std::span<const ElementKey> keys(elementKeys_.data(), elementKeyCount_);
    const Label builderLabel = [&] { return builder.label(); };
    // The id and the name first, so that every later message names the element.
    for (const ElementKey &k : keys)
        if (k.name == "id") {
            builder.readAt(k.value.at);
            builder.setId(integerValue(k.value, "id", builderLabel));
        }
    for (const ElementKey &k : keys)
        if (k.name == nameFieldName) {
            builder.readAt(k.value.at);
            if (k.value.kind != Scalar::Kind::text)
                builder.fail(
                    fmt::format("\"{}\" must be text (got {})", nameFieldName, shown(k.value)));
            builder.setName(k.value.text);
        }
    for (const ElementKey &k : keys) {
        if (k.name == "id" || k.name == nameFieldName)
            continue;
        builder.readAt(k.value.at);
        if (k.name == parentFieldName) {
            builder.setParent(integerValue(k.value, k.name, builderLabel));
            continue;
        }
        if (k.name == soilGroupFieldName) {
            if (k.value.kind != Scalar::Kind::text)
                builder.fail(fmt::format("\"{}\" must be text, A, B, C or D (got {})",
                                         soilGroupFieldName, shown(k.value)));
            builder.setSoilGroup(k.value.text);
            continue;
        }
        if (k.name == imperviousnessFieldName) {
            builder.setImperviousness(realValue(k.value, k.name, builderLabel));
            continue;
        }
        if (k.name == xFieldName || k.name == yFieldName) {
            const double v = realValue(k.value, k.name, builderLabel);
            if (k.name == xFieldName)
                builder.setX(v);
            else
                builder.setY(v);
            continue;
        }
        const FieldInfo *field = elementByName().find(k.name);
        if (field == nullptr || !isInput(*field)) {
            builder.readAt(k.keyAt);
            builder.fail(unknownFieldMessage(k.name, elementFields(), elementExtraNames));
        }
        if (field->type == FieldType::integer)
            builder.setInteger(*field, integerValue(k.value, k.name, builderLabel));
        else
            builder.setReal(*field, realValue(k.value, k.name, builderLabel));
    }
    project_.elements.push_back(builder.finish());
}

bool ProjectReader::end_object()
{
    switch (place_) {
    case Place::root: place_ = Place::done; break;
    case Place::system: place_ = Place::root; break;
    case Place::checks: place_ = Place::root; break;
    case Place::storms:
        stormsDom_->end_object();
        --stormsDepth_;
        break;
    case Place::element:
        finishElement();
        place_ = Place::elements;
        break;
    default: break;
    }
    return true;
}

bool ProjectReader::end_array()
{
    switch (place_) {
    case Place::elements: place_ = Place::root; break;
    case Place::storms:
        stormsDom_->end_array();
        if (--stormsDepth_ == 0) {
            stormsDom_.reset();
            place_ = Place::root;
        }
        break;
    case Place::intensityTable:
        if (intensityPoints_ != intensityTablePoints)
            throw InputError(fmt::format("{}: {}, got {} values",
                                         systemLabel(text_.structureStart()), intensityTableRule(),
                                         intensityPoints_));
        place_ = Place::system;
        break;
    default: break;
    }
    return true;
}

void ProjectReader::checkSystemComplete() const
{
    const FieldInfo &useTable = *systemByName().find("useIdfTable");
    const bool tableInUse =
        systemSeen_.test(static_cast<std::size_t>(&useTable - systemFields().data())) &&
        project_.system.useIdfTable != 0;
    const bool stormsGiven = rootSeen_.test(stormsKey);
    for (const FieldInfo &f : systemFields()) {
        const auto index = static_cast<std::size_t>(&f - systemFields().data());
        if (stormsGiven && intensityField(f.name)) {
            if (systemSeen_.test(index))
                throw InputError(fmt::format("{}: \"system\": \"{}\" with \"storms\": the storms "
                                             "give the intensity relations; leave it out of "
                                             "\"system\"",
                                             *file_, f.name));
            continue;
        }
        if (isInput(f) && requiredSystemField(f.name, tableInUse) && !systemSeen_.test(index))
            throw InputError(fmt::format("{}: \"system\": no \"{}\"", *file_, f.name));
    }
}

}  // namespace

std::string placeText(const std::string &file, TextPosition at)
{
    if (at.line == 0)
        return file;
    if (at.column == 0)
        return fmt::format("{}:{}", file, at.line);
    return fmt::format("{}:{}:{}", file, at.line, at.column);
}

std::string ElementInput::named() const
{
    const std::int32_t id = record.id;
    const std::string shownName =
        name.empty() ? std::string() : fmt::format(" {}", quotedExcerpt(name));
    if (place.entry != 0)
        return fmt::format("element {}{} (entry {} of \"elements\")", id, shownName, place.entry);
    return fmt::format("element {}{}", id, shownName);
}

std::string ElementInput::label() const
{
    const std::string at = place.file ? placeText(*place.file, place.at) : std::string("(no file)");
    return fmt::format("{}: {}", at, named());
}

std::string ElementInput::where() const
{
    if (place.entry != 0)
        return fmt::format("entry {} of \"elements\", line {}", place.entry, place.at.line);
    return fmt::format("line {}", place.at.line);
}

Project parseProject(ByteSource &source, ByteSource *elementsCsv, const CsvOpener &openCsv)
{
    ScannedJson text(source);
    ProjectReader reader(text, elementsCsv, openCsv);
    try {
        json::sax_parse(JsonByte(&text), JsonByte(), &reader);
        return reader.finish();
    } catch (const std::bad_alloc &) {
        throw InputError(fmt::format("{}: out of memory at line {} of the project", source.name(),
                                     text.here().line));
    }
}

ElementInput parseElementEntry(ByteSource &source, std::uint32_t entry)
{
    ScannedJson text(source);
    const CsvOpener none;
    ProjectReader reader(text, nullptr, none);
    reader.readEntryAlone(entry);
    json::sax_parse(JsonByte(&text), JsonByte(), &reader);
    if (reader.elementsRead().size() != 1)
        throw InputError(fmt::format("{}: an element must be one JSON object", source.name()));
    return std::move(reader.elementsRead().front());
}

Project loadProject(const fs::path &file, const std::optional<fs::path> &elementsCsv)
{
    InputFile project = InputFile::open(file);
    std::vector<FileId> files{project.id()};
    std::optional<InputFile> csv;
    if (elementsCsv) {
        csv.emplace(InputFile::open(*elementsCsv));
        files.push_back(csv->id());
    }
    const CsvOpener openNamedCsv = [&](const std::string &name) {
        auto named = std::make_unique<InputFile>(InputFile::openInside(
            file.parent_path(), name, fmt::format("{}: \"elementsCsv\"", project.name())));
        files.push_back(named->id());
        return std::unique_ptr<ByteSource>(std::move(named));
    };
    Project p = parseProject(project, csv ? &*csv : nullptr, openNamedCsv);
    p.files = std::move(files);
    return p;
}

}  // namespace zev::cli
