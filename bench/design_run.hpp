// The stages of a design run as a host drives them through the exported interface, on a network
// from the generator, and the same stages called directly on the library's internal routines
// (without the exports' floating-point guard).
#pragma once

#include <cstddef>
#include <cstdint>

#include "network_generator.hpp"

namespace zev::bench {

// Records are made this many at a time, outside the timed part of a build.
inline constexpr std::size_t recordBatch = 1024;

enum class Stage { build, localContributions, sizing, backwater, excavation, readBack, release };

inline constexpr Stage analysisStages[] = {Stage::localContributions, Stage::sizing,
                                           Stage::backwater, Stage::excavation};

const char *stageName(Stage stage);

// Runs one analysis stage through its export; returns its result code.
std::int32_t runAnalysis(Stage stage);
// The same through the internal routine, as the exports forward to it.
std::int32_t runAnalysisInternal(Stage stage);

// Reads every element and the parameter block back; returns a sum of the bytes read, so that
// nothing of the copying can be left out by the compiler.
std::uint64_t readBack(const NetworkPlan &plan);

// A digest of every record and the parameter block as the library holds them.
std::uint64_t resultDigest(const NetworkPlan &plan);

}  // namespace zev::bench
