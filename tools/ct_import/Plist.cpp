// Recursive-descent reading of XML property lists (Plist.h). Only the plist vocabulary is
// understood; the prolog, the DOCTYPE and comments are skipped.
#include "Plist.h"

#include <charconv>

namespace ctimport {

namespace {

// Reads the text once from front to back, with m_pos as the only moving state: a helper starts at
// m_pos and leaves it just past what it consumed. value() chooses by the opening tag and hands
// containers to dict() or array(), which call value() again for their contents, so the nesting of
// the file becomes the depth of the calls. Errors leave through fail() as exceptions, so a
// half-built tree is not returned.
class Reader {
public:
    explicit Reader(std::string_view xml) : m_xml(xml) {}

    PlistValue document() {
        skipMisc();
        const std::string open = tag();
        // Only the start is compared, because tag() returns the attributes too: <plist
        // version="1.0"> arrives as 'plist version="1.0"'.
        if (open.rfind("plist", 0) != 0) fail("expected <plist>");
        skipMisc();
        PlistValue root = value(tag());
        skipMisc();
        if (tag() != "/plist") fail("expected </plist>");
        return root;
    }

private:
    // The offset is the current m_pos. tag() has by then moved past a tag that turns out to be
    // unexpected, so the number points behind its '>', not at its '<'.
    [[noreturn]] void fail(const std::string& what) const {
        throw PlistError("plist: " + what + " at byte " + std::to_string(m_pos));
    }

    void skipSpace() {
        while (m_pos < m_xml.size() && std::string_view(" \t\r\n").find(m_xml[m_pos]) != std::string_view::npos) ++m_pos;
    }

    // White space, <?...?>, <!DOCTYPE ...> and <!-- ... -->.
    void skipMisc() {
        for (;;) {
            skipSpace();
            // The comment test must come before the "<!" test: otherwise a comment would be
            // skipped only to its first '>', which may stand inside it. At the end of the text
            // substr yields an empty view and the loop returns.
            if (m_xml.substr(m_pos, 4) == "<!--") skipPast("-->");
            else if (m_xml.substr(m_pos, 2) == "<?") skipPast("?>");
            else if (m_xml.substr(m_pos, 2) == "<!") skipPast(">");
            else return;
        }
    }

    void skipPast(std::string_view end) {
        const size_t at = m_xml.find(end, m_pos);
        if (at == std::string_view::npos) fail("unterminated markup");
        m_pos = at + end.size();
    }

    // The next tag's name and attributes without the brackets ("dict", "/dict", "true/").
    std::string tag() {
        skipSpace();
        if (m_pos >= m_xml.size() || m_xml[m_pos] != '<') fail("expected a tag");
        const size_t end = m_xml.find('>', m_pos);
        if (end == std::string_view::npos) fail("unterminated tag");
        std::string name(m_xml.substr(m_pos + 1, end - m_pos - 1));
        m_pos = end + 1;
        return name;
    }

    // Needs m_pos just behind the opening tag. The closing tag is sought in the raw text, before
    // unescaping, so an escaped "&lt;/string&gt;" in the content does not end the value.
    std::string textUntilClose(const std::string& name) {
        const std::string close = "</" + name + ">";
        const size_t end = m_xml.find(close, m_pos);
        if (end == std::string_view::npos) fail("missing " + close);
        std::string text = unescape(m_xml.substr(m_pos, end - m_pos));
        m_pos = end + close.size();
        return text;
    }

    std::string unescape(std::string_view raw) const {
        static const std::pair<std::string_view, char> entities[] = {
            {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
        std::string out;
        // Output is not scanned again, so "&amp;lt;" becomes "&lt;" and not "<".
        for (size_t i = 0; i < raw.size();) {
            bool replaced = false;
            for (const auto& [entity, ch] : entities)
                if (raw.substr(i, entity.size()) == entity) {
                    out += ch;
                    i += entity.size();
                    replaced = true;
                    break;
                }
            if (!replaced) out += raw[i++];
        }
        return out;
    }

    static PlistValue node(PlistValue::Kind kind, std::string text = {}) {
        PlistValue v;
        v.kind = kind;
        v.text = std::move(text);
        return v;
    }

    // Takes a tag that is already consumed and compares it whole, so <string> with an attribute is
    // refused. A closing tag in place of a value, as in a <key> followed by </dict>, ends in
    // fail() as well.
    PlistValue value(const std::string& open) {
        using Kind = PlistValue::Kind;
        if (open == "dict") return dict();
        if (open == "array") return array();
        if (open == "dict/") return node(Kind::Dict);
        if (open == "array/") return node(Kind::Array);
        // Drops the slash of the empty element: "true/" is stored as "true".
        if (open == "true/" || open == "false/") return node(Kind::Boolean, open.substr(0, open.size() - 1));
        if (open == "string/") return node(Kind::String, "");
        if (open == "string" || open == "date" || open == "data") return node(Kind::String, textUntilClose(open));
        if (open == "integer") return node(Kind::Integer, textUntilClose(open));
        if (open == "real") return node(Kind::Real, textUntilClose(open));
        fail("unexpected <" + open + ">");
    }

    PlistValue dict() {
        PlistValue d = node(PlistValue::Kind::Dict);
        for (;;) {
            skipMisc();
            const std::string open = tag();
            if (open == "/dict") return d;
            if (open != "key") fail("expected <key> in <dict>");
            std::string key = textUntilClose("key");
            skipMisc();
            // The key is still intact while the value is parsed, since emplace_back moves it only
            // once both arguments are evaluated. Duplicate keys are both stored.
            d.entries.emplace_back(std::move(key), value(tag()));
        }
    }

    PlistValue array() {
        PlistValue a = node(PlistValue::Kind::Array);
        for (;;) {
            skipMisc();
            const std::string open = tag();
            if (open == "/array") return a;
            a.items.push_back(value(open));
        }
    }

    std::string_view m_xml;
    size_t m_pos = 0;
};

}  // namespace

// Searches in file order, so the first of two equal keys wins. The pointer refers into this
// value's entries and lasts only as long as they are unchanged.
const PlistValue* PlistValue::find(std::string_view key) const {
    for (const auto& [name, value] : entries)
        if (name == key) return &value;
    return nullptr;
}

// Trims first because from_chars does not skip white space, then requires the rest to be used up:
// " 0.5 " gives 0.5, while "12mm" and text of white space alone reach the throw.
double PlistValue::number(std::string_view what) const {
    if (kind == Kind::Integer || kind == Kind::Real) {
        constexpr const char* kSpace = " \t\r\n";
        const size_t first = text.find_first_not_of(kSpace);
        const size_t last = text.find_last_not_of(kSpace);
        double result = 0;
        if (first != std::string::npos) {
            const char* begin = text.data() + first;
            const char* end = text.data() + last + 1;
            const auto parsed = std::from_chars(begin, end, result);
            if (parsed.ec == std::errc() && parsed.ptr == end) return result;
        }
    }
    throw PlistError("plist: " + std::string(what) + " is not a number: \"" + text + "\"");
}

// The reader only views xml during this call; the returned tree holds its own strings.
PlistValue parsePlist(std::string_view xml) { return Reader(xml).document(); }

}  // namespace ctimport
