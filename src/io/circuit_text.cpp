#include "io/circuit_text.h"

#include "model/si_number.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>

namespace kestrovale {

namespace {

constexpr std::string_view headerWord = "Kestrovale";

// The next line and where the one after it starts. Lines end at LF, and one CR before the LF is
// dropped; only a text without any LF (an old Mac file) is split at CR instead, so that a CR inside
// a quoted value of any other file stays inside its line.
std::pair<std::string_view, std::size_t> nextLine(std::string_view text, std::size_t start, char lineEnd) {
    const std::size_t end = std::min(text.find(lineEnd, start), text.size());
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return {line, end + 1};
}

char lineEndOf(std::string_view text) {
    return text.find('\n') == std::string_view::npos ? '\r' : '\n';
}

bool isHeader(std::string_view line) {
    return line.substr(0, headerWord.size()) == headerWord;
}

// Calls `visit` with every line that is neither empty nor a comment, in order.
void forEachLine(std::string_view text, auto visit) {
    const char lineEnd = lineEndOf(text);
    for (std::size_t start = 0; start <= text.size();) {
        const auto [line, next] = nextLine(text, start, lineEnd);
        start = next;
        if (!line.empty() && line[0] != '#') visit(line);
    }
}

// The lines that may hold elements: neither the header nor a directive.
void forEachElementLine(std::string_view text, auto visit) {
    forEachLine(text, [&](std::string_view line) {
        if (!isHeader(line) && line[0] != '$') visit(line);
    });
}

// The element lines of a text, found again by their contents. Texts of one circuit before and
// after an edit mostly agree line by line, so a line is first compared with the one after the
// last found and the one after that; only the others are looked up in a hash table, made when
// first needed.
class LineFinder {
  public:
    explicit LineFinder(std::string_view text) {
        forEachElementLine(text, [&](std::string_view line) { lines.push_back(line); });
    }
    std::size_t size() const { return lines.size(); }
    // The position of a line equal to `line`, or nothing.
    std::optional<std::size_t> find(std::string_view line) {
        for (const std::size_t at : {next, next + 1})
            if (at < lines.size() && lines[at] == line) return found(at);
        if (slots.empty()) index();
        const std::size_t h = hash(line), mask = slots.size() - 1;
        for (std::size_t s = h & mask; slots[s] != 0; s = (s + 1) & mask) {
            const std::size_t at = slots[s] - 1;
            if (hashes[at] == h && lines[at] == line) return found(at);
        }
        return std::nullopt;
    }

  private:
    std::vector<std::string_view> lines;
    std::size_t next = 0;
    // Open addressing, at most half full: a slot holds a position + 1, or 0 when empty. Equal
    // lines are met in the order of their positions.
    std::vector<std::size_t> slots;
    std::vector<std::size_t> hashes; // of each line

    static std::size_t hash(std::string_view line) { return std::hash<std::string_view>{}(line); }
    std::size_t found(std::size_t at) {
        next = at + 1;
        return at;
    }
    void index() {
        std::size_t capacity = 16;
        while (capacity < 2 * lines.size())
            capacity *= 2;
        slots.assign(capacity, 0);
        hashes.resize(lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            hashes[i] = hash(lines[i]);
            std::size_t s = hashes[i] & (capacity - 1);
            while (slots[s] != 0)
                s = (s + 1) & (capacity - 1);
            slots[s] = i + 1;
        }
    }
};

void appendInteger(std::string& out, int value) {
    char digits[16];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// Appends the text between double quotes as the reader gets it back (CR bytes are dropped).
void appendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            break;
        default:
            out += c;
        }
    }
    out += '"';
}

void appendElementLine(std::string& out, const Element& e) {
    out += e.info().tag;
    for (int field : {e.x1, e.y1, e.x2, e.y2, e.rotation, e.mirrored ? 1 : 0, e.id}) {
        out += ' ';
        appendInteger(out, field);
    }
    out += ' ';
    appendQuoted(out, e.label);
    for (const Property& p : e.props) {
        out += ' ';
        out += p.key;
        out += '=';
        if (p.type == PropertyType::Text)
            appendQuoted(out, p.text);
        else
            out += formatGeneral(p.value, 10);
    }
    out += '\n';
}

