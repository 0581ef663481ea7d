// A small reader for XML property lists (Apple's plist format), as InVesalius writes its
// project metadata: dictionaries, arrays, strings, integers, reals, booleans, dates and data.
// Enough to read the head CT's main.plist; anything malformed is an error, never a guess.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ctimport {

struct PlistError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct PlistValue {
    enum class Kind { Dict, Array, String, Integer, Real, Boolean };
    Kind kind = Kind::String;
    std::string text;  // a scalar's text as written (booleans: "true" / "false")
    std::vector<std::pair<std::string, PlistValue>> entries;  // a dictionary's, in file order
    std::vector<PlistValue> items;                            // an array's

    // The entry under key, or nullptr (also when this is not a dictionary).
    const PlistValue* find(std::string_view key) const;
    // The value as a number; throws PlistError naming `what` when it is not an integer or real.
    double number(std::string_view what) const;
};

// Throws PlistError with the reason and the byte offset where reading stopped.
PlistValue parsePlist(std::string_view xml);

}  // namespace ctimport
