// Which element a failed analysis stopped at, by the header's reached-field contract: each
// analysis writes its ZEV_..._REACHED_FIELD on every element it reaches before anything there can
// fail and touches nothing after the failing element in its walk. The host adds every record with
// those fields holding the ZEV_UNREACHED_BITS NaN; the stopped element is the last one, in the
// analysis's walk order, whose field no longer holds it.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "project/network_check.hpp"
#include "design/result_codes.hpp"
#include "zev.h"

namespace zev::cli {

// The record with the reached field of every analysis set to the unreached NaN.
ManholeSewer withReachedFieldsUnreached(ManholeSewer r);

// Whether the analysis of `call` has written its reached field of the record.
bool reached(LibraryCall call, const ManholeSewer &r);

// The index of the element at which the analysis of `call` stopped, from the records read back
// after it failed (in project order); none when no element shows it.
std::optional<std::size_t> stoppedElement(LibraryCall call,
                                          const std::vector<ManholeSewer> &records,
                                          const NetworkOrder &order);

}  // namespace zev::cli
