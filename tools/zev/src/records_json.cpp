#include "records_json.hpp"

#include <fstream>

#include <fmt/format.h>

#include "errors.hpp"
#include "field_tables.hpp"

namespace zev::cli {

using nlohmann::ordered_json;

namespace {

ordered_json fieldsJson(const void *record, std::span<const FieldInfo> fields)
{
    ordered_json out = ordered_json::object();
    for (const FieldInfo &f : fields) {
        switch (f.type) {
        case FieldType::integer: out[f.name] = integerAt(record, f.offset); break;
        case FieldType::real: out[f.name] = realAt(record, f.offset); break;
        case FieldType::realTable7: {
            ordered_json table = ordered_json::array();
            for (std::size_t i = 0; i < 7; ++i)
                table.push_back(realAt(record, f.offset + i * sizeof(double)));
            out[f.name] = table;
            break;
        }
        case FieldType::flowState:
            out[f.name] = fieldsJson(static_cast<const unsigned char *>(record) + f.offset,
                                     flowStateFields());
            break;
        }
    }
    return out;
}

}  // namespace

ordered_json recordsJson(const Project &project, const NetworkOrder &order,
                         const DesignResult &result)
{
    ordered_json out;
    out["title"] = project.title;
    const ProjectInfo &info = project.info;
    for (const auto &[key, text] :
         {std::pair{"project", &info.project}, std::pair{"engineer", &info.engineer},
          std::pair{"date", &info.date}})
        if (!text->empty())
            out[key] = *text;
    if (info.crs)
        out["crs"] = *info.crs;
    out["system"] = fieldsJson(&result.system, systemFields());
    ordered_json elements = ordered_json::array();
    for (std::size_t i = 0; i < result.records.size(); ++i) {
        ordered_json e;
        if (order.parent[i] != noParent)
            e["parent"] = result.records[order.parent[i]].id;
        const ElementInput &input = project.elements[i];
        if (!input.name.empty())
            e["name"] = input.name;
        if (input.at) {
            e["x"] = input.at->x;
            e["y"] = input.at->y;
        }
        e.update(fieldsJson(&result.records[i], elementFields()));
        elements.push_back(std::move(e));
    }
    out["elements"] = std::move(elements);
    return out;
}

void writeRecordsJson(const std::filesystem::path &file, const ordered_json &records)
{
    std::ofstream out(file, std::ios::binary);
    out << records.dump(2) << '\n';
    if (!out.flush())
        throw OutputError(fmt::format("{}: cannot be written", file.string()));
}

}  // namespace zev::cli
