// The two value records that name Kestrelix and carry its version numbers, and the parsers
// that read a version text ("2, 1, 2, 0" or "2.1.2.0") into numbers. The entry point builds
// the records from compiled-in values; the environment keeps copies (AppEnvironment.h) and the
// version reader builds a second pair from the executable's version block
// (AppEnvironmentVersion.h).
#pragma once

#include <wx/string.h>

#include <array>
#include <cstdint>
#include <utility>

class ProductFileRecord {
public:
    ProductFileRecord(wxString name, std::int32_t version1, std::int32_t version2,
                      std::int32_t version3, std::int32_t version4, wxString secondName);

    // For the built-in record this is the main window's title.
    wxString getSecondName() const;

    wxString m_name;
    std::array<std::int32_t, 4> m_version;
    wxString m_secondName;
};

class ProductRecord {
public:
    ProductRecord(wxString name, std::int32_t major, std::int32_t minor, wxString secondName);

    // (major, minor)
    std::pair<std::int32_t, std::int32_t> getVersion() const;

    wxString m_name;
    std::int32_t m_major;
    std::int32_t m_minor;
    wxString m_secondName;
};

// Reads a whole piece as a number the way wxString::ToULong does on the original platform,
// where unsigned long has 32 bits: leading white space and a sign are accepted, the digits must
// run to the end, a magnitude above 32 bits fails, and a negative value wraps ("-1" gives all
// 32 bits set). The 32 bits are returned unchanged as a signed number.
bool ParseULong32(const wxString& text, std::int32_t* value);

// "," counts as ".", pieces are split at "." by wxStringTokenizer's default mode, and each of
// the first four (two) pieces is read with ParseULong32; a piece that is no number, or a
// missing one, gives 0.
std::array<std::int32_t, 4> ParseFileVersion(wxString text);
std::array<std::int32_t, 2> ParseProductVersion(wxString text);
