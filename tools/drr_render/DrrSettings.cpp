// Command-line parsing of a headless render's settings (see DrrSettings.h). Numbers are read
// with from_chars, so the user's locale never changes what "1.5" means.
#include "DrrSettings.h"

#include <charconv>
#include <functional>
#include <map>

namespace {

// Succeeds only when the whole text is used up: for an int, "25.5" stops at the point and is
// refused, as are a leading space or plus sign and a number too large for T. *out may already have
// been written when false is returned, as with 25 here.
template <typename T>
bool parseNumber(const std::string& text, T* out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, *out);
    return ec == std::errc() && ptr == end;
}

using ValueOption = std::function<bool(DrrSettings&, const std::string&)>;

// The field's type selects the parser, so "--cant 1.5" is accepted for a float field and "--pitch
// 1.5" is refused for an int one.
template <typename T>
ValueOption number(T DrrSettings::*field) {
    return [field](DrrSettings& s, const std::string& text) { return parseNumber(text, &(s.*field)); };
}

// An empty value is stored before it is refused; this has no effect because the parser then drops
// the whole settings object.
ValueOption text(std::string DrrSettings::*field) {
    return [field](DrrSettings& s, const std::string& value) {
        s.*field = value;
        return !value.empty();
    };
}

// Built on the first call and returned by reference, which the caller relies on: it compares an
// iterator from one call with end() from another. A new option also needs its line in DrrUsage().
const std::map<std::string, ValueOption>& valueOptions() {
    static const std::map<std::string, ValueOption> options = {
        {"--part", text(&DrrSettings::part)},
        {"--data", text(&DrrSettings::dataFolder)},
        {"--resolution", number(&DrrSettings::resolutionCode)},
        {"--fov", number(&DrrSettings::fov)},
        {"--sid", number(&DrrSettings::sid)},
        {"--oid", number(&DrrSettings::oid)},
        {"--cant", number(&DrrSettings::cant)},
        {"--cran-caud", number(&DrrSettings::cranCaud)},
        {"--oblique", number(&DrrSettings::oblique)},
        {"--pitch", number(&DrrSettings::detectorPitch)},
        {"--roll", number(&DrrSettings::detectorRoll)},
        {"--passes", number(&DrrSettings::passes)},
        {"--intensity", number(&DrrSettings::intensity)},
        {"--energy", number(&DrrSettings::energy)},
        {"--coll-x", number(&DrrSettings::collX)},
        {"--coll-y", number(&DrrSettings::collY)},
        {"--curve-start", number(&DrrSettings::curveStart)},
        {"--curve-end", number(&DrrSettings::curveEnd)},
        {"--repeat", number(&DrrSettings::repeat)},
        {"--png", text(&DrrSettings::png)},
    };
    return options;
}

// Flags take no value. --iris and --leaf set the same field, so the later one on the command line
// wins.
const std::map<std::string, std::function<void(DrrSettings&)>>& flagOptions() {
    static const std::map<std::string, std::function<void(DrrSettings&)>> flags = {
        {"--maxip", [](DrrSettings& s) { s.maxIP = true; }},
        {"--iris", [](DrrSettings& s) { s.round = true; }},
        {"--leaf", [](DrrSettings& s) { s.round = false; }},
        {"--no-film-curve", [](DrrSettings& s) { s.filmCurve = false; }},
    };
    return flags;
}

// Ranges of the program's sliders where the engine would otherwise compute nonsense.
std::string rangeError(const DrrSettings& s) {
    if (s.sid <= 0) return "--sid must be positive";
    if (s.energy < 0 || s.energy > 15) return "--energy must be 0 to 15";
    if (s.passes < 0) return "--passes must not be negative";
    // The median is picked from the list of timed renders, which must not be empty.
    if (s.repeat < 1) return "--repeat must be at least 1";
    return {};
}

}  // namespace

// Works through the arguments from left to right on top of the defaults, so a repeated option
// keeps its last value. Flags are looked up first and use one argument, value options use two.
std::optional<DrrSettings> ParseDrrSettings(const std::vector<std::string>& arguments, std::string* error) {
    DrrSettings settings;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (const auto flag = flagOptions().find(name); flag != flagOptions().end()) {
            flag->second(settings);
            continue;
        }
        const auto option = valueOptions().find(name);
        if (option == valueOptions().end()) {
            *error = "unknown option " + name;
            return std::nullopt;
        }
        // The bounds test comes first, so a name at the very end is reported instead of reading
        // past the list. The next argument is taken as the value whatever it looks like, which
        // lets "--cant -10" through.
        if (i + 1 >= arguments.size() || !option->second(settings, arguments[i + 1])) {
            *error = "option " + name + " needs a valid value";
            return std::nullopt;
        }
        // Steps over the value, which would otherwise be looked up as an option name in the next
        // round.
        ++i;
    }
    // Done after the loop so that the order of options does not matter: "--coll-x 40 --iris
    // --coll-y 90" gives 40 by 40.
    if (settings.round) settings.collY = settings.collX;
    // Checks the finished settings rather than single options; an empty string means that no limit
    // is broken.
    if (std::string range = rangeError(settings); !range.empty()) {
        *error = range;
        return std::nullopt;
    }
    return settings;
}

// The defaults in parentheses are written by hand and must be changed together with the
// initialisers in DrrSettings.
std::string DrrUsage() {
    return "drr_render [options]: renders a body part headless and prints the median render time\n"
           "  --part NAME (skull)       --data FOLDER (the data folder beside this program)\n"
           "  --resolution 8|9|10 (8)   --fov N (25)  --sid N (100)  --oid N (0)\n"
           "  --cant D --cran-caud D --oblique D (0)  --pitch D --roll D (0)\n"
           "  --passes N (25)  --intensity SLIDER (50)  --energy POSITION 0-15 (2 = 55 kV)\n"
           "  --leaf | --iris (leaf)  --coll-x N --coll-y N (70 = 0.070)\n"
           "  --no-film-curve  --curve-start N (5)  --curve-end N (250)  --maxip\n"
           "  --repeat N (21)  --png FILE\n";
}
