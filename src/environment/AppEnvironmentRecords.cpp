// Product records and the version-text parsers. The parsers lean on wxWidgets' own
// Replace, wxStringTokenizer and ToULong so that odd texts ("2..1", ".5", "7.3.") split and
// convert exactly as the library does; only the width of unsigned long is pinned to 32 bits.
#include "environment/AppEnvironmentRecords.h"

#include <wx/crt.h>
#include <wx/tokenzr.h>

#include <cstddef>

ProductFileRecord::ProductFileRecord(wxString name, std::int32_t version1, std::int32_t version2,
                                     std::int32_t version3, std::int32_t version4,
                                     wxString secondName)
    : m_name(std::move(name)),
      m_version{version1, version2, version3, version4},
      m_secondName(std::move(secondName))
{
}

wxString ProductFileRecord::getSecondName() const
{
    return m_secondName;
}

ProductRecord::ProductRecord(wxString name, std::int32_t major, std::int32_t minor,
                             wxString secondName)
    : m_name(std::move(name)), m_major(major), m_minor(minor), m_secondName(std::move(secondName))
{
}

std::pair<std::int32_t, std::int32_t> ProductRecord::getVersion() const
{
    return {m_major, m_minor};
}

namespace {

bool startsWithMinus(const wxString& text)
{
    for (wxUniChar c : text) {
        if (!wxIsspace(c))
            return c == '-';
    }
    return false;
}

template <std::size_t N>
std::array<std::int32_t, N> parseVersion(wxString text)
{
    std::array<std::int32_t, N> result{};
    text.Replace(",", ".");
    wxStringTokenizer pieces(text, ".");
    // A piece that is no number leaves its 0 in place.
    for (std::size_t i = 0; i < N && pieces.HasMoreTokens(); ++i)
        ParseULong32(pieces.GetNextToken(), &result[i]);
    return result;
}

}  // namespace

bool ParseULong32(const wxString& text, std::int32_t* value)
{
    unsigned long parsed = 0;
    if (!text.ToULong(&parsed, 10))
        return false;
    // Here unsigned long may be wider than 32 bits, so ToULong accepts magnitudes the original
    // rejected; a negative text comes back as the wide two's complement of its magnitude.
    const unsigned long magnitude = startsWithMinus(text) ? 0ul - parsed : parsed;
    if (magnitude > 0xFFFFFFFFul)
        return false;
    *value = static_cast<std::int32_t>(static_cast<std::uint32_t>(parsed));
    return true;
}

std::array<std::int32_t, 4> ParseFileVersion(wxString text)
{
    return parseVersion<4>(std::move(text));
}

std::array<std::int32_t, 2> ParseProductVersion(wxString text)
{
    return parseVersion<2>(std::move(text));
}
