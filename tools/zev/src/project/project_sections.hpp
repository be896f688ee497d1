// The sections of a project file, each read by a unit of its own:
//
//   { "title": ..., "system": { SystemSection }, "checks": { ChecksSection },
//     "storms": [ StormsSection ], "revisions": [ RevisionsSection ],
//     "elements": [ ElementsSection: { ElementEntrySection }, ... ],
//     "elementsCsv", "designStorm", "project", "engineer", "license", "firm", "date",
//     "crs" }   (RootSection)
//
// Each takes the keys and values of its own structure and refuses, with the file's messages,
// whatever it cannot hold.
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "project/field_tables.hpp"
#include "project/json_sections.hpp"
#include "project/project.hpp"

namespace zev::cli {

// "system": the fields of the parameter block, each once; "idfTable" exactly 7 intensities. A
// field given replaces that field of `system` alone.
class SystemSection final : public Section {
public:
    SystemSection(const JsonContext &json, SystemParam &system);
    void key(std::string &k) override;
    void value(Scalar &v) override;
    Section &open(char opening, TextPosition at) override;

    // No field of the intensity relation, which the storms give when a project has them.
    void checkNoIntensityFields() const;
    // Every input field there, but those of the intensity relation not in use (all of them when
    // `stormsGiven`, in which case none of them may be there).
    void checkComplete(bool stormsGiven) const;

private:
    // The intensities of "idfTable", one by one.
    class IntensityTable final : public Section {
    public:
        explicit IntensityTable(SystemSection &system) : system_(system) {}
        void begin() { points_ = 0; }
        void key(std::string &) override {}
        void value(Scalar &v) override;
        Section &open(char opening, TextPosition at) override;
        void close() override;

    private:
        SystemSection &system_;
        std::size_t points_ = 0;
    };

    Placed placed(TextPosition at) const;

    const JsonContext &json_;
    SystemParam &system_;
    std::bitset<64> seen_;  // by index in systemFields()
    const FieldInfo *field_ = nullptr;
    IntensityTable table_{*this};
};

// "checks": the limits of the report's checks, each once, into `limits`.
class ChecksSection final : public Section {
public:
    ChecksSection(const JsonContext &json, CheckLimits &limits) : json_(json), limits_(limits) {}
    void key(std::string &k) override;
    void value(Scalar &v) override;
    Section &open(char opening, TextPosition at) override;

private:
    const JsonContext &json_;
    CheckLimits &limits_;
    std::vector<std::string> seen_;  // the limits given, at most the ones there are
    std::string key_;
};

// "storms": small by nature, read into a document tree, checked once the project is read.
class StormsSection final : public Section {
public:
    explicit StormsSection(const JsonContext &json) : json_(json) {}
    // The array opens at `at`.
    void begin(TextPosition at);
    void key(std::string &k) override { key_ = std::move(k); }
    void value(Scalar &v) override;
    Section &open(char opening, TextPosition at) override;
    void close() override { open_.pop_back(); }

    // The storms, the design storm first, as storms::stormsFromJson() reads them.
    std::vector<Storm> storms(const std::optional<std::string> &designStorm,
                              const RainfallOpener &openRainfall = {}) const;

private:
    nlohmann::json &add(nlohmann::json value);

    const JsonContext &json_;
    nlohmann::json value_;
    std::vector<nlohmann::json *> open_;  // the arrays and objects open, the outermost first
    std::string key_;                     // of the value next added to an object
    TextPosition at_;
};

// What "revisions" must be, for the message that refuses another value.
inline constexpr const char *revisionsRule =
    "\"revisions\" must be an array of revisions, each {\"number\", \"date\", \"description\"}";

// "revisions": the issues the cover lists, each an object of its three texts, all given, into
// `revisions` (replacing what it held).
class RevisionsSection final : public Section {
public:
    RevisionsSection(const JsonContext &json, std::vector<Revision> &revisions)
        : json_(json), revisions_(revisions)
    {
    }
    // The array opens.
    void begin();
    void key(std::string &k) override;
    void value(Scalar &v) override;
    Section &open(char opening, TextPosition at) override;
    // An entry closes, or the array.
    void close() override;

private:
    // "p.json:4:20: \"revisions\" entry 2", for messages about the entry being read.
    std::string entryLabel(TextPosition at) const;

    const JsonContext &json_;
    std::vector<Revision> &revisions_;
    bool inEntry_ = false;
    TextPosition entryAt_;
    std::string key_;
    std::bitset<3> seen_;  // by index in revisionKeys
};

// One entry of "elements": its keys kept until it closes, when its id, wherever it stands among
// the keys, then names the element in every message about it.
class ElementEntrySection final : public Section {
public:
    ElementEntrySection(const JsonContext &json, std::vector<ElementInput> &elements)
        : json_(json), elements_(elements)
    {
    }
    // Entry `entry` of "elements" (from 1) opens at `at`.
    void begin(std::uint32_t entry, TextPosition at);
    void key(std::string &k) override;
    void value(Scalar &v) override { keys_[keyCount_ - 1].value = std::move(v); }
    Section &open(char opening, TextPosition at) override;
    void close() override;

private:
    struct EntryKey {
        std::string name;
        TextPosition keyAt;
        Scalar value;
    };

    const JsonContext &json_;
    std::vector<ElementInput> &elements_;
    std::uint32_t entry_ = 0;
    TextPosition start_;
    std::vector<EntryKey> keys_;  // strings kept for the next entry
    std::size_t keyCount_ = 0;
};

// "elements": an array of element objects, appended to `elements`. `entriesBefore` counts the
// entries before the first, for messages.
class ElementsSection final : public Section {
public:
    ElementsSection(const JsonContext &json, std::vector<ElementInput> &elements,
                    std::uint32_t entriesBefore = 0)
        : json_(json), entries_(entriesBefore), entry_(json, elements)
    {
    }
    void key(std::string &) override {}
    void value(Scalar &v) override;
    Section &open(char opening, TextPosition at) override;

private:
    [[noreturn]] void notAnElement(TextPosition at, const std::string &got) const;

    const JsonContext &json_;
    std::uint32_t entries_;
    ElementEntrySection entry_;
};

}  // namespace zev::cli

namespace zev::cli {

// A small section of plain values ("materials", "costs"), built into a document tree as it is
// read and interpreted once the project is read; nesting deeper than `depth` is refused.
class DocumentSection final : public Section {
public:
    DocumentSection(const JsonContext &json, std::string_view key, std::size_t depth)
        : json_(json), key_(key), depth_(depth)
    {
    }
    // The object or array opens at `at`.
    void begin(char opening, TextPosition at);
    void key(std::string &k) override { member_ = std::move(k); }
    void value(Scalar &v) override;
    Section &open(char opening, TextPosition at) override;
    void close() override { open_.pop_back(); }

    const nlohmann::json &document() const { return value_; }
    // "p.json:12:5", where the section opens.
    std::string label() const { return placeText(*json_.file, at_); }
    MessageParts parts() const { return json_.partsAt(at_, key_); }

private:
    nlohmann::json &add(nlohmann::json value);

    const JsonContext &json_;
    std::string_view key_;
    std::size_t depth_;
    nlohmann::json value_;
    std::vector<nlohmann::json *> open_;  // the outermost first
    std::string member_;
    TextPosition at_;
};

}  // namespace zev::cli
