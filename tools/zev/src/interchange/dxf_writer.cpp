#include "interchange/dxf_writer.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "interchange/text_escape.hpp"

namespace zev::cli::dxf {

namespace {

// Handles, hexadecimal: the tables and their fixed records below tableHandles, the layers from
// there, the entities from entityHandles on.
enum FixedHandle : std::uint32_t {
    vportTable = 1,
    ltypeTable,
    layerTable,
    styleTable,
    viewTable,
    ucsTable,
    appidTable,
    dimstyleTable,
    blockRecordTable,
    activeViewport,
    byBlockLinetype,
    byLayerLinetype,
    continuousLinetype,
    standardStyle,
    acadAppid,
    standardDimstyle,
    modelSpaceRecord,
    paperSpaceRecord,
    modelSpaceBlock,
    modelSpaceEnd,
    paperSpaceBlock,
    paperSpaceEnd,
    rootDictionary,
    groupDictionary,
};
constexpr std::uint32_t layerHandles = 0x100;
constexpr std::uint32_t entityHandles = 0x1000;

// $INSUNITS 2: the drawing's unit is the foot; $MEASUREMENT 0: English units.
constexpr int feetUnits = 2;

std::string hex(std::uint32_t h) { return fmt::format("{:X}", h); }

// Coordinates to a millionth of a foot, without an exponent.
std::string real(double v) { return fmt::format("{:.6f}", v); }

class Groups {
public:
    void operator()(int code, std::string_view value)
    {
        text_ += fmt::format("{:>3}\n{}\n", code, value);
    }
    void operator()(int code, double value) { (*this)(code, real(value)); }
    void operator()(int code, int value) { (*this)(code, std::to_string(value)); }
    void handle(std::uint32_t h) { (*this)(5, hex(h)); }
    void owner(std::uint32_t h) { (*this)(330, hex(h)); }
    std::string text_;
};

void section(Groups &g, std::string_view name)
{
    g(0, "SECTION");
    g(2, name);
}

void table(Groups &g, std::string_view name, std::uint32_t h, int entries)
{
    g(0, "TABLE");
    g(2, name);
    g.handle(h);
    g(330, "0");
    g(100, "AcDbSymbolTable");
    g(70, entries);
}

void record(Groups &g, std::string_view type, std::uint32_t h, std::uint32_t owner,
            std::string_view subclass, std::string_view name)
{
    g(0, type);
    g(type == "DIMSTYLE" ? 105 : 5, hex(h));
    g.owner(owner);
    g(100, "AcDbSymbolTableRecord");
    g(100, subclass);
    g(2, name);
    g(70, 0);
}

void linetype(Groups &g, std::uint32_t h, std::string_view name, std::string_view description)
{
    record(g, "LTYPE", h, ltypeTable, "AcDbLinetypeTableRecord", name);
    g(3, description);
    g(72, 65);
    g(73, 0);
    g(40, 0.0);
}

void block(Groups &g, std::uint32_t begin, std::uint32_t end, std::uint32_t owner,
           std::string_view name)
{
    g(0, "BLOCK");
    g.handle(begin);
    g.owner(owner);
    g(100, "AcDbEntity");
    g(8, "0");
    g(100, "AcDbBlockBegin");
    g(2, name);
    g(70, 0);
    g(10, 0.0);
    g(20, 0.0);
    g(30, 0.0);
    g(3, name);
    g(1, "");
    g(0, "ENDBLK");
    g.handle(end);
    g.owner(owner);
    g(100, "AcDbEntity");
    g(8, "0");
    g(100, "AcDbBlockEnd");
}

}  // namespace

Drawing::Drawing() : nextHandle_(entityHandles) {}

void Drawing::addLayer(std::string_view name, Color color)
{
    layers_.push_back({std::string(name), color});
}

const std::string &Drawing::layerName(std::string_view layer) const
{
    const auto it = std::find_if(layers_.begin(), layers_.end(),
                                 [&](const Layer &l) { return l.name == layer; });
    if (it == layers_.end())
        throw std::logic_error(fmt::format("the DXF layer {} was not added", layer));
    return it->name;
}

std::string Drawing::handle() { return hex(nextHandle_++); }

void Drawing::group(int code, std::string_view value)
{
    entities_ += fmt::format("{:>3}\n{}\n", code, value);
}
void Drawing::group(int code, double value) { group(code, real(value)); }
void Drawing::group(int code, int value) { group(code, std::to_string(value)); }

void Drawing::entity(std::string_view type, std::string_view layer)
{
    const std::string &name = layerName(layer);
    group(0, type);
    group(5, handle());
    group(330, hex(modelSpaceRecord));
    group(100, "AcDbEntity");
    group(8, name);
}

void Drawing::extend(Point p)
{
    if (empty_) {
        min_ = max_ = p;
        empty_ = false;
    }
    min_ = {std::min(min_.x, p.x), std::min(min_.y, p.y)};
    max_ = {std::max(max_.x, p.x), std::max(max_.y, p.y)};
}

void Drawing::line(std::string_view layer, Point a, Point b)
{
    entity("LINE", layer);
    group(100, "AcDbLine");
    group(10, a.x);
    group(20, a.y);
    group(30, 0.0);
    group(11, b.x);
    group(21, b.y);
    group(31, 0.0);
    extend(a);
    extend(b);
}

void Drawing::polyline(std::string_view layer, const std::vector<Point> &points, bool closed)
{
    entity("LWPOLYLINE", layer);
    group(100, "AcDbPolyline");
    group(90, static_cast<int>(points.size()));
    group(70, closed ? 1 : 0);
    for (const Point &p : points) {
        group(10, p.x);
        group(20, p.y);
        extend(p);
    }
}

void Drawing::circle(std::string_view layer, Point center, double radius)
{
    entity("CIRCLE", layer);
    group(100, "AcDbCircle");
    group(10, center.x);
    group(20, center.y);
    group(30, 0.0);
    group(40, radius);
    extend({center.x - radius, center.y - radius});
    extend({center.x + radius, center.y + radius});
}

void Drawing::text(std::string_view layer, Point at, double height, std::string_view text,
                   double degrees, Align align)
{
    entity("TEXT", layer);
    group(100, "AcDbText");
    group(10, at.x);
    group(20, at.y);
    group(30, 0.0);
    group(40, height);
    group(1, dxfText(text));
    if (degrees != 0.0)
        group(50, degrees);
    group(7, "Standard");
    if (align != Align::left) {
        // An aligned text stands at its second point; the first is recomputed by the reader.
        group(72, align == Align::center ? 1 : 2);
        group(11, at.x);
        group(21, at.y);
        group(31, 0.0);
    }
    group(100, "AcDbText");
    extend(at);
}

std::string Drawing::document() const
{
    Groups g;
    section(g, "HEADER");
    g(9, "$ACADVER");
    g(1, "AC1015");
    g(9, "$HANDSEED");
    g(5, hex(nextHandle_));
    // Text beyond ASCII goes as \U+XXXX escapes; the code page names what the rest is read in.
    g(9, "$DWGCODEPAGE");
    g(3, "ANSI_1252");
    g(9, "$INSUNITS");
    g(70, feetUnits);
    g(9, "$MEASUREMENT");
    g(70, 0);
    g(9, "$EXTMIN");
    g(10, min_.x);
    g(20, min_.y);
    g(30, 0.0);
    g(9, "$EXTMAX");
    g(10, max_.x);
    g(20, max_.y);
    g(30, 0.0);
    g(0, "ENDSEC");

    section(g, "CLASSES");
    g(0, "ENDSEC");

    section(g, "TABLES");
    const Point middle{(min_.x + max_.x) / 2, (min_.y + max_.y) / 2};
    const double viewHeight = std::max({max_.y - min_.y, (max_.x - min_.x) / 1.5, 1.0});
    table(g, "VPORT", vportTable, 1);
    record(g, "VPORT", activeViewport, vportTable, "AcDbViewportTableRecord", "*ACTIVE");
    g(10, 0.0);
    g(20, 0.0);
    g(11, 1.0);
    g(21, 1.0);
    g(12, middle.x);
    g(22, middle.y);
    g(40, viewHeight * 1.1);
    g(41, 1.5);
    g(0, "ENDTAB");

    table(g, "LTYPE", ltypeTable, 3);
    linetype(g, byBlockLinetype, "ByBlock", "");
    linetype(g, byLayerLinetype, "ByLayer", "");
    linetype(g, continuousLinetype, "Continuous", "Solid line");
    g(0, "ENDTAB");

    table(g, "LAYER", layerTable, static_cast<int>(layers_.size()) + 1);
    const auto layer = [&](std::uint32_t h, std::string_view name, Color color) {
        record(g, "LAYER", h, layerTable, "AcDbLayerTableRecord", name);
        g(62, static_cast<int>(color));
        g(6, "Continuous");
        g(370, -3);  // the default line weight
        g(390, "0");
    };
    layer(layerHandles, "0", Color::white);
    for (std::size_t k = 0; k < layers_.size(); ++k)
        layer(layerHandles + 1 + static_cast<std::uint32_t>(k), layers_[k].name, layers_[k].color);
    g(0, "ENDTAB");

    table(g, "STYLE", styleTable, 1);
    record(g, "STYLE", standardStyle, styleTable, "AcDbTextStyleTableRecord", "Standard");
    g(40, 0.0);
    g(41, 1.0);
    g(50, 0.0);
    g(71, 0);
    g(42, 2.5);
    g(3, "txt");
    g(4, "");
    g(0, "ENDTAB");

    table(g, "VIEW", viewTable, 0);
    g(0, "ENDTAB");
    table(g, "UCS", ucsTable, 0);
    g(0, "ENDTAB");

    table(g, "APPID", appidTable, 1);
    record(g, "APPID", acadAppid, appidTable, "AcDbRegAppTableRecord", "ACAD");
    g(0, "ENDTAB");

    table(g, "DIMSTYLE", dimstyleTable, 1);
    g(100, "AcDbDimStyleTable");
    record(g, "DIMSTYLE", standardDimstyle, dimstyleTable, "AcDbDimStyleTableRecord", "Standard");
    g(0, "ENDTAB");

    table(g, "BLOCK_RECORD", blockRecordTable, 2);
    record(g, "BLOCK_RECORD", modelSpaceRecord, blockRecordTable, "AcDbBlockTableRecord",
           "*Model_Space");
    record(g, "BLOCK_RECORD", paperSpaceRecord, blockRecordTable, "AcDbBlockTableRecord",
           "*Paper_Space");
    g(0, "ENDTAB");
    g(0, "ENDSEC");

    section(g, "BLOCKS");
    block(g, modelSpaceBlock, modelSpaceEnd, modelSpaceRecord, "*Model_Space");
    block(g, paperSpaceBlock, paperSpaceEnd, paperSpaceRecord, "*Paper_Space");
    g(0, "ENDSEC");

    section(g, "ENTITIES");
    g.text_ += entities_;
    g(0, "ENDSEC");

    section(g, "OBJECTS");
    g(0, "DICTIONARY");
    g.handle(rootDictionary);
    g(330, "0");
    g(100, "AcDbDictionary");
    g(281, 1);
    g(3, "ACAD_GROUP");
    g(350, hex(groupDictionary));
    g(0, "DICTIONARY");
    g.handle(groupDictionary);
    g.owner(rootDictionary);
    g(100, "AcDbDictionary");
    g(281, 1);
    g(0, "ENDSEC");
    g(0, "EOF");
    return g.text_;
}

}  // namespace zev::cli::dxf
