// The library's result codes in words, per call that returns them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zev::cli {

enum class LibraryCall {
    addElement,          // zev_addManholeSewer
    localContributions,  // zev_calcLocalContrib
    sizing,              // zev_sizeSewers
    backwater,           // zev_calcBackwater
    excavation,          // zev_calcExcavaton
};

// What the call does, for messages: "sewer sizing".
std::string_view callName(LibraryCall call);

// The exported function behind `call`: "zev_sizeSewers".
std::string_view exportName(LibraryCall call);

// The meaning of a nonzero result code of `call`, as the header states it.
std::string codeMeaning(LibraryCall call, std::int32_t code);

}  // namespace zev::cli
