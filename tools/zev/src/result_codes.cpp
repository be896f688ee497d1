/*
 * Translates a library call and its result code into message text. The code alone is not enough,
 * since the same number can mean different things for different calls, so the call picks the table
 * first. Codes with no entry still yield a message that carries the number.
 */
#include "result_codes.hpp"

#include <fmt/format.h>

namespace zev::cli {

std::string_view callName(LibraryCall call)
{
    // Without a default label, a compiler that warns about unhandled enumerators can point out a
    // call added to the enum but not here.
    switch (call) {
    case LibraryCall::addElement: return "adding the element";
    case LibraryCall::localContributions: return "the local contributions";
    case LibraryCall::sizing: return "sewer sizing";
    case LibraryCall::backwater: return "the backwater analysis";
    case LibraryCall::excavation: return "the excavation analysis";
    }
    // Reached only when the value matches no enumerator above, so the function returns a text in
    // that case too.
    return "a library call";
}

std::string codeMeaning(LibraryCall call, std::int32_t code)
{
    // Code 1 shows why adding an element has its own table: here it is a null record, for the
    // other calls an empty network.
    if (call == LibraryCall::addElement) {
        switch (code) {
        case -1:
        case 5: return "out of memory";
        case 1: return "null record";
        case 2: return "the first element added must be the outfall, with parent 0";
        case 3: return "duplicate id";
        case 4: return "unknown parent";
        default: break;
        }
    } else {
        switch (code) {
        case 1: return "the network is empty";
        case 1105:
            return "the given local flow implies a rainfall intensity below 1e-8 in/hr over the "
                   "catchment's runoff area (caFactor1 x caFactor2)";
        case 2205:
            return "the given design flow implies a rainfall intensity below 1e-8 in/hr over the "
                   "runoff area draining to the sewer";
        case 2255:
            return "no sewer size could be computed (a zero design flow, or a Manning n, slope or "
                   "pressure velocity that the sizing relations refuse)";
        case 2305: return "no critical or normal depth was found for the design flow";
        case 3005:
            return "the sewer has an open-channel part but its normal-depth Froude number is not "
                   "positive";
        case 3355:
            return "the manhole consistency check failed: at the sewer's outlet the energy grade "
                   "fell below the one arriving from downstream, or the hydraulic grade rose above "
                   "the energy grade";
        case 3455:
            return "the subcritical profile found no water depth at the sewer's upstream end";
        case 3505: return "a step of the supercritical profile found no depth";
        default: break;
        }
    }
    // Both default branches break to here. For example, code 7 from sizing becomes "an unknown
    // result code (7)"; 0 has no entry either and would read the same way.
    return fmt::format("an unknown result code ({})", code);
}

}  // namespace zev::cli
