// The fields of the library's two records, by the names they have in include/zev.h.
//
// Project files, CSV headers and the JSON written after a run all name record fields exactly as the
// header does. Each field is described by its byte offset, so a value is read and written with
// memcpy: the records are packed on 4-byte boundaries and a reference to one of their doubles
// would be misaligned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>

#include "zev.h"

namespace zev::cli {

enum class FieldType {
    integer,     // int32
    real,        // double
    realTable7,  // double[7], the intensity table
    flowState,   // FlowState, five doubles
};

enum class FieldRole {
    input,   // supplied by the project
    result,  // written by the analyses; never read from a project
    inOut,   // supplied by the project and possibly changed by an analysis
};

struct FieldInfo {
    std::string_view name;
    std::size_t offset;  // bytes from the start of the record
    FieldType type;
    FieldRole role;
};

// Every field of SystemParam except the reserved words, in record order.
std::span<const FieldInfo> systemFields();
// Every field of ManholeSewer, in record order.
std::span<const FieldInfo> elementFields();
// The five fields of FlowState, all real, in record order.
std::span<const FieldInfo> flowStateFields();

// The field called `name` in `fields`, or nullptr.
const FieldInfo *findField(std::span<const FieldInfo> fields, std::string_view name);

// The number of fields of ManholeSewer in elementFields().
inline constexpr std::size_t elementFieldCount = 55;

// Fields found by name in constant time, for loaders that look up every key of every element.
class FieldsByName {
public:
    explicit FieldsByName(std::span<const FieldInfo> fields);
    const FieldInfo *find(std::string_view name) const;

private:
    std::unordered_map<std::string_view, const FieldInfo *> byName_;
};

inline bool isInput(const FieldInfo &f) { return f.role != FieldRole::result; }

// Field access by offset. `record` points at a SystemParam, a ManholeSewer or a FlowState.
double realAt(const void *record, std::size_t offset);
void setReal(void *record, std::size_t offset, double value);
std::int32_t integerAt(const void *record, std::size_t offset);
void setInteger(void *record, std::size_t offset, std::int32_t value);

}  // namespace zev::cli
