// Storms from a NOAA Atlas 14 estimate, as a project's "storms" array (zev storms), and the words
// the report and the command use for where a storm's rainfall came from and how it was read.
#pragma once

#include <string>

#include "project/project.hpp"
#include "rainfall/atlas14_file.hpp"
#include "rainfall/formula_fit.hpp"

namespace zev::cli::rainfall {

// "NOAA Atlas 14 Volume 11 Version 2, Irving, Texas, USA (32.8687° N, 96.9737° W), partial
// duration series of depths in inches, file irving-tx-depth-pds.csv".
std::string sourceText(const Atlas14Source &source);

// How the storm's intensities were taken from the file: the seven-point table by log-log
// interpolation between Atlas 14's durations, or the fitted formula; with the largest relative
// error of the formula fitted to the file's curve.
std::string methodText(const Storm &storm, const FormulaFit &fit);

// The storms of `returnPeriods` ("2,10,25,100"; empty: those four) in the estimate `file`, as
// `relation` ("table" or "formula") with the formula fitted over `fitRange` ("5,120" min; empty:
// that range). The storms go, as a JSON object {"storms": [...]} that a project or a change takes
// as it is, to `outputPath` ("-": standard output) or, when it is empty, into `storms`. Returns
// what zev storms prints: the file's source and per storm its table or formula with the error of
// the fit. Throws UsageError for a list or a relation it cannot read, InputError for the file.
std::string stormsFromAtlas14(const std::string &file, const std::string &returnPeriods,
                              const std::string &relation, const std::string &fitRange,
                              const std::string &outputPath, std::string &storms);

}  // namespace zev::cli::rainfall
