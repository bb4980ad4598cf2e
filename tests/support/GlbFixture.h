// Writes tiny glTF 2.0 binaries for tests: a two-joint stick ("root" at the origin, "tip" one metre
// up) with one triangle, clips that turn the tip about z, and switches that break the file.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace kxtest {

struct GlbFixture {
    // Clip name and the tip's angle about glTF z (degrees) at t = 1 (0 at t = 0).
    std::vector<std::pair<std::string, float>> clips = {{"Bend", 90}};
    bool skin = true;
    int jointOfTip = 1;      // the skin joint vertices 1 and 2 are weighted to
    int lastIndex = 2;       // the third triangle index
    bool sparsePositions = false;

    std::string Bytes() const;
};

}  // namespace kxtest