// Leading decimal digits with an optional sign, as the C library's atoi reads them; text that
// is no number gives 0 and values beyond int saturate instead of overflowing.
int readInteger(const std::string& token) {
    const long long value = std::strtoll(token.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return int(value);
}

void applyParameter(Element& element, const std::string& token) {
    const std::size_t equals = token.find('=');
    if (equals == std::string::npos) return;
    Property* p = element.prop(std::string_view(token).substr(0, equals));
    if (!p) return;
    const std::string value = token.substr(equals + 1);
    if (p->type == PropertyType::Text)
        p->text = sanitizeUtf8(value);
    else
        p->value = readFiniteNumber(value).value_or(0.0); // as text that is no number
}

// One element from a tokenised line, or null when the line is not an element line.
ElementPtr readElement(const std::vector<std::string>& tokens) {
    if (tokens.size() < 8) return nullptr;
    const ComponentKind kind = kindFromTag(tokens[0]);
    if (kind == NoKind) return nullptr;
    ElementPtr element = createElement(kind);
    element->x1 = readInteger(tokens[1]);
    element->y1 = readInteger(tokens[2]);
    element->x2 = readInteger(tokens[3]);
    element->y2 = readInteger(tokens[4]);
    element->rotation = readInteger(tokens[5]) & 3;
    element->mirrored = readInteger(tokens[6]) != 0;
    element->id = readInteger(tokens[7]);
    if (tokens.size() >= 9) element->label = sanitizeUtf8(tokens[8]);
    for (std::size_t i = 9; i < tokens.size(); ++i) applyParameter(*element, tokens[i]);
    element->applyProperties();
    return element;
}

} // namespace

std::string quoteText(std::string_view text) {
    std::string out;
    appendQuoted(out, text);
    return out;
}

bool beginsAsCircuit(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::string_view line = nextLine(text, 0, lineEndOf(text)).first;
    if (!line.starts_with(headerWord)) return false;
    line.remove_prefix(headerWord.size());
    const std::size_t version = line.find_first_not_of(' ');
    if (version == 0 || version == std::string_view::npos) return false;
    line.remove_prefix(version);
    const std::size_t end = line.find_first_not_of("0123456789");
    return end != 0 && line.find_first_not_of(' ', std::min(end, line.size())) == std::string_view::npos;
}

std::vector<std::string> tokenizeLine(std::string_view line) {
    std::vector<std::string> tokens;
    tokens.reserve(16); // an element line has a dozen or so
    std::string current;
    bool inQuote = false, started = false;
    for (std::size_t i = 0; i < line.size() && tokens.size() < maxTokensPerLine; ++i) {
        const char c = line[i];
        if (inQuote) {
            if (c == '\\' && i + 1 < line.size()) {
                const char next = line[++i];
                current += next == 'n' ? '\n' : next;
            } else if (c == '"') {
                inQuote = false;
            } else {
                current += c;
            }
        } else if (c == '"') {
            inQuote = true;
            started = true;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            if (started) tokens.push_back(std::move(current));
            current.clear();
            started = false;
        } else {
            current += c;
            started = true;
        }
    }
    if (started && tokens.size() < maxTokensPerLine) tokens.push_back(std::move(current));
    return tokens;
}

std::string circuitToText(const ElementList& elements, double dt, bool selectedOnly,
                          const std::vector<std::string>& directives) {
    std::string out = "Kestrovale 1\n";
    // Element lines run to a few dozen bytes: a guess up front spares most of the regrowing.
    out.reserve(48 * elements.size() + 64);
    out += "$ dt " + formatGeneral(dt, 10) + "\n";
    for (const std::string& d : directives) out += "$ " + d + "\n";
    for (std::size_t i = 0; i < elements.size(); ++i) {
        // Elements lie scattered on the heap: asking for one a little ahead hides the wait for it.
        if (i + 8 < elements.size()) __builtin_prefetch(elements[i + 8].get());
        const Element& e = *elements[i];
        if (!selectedOnly || e.selected) appendElementLine(out, e);
    }
    // Snapshots are kept by the hundred: none holds much more memory than its text.
    if (out.capacity() > out.size() + out.size() / 4) out.shrink_to_fit();
    return out;
}

bool textToCircuit(std::string_view text, ElementList& elements, std::vector<std::string>& directives) {
    bool headerSeen = false, elementRead = false;
    std::size_t directivesRead = 0;
    forEachLine(text, [&](std::string_view line) {
        if (isHeader(line)) {
            headerSeen = true;
        } else if (line[0] == '$') {
            if (directivesRead++ < maxDirectivesRead)
                directives.emplace_back(line.size() < 3 ? std::string_view() : line.substr(2));
        } else if (ElementPtr element = readElement(tokenizeLine(line))) {
            elements.push_back(std::move(element));
            elementRead = true;
        }
    });
    return headerSeen || elementRead;
}

ElementList readCircuitKeeping(std::string_view text, ElementList& previous, std::string_view previousText) {
    LineFinder previousLines(previousText);
    // A text of other elements than these: every line is read.
    const bool matches = previousLines.size() == previous.size();
    ElementList elements;
    elements.reserve(previous.size());
    forEachElementLine(text, [&](std::string_view line) {
        const std::optional<std::size_t> same = matches ? previousLines.find(line) : std::nullopt;
        if (same && previous[*same])
            elements.push_back(std::move(previous[*same]));
        else if (ElementPtr element = readElement(tokenizeLine(line)))
            elements.push_back(std::move(element));
    });
    return elements;
}

} // namespace kestrovale
