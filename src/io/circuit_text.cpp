#include "io/circuit_text.h"

#include "model/si_number.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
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

void appendElementLine(std::string& out, const Element& e) {
    out += e.info().tag;
    for (int field : {e.x1, e.y1, e.x2, e.y2, e.rotation, e.mirrored ? 1 : 0, e.id})
        out += ' ' + std::to_string(field);
    out += ' ';
    out += quoteText(e.label);
    for (const Property& p : e.props) {
        out += ' ';
        out += p.key;
        out += '=';
        out += p.type == PropertyType::Text ? quoteText(p.text) : formatGeneral(p.value, 10);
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
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': break;
        default: out += c;
        }
    }
    out += '"';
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
    out += "$ dt " + formatGeneral(dt, 10) + "\n";
    for (const std::string& d : directives) out += "$ " + d + "\n";
    for (const auto& e : elements)
        if (!selectedOnly || e->selected) appendElementLine(out, *e);
    return out;
}

bool textToCircuit(std::string_view text, ElementList& elements, std::vector<std::string>& directives) {
    bool headerSeen = false, elementRead = false;
    std::size_t directivesRead = 0;
    const char lineEnd = lineEndOf(text);
    for (std::size_t start = 0; start <= text.size();) {
        const auto [line, next] = nextLine(text, start, lineEnd);
        start = next;
        if (line.empty() || line[0] == '#') continue;
        if (line.substr(0, headerWord.size()) == headerWord) {
            headerSeen = true;
        } else if (line[0] == '$') {
            if (directivesRead++ < maxDirectivesRead)
                directives.emplace_back(line.size() < 3 ? std::string_view() : line.substr(2));
        } else if (ElementPtr element = readElement(tokenizeLine(line))) {
            elements.push_back(std::move(element));
            elementRead = true;
        }
    }
    return headerSeen || elementRead;
}

} // namespace kestrovale
