// The settings of a headless render, in the units of the program's controls (slider values,
// whole degrees, collimation in thousandths of a scene unit), with the program's defaults, and
// their parsing from a command line. drr_render and the engine benchmark share them.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct DrrSettings {
    std::string part = "skull";   // body-part stem in the data folder
    std::string dataFolder;       // empty: the data folder beside the executable
    int resolutionCode = 8;       // 8: 256, 9: 512, 10: 1024 pixels
    int fov = 25, sid = 100, oid = 0;
    float cant = 0, cranCaud = 0, oblique = 0;  // patient rotations, degrees
    int detectorPitch = 0, detectorRoll = 0;    // whole degrees
    int passes = 25;
    int intensity = 50;           // the intensity slider
    int energy = 2;               // the beam-energy slider position (55 kV)
    bool round = false;           // "Iris" (X and Y follow each other) instead of "Leaf"
    int collX = 70, collY = 70;   // thousandths of a scene unit, as the sliders show them
    bool filmCurve = true;
    int curveStart = 5, curveEnd = 250;
    bool maxIP = false;
    int repeat = 21;              // timed renders
    std::string png;              // film image to write, if any
};

// Parses "--name value" pairs (and the flags --maxip, --iris, --leaf, --no-film-curve). On a bad
// argument returns nothing and sets *error.
std::optional<DrrSettings> ParseDrrSettings(const std::vector<std::string>& arguments, std::string* error);

// The options and their defaults, for --help.
std::string DrrUsage();
