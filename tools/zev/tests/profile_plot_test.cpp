// The profile plot of any path: elevations so large that a double cannot tell the grid lines
// apart are refused at once (stepping the grid by adding a step never ended), and a path of a
// million sewers is drawn in bounded time and size.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "base/errors.hpp"
#include "base/output_file.hpp"
#include "drawing/profile_plot.hpp"

namespace {

using namespace zev::cli;
namespace fs = std::filesystem;

// A straight chain of `sewers` sewers of 200 ft at 0.5 %, all elevations raised by `datum` ft.
Profile chain(std::size_t sewers, double datum)
{
    Profile p{};
    p.endsAtOutfall = true;
    p.tailwaterElev = p.lowerHgl = p.lowerEgl = datum + 1;
    for (std::size_t k = 0; k <= sewers; ++k) {
        const double station = 200.0 * static_cast<double>(k);
        const double invert = datum + station * 0.005;
        p.manholes.push_back({static_cast<std::int32_t>(k + 1), "MH", station, invert + 8, invert});
        if (k == 0)
            continue;
        ProfileSewer s{};
        s.downStation = station - 200;
        s.upStation = station;
        s.downInvert = invert - 1;
        s.upInvert = invert;
        s.riseFt = 1.5;
        s.riseIn = s.spanIn = 18;
        s.slope = 0.005;
        s.downHgl = s.downEgl = s.downInvert + 1;
        s.upHgl = s.upEgl = s.upInvert + 1;
        p.sewers.push_back(s);
    }
    return p;
}

double secondsToWrite(const Profile &p, const fs::path &file)
{
    const auto start = std::chrono::steady_clock::now();
    OutputFile out = OutputFile::create(file.string(), "--svg");
    writeProfileSvg(p, out, {1600, 900});
    out.commit();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(ProfilePlotTest, ElevationsNear1e18AreRefused)
{
    const fs::path file = fs::temp_directory_path() / "zev-profile-1e18.svg";
    EXPECT_THROW(secondsToWrite(chain(3, 1e18), file), InputError);
    EXPECT_FALSE(fs::exists(file)) << "a plot that cannot be drawn leaves no file";
}

TEST(ProfilePlotTest, AMillionSewersAreDrawnInBoundedTimeAndSize)
{
    const fs::path file = fs::temp_directory_path() / "zev-profile-million.svg";
    EXPECT_LT(secondsToWrite(chain(1'000'000, 100), file), 30.0);
    EXPECT_LT(fs::file_size(file), 4u << 20) << "thinned to the plot's columns";
    fs::remove(file);
}

}  // namespace
