// The network that two GIS layers describe, once their features are read: manholes with their
// plan points, sewers with their two ends, each with the record fields the field map gave. Kept
// apart from the reading so that the tree's rules hold whatever the format was.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "interchange/gis_import.hpp"
#include "project/field_tables.hpp"
#include "project/project.hpp"

namespace zev::cli::gis {

// A layer's features as rows, with one column per record field the layer gives.
struct FeatureTable {
    std::string file;                      // the dataset, as messages name it
    std::string layer;                     // the layer's name
    std::vector<std::int64_t> fid;         // per row, the feature's id in the layer
    std::vector<const FieldInfo *> field;  // per column, the record field it gives
    std::vector<double> cells;             // row-major; NaN where the feature gives no value

    std::size_t rows() const { return fid.size(); }
    double cell(std::size_t row, std::size_t column) const
    {
        return cells[row * field.size() + column];
    }
    static bool given(double value) { return !std::isnan(value); }
};

struct ManholeTable : FeatureTable {
    std::vector<PlanPoint> at;      // ft
    std::vector<std::int32_t> id;   // from the "id" field, else numbered from 1
    std::vector<std::string> name;  // empty where none is mapped or given
};

struct SewerTable : FeatureTable {
    std::vector<PlanPoint> start, end;   // ft: the line's first and last vertex
    std::vector<double> length;          // ft, along the line in plan
    bool fromTo = false;                 // the tree is in the "from" and "to" fields
    std::vector<std::int32_t> from, to;  // manhole ids; only when fromTo
};

struct NetworkLayers {
    ManholeTable manholes;
    SewerTable sewers;
    double snapTolerance = 0;  // ft
    std::optional<std::int32_t> crs;
    std::vector<std::string> notes;  // from the reading, carried into the result
};

// Throws InputError naming the layer and the feature for a sewer whose ends meet no manhole, a
// sewer from a manhole to itself, two sewers leaving one manhole, a loop, and manhole ids given
// twice or below 1.
ImportedNetwork networkOfLayers(NetworkLayers layers);

}  // namespace zev::cli::gis
