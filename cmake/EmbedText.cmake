# Writes a text file into a C++ source as a raw string, so that a program carries the text it was
# built with: cmake -DINPUT=<file> -DOUTPUT=<source> -DNAMESPACE=<ns> -DFUNCTION=<name> -P EmbedText.cmake
# The source defines std::string_view <ns>::<name>(). The text must not hold the delimiter below.
file(READ "${INPUT}" text)
set(delimiter "zev_text")  # at most 16 characters
string(FIND "${text}" ")${delimiter}" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the raw-string delimiter ${delimiter}")
endif()
get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp"
"// Generated at build time from ${name}; edit that file, not this one.
#include <string_view>

namespace ${NAMESPACE} {

std::string_view ${FUNCTION}()
{
    static constexpr std::string_view text = R\"${delimiter}(${text})${delimiter}\";
    return text;
}

}  // namespace ${NAMESPACE}
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
