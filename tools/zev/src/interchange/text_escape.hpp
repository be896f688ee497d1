// Text from the project (titles, names) made safe for the files other programs read: XML 1.0
// attribute values and DXF strings. Project text is UTF-8; a byte that does not decode, and a
// control character that the format cannot carry, becomes U+FFFD so that nothing raw reaches the
// file.
#pragma once

#include <string>
#include <string_view>

namespace zev::cli {

// For an XML attribute value in double quotes: the five markup characters as entities, tab, line
// feed and carriage return as character references (an attribute would otherwise turn them into
// spaces), the other C0 controls, which XML 1.0 cannot carry at all, as U+FFFD.
std::string xmlAttributeText(std::string_view text);

// For a DXF string of the R2000 format, which is read in the drawing's code page: ASCII as it
// is, every other character as \U+XXXX, controls as U+FFFD (a line break would end the value);
// a backslash as \U+005C and a percent sign before another as "%%%", so that neither starts an
// escape or a control code.
std::string dxfText(std::string_view text);

}  // namespace zev::cli
