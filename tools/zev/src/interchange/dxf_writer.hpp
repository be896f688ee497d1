// A drawing as ASCII DXF of the AutoCAD 2000 format (AC1015), in feet: named layers, and lines,
// polylines, circles and single-line texts on them in model space. The file holds what that
// format needs to be opened (header, tables, the two block records and their blocks, the root
// dictionary); every entity has a handle and its owner.
//
// Text goes in as UTF-8 and is written with dxfText() (text_escape.hpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zev::cli::dxf {

struct Point {
    double x, y;  // ft, drawing units
};

// AutoCAD colour index numbers of the layers.
enum class Color : std::int16_t {
    red = 1,
    yellow = 2,
    green = 3,
    cyan = 4,
    blue = 5,
    magenta = 6,
    white = 7,  // black on a white background
    gray = 8,
    orange = 30,
    brown = 34,
};

// Where a text stands relative to its point: the point is the text's left end, its middle or its
// right end, on its baseline.
enum class Align { left, center, right };

class Drawing {
public:
    Drawing();

    // Layers must be added before anything is drawn on them; their names are ASCII.
    void addLayer(std::string_view name, Color color);

    void line(std::string_view layer, Point a, Point b);
    void polyline(std::string_view layer, const std::vector<Point> &points, bool closed = false);
    void circle(std::string_view layer, Point center, double radius);
    // `height` in ft, `degrees` counterclockwise from east.
    void text(std::string_view layer, Point at, double height, std::string_view text,
              double degrees = 0.0, Align align = Align::left);

    // The whole file.
    std::string document() const;

private:
    std::string handle();
    void entity(std::string_view type, std::string_view layer);
    void group(int code, std::string_view value);
    void group(int code, double value);
    void group(int code, int value);
    void extend(Point p);
    const std::string &layerName(std::string_view layer) const;

    struct Layer {
        std::string name;
        Color color;
    };
    std::vector<Layer> layers_;
    std::string entities_;
    std::uint32_t nextHandle_;
    bool empty_ = true;
    Point min_{0, 0}, max_{0, 0};
};

}  // namespace zev::cli::dxf
