/*
 * Turns circuit text into a LoadedDocument and back. On load, textToCircuit collects the elements
 * and the raw directive strings. Each directive is applied over the default settings and the
 * caller's time base. The scope traces are then trimmed to what the oscilloscope accepts and to
 * elements that exist. On save, documentText rebuilds directive strings from the settings and
 * hands them to circuitToText. The user-facing messages come in the interface language, and file
 * reads drop a UTF-8 byte-order mark.
 */
#include "io/document.h"

#include "io/circuit_text.h"
#include "model/si_number.h"
#include "model/timebase.h"
#include "model/translation.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace kestrovale {

namespace {

// The first `count` blank-separated words: no directive needs more, whatever a line holds.
std::vector<std::string> leadingWords(std::string_view text, std::size_t count) {
    constexpr std::string_view blanks = " \t\r\n\v\f";
    std::vector<std::string> words;
    std::size_t start = text.find_first_not_of(blanks);
    while (start != std::string_view::npos && words.size() < count) {
        // With no blank after the word, find_first_of gives npos; the min turns that into the
        // text's end, so the last word runs to the end.
        const std::size_t end = std::min(text.find_first_of(blanks, start), text.size());
        words.emplace_back(text.substr(start, end - start));
        start = text.find_first_not_of(blanks, end);
    }
    return words;
}

std::optional<int> readInt(const std::string& word) {
    char* end = nullptr;
    const long value = std::strtol(word.c_str(), &end, 10);
    // strtol stops at the first non-digit, so "12x" reads as 12; only a word with no leading
    // digits or one outside int's range fails.
    if (end == word.c_str() || value > INT_MAX || value < INT_MIN) return std::nullopt;
    return int(value);
}

// "ac FROM TO POINTS [INPUT]"; a sweep that makes no sense is ignored.
void applySweepDirective(const std::vector<std::string>& words, ResponseSweep& sweep) {
    if (words.size() < 4) return;
    const std::optional<double> from = readFiniteNumber(words[1]), to = readFiniteNumber(words[2]);
    const std::optional<int> points = readInt(words[3]);
    // A missing input word means 0, the input the sweep's default picks.
    const std::optional<int> input = words.size() > 4 ? readInt(words[4]) : std::optional<int>(0);
    // The sweep changes only when all four fields parse and sweepProblem accepts them: "ac 10 1
    // 50" fails because to is not above from, so the previous sweep stays.
    if (from && to && points && input && sweepProblem({*from, *to, *points, *input}) == nullptr)
        sweep = {*from, *to, *points, *input};
}

void applyDirective(const std::string& directive, DocumentSettings& settings) {
    // Five words cover the longest directive, "ac" with its four fields.
    const std::vector<std::string> words = leadingWords(directive, 5);
    if (words.size() < 2) return;
    const std::string& name = words[0];
    if (name == "scope") {
        if (words.size() < 3) return;
        const auto id = readInt(words[1]), quantity = readInt(words[2]);
        if (id && quantity) settings.scopeTraces.push_back({*id, *quantity});
        return;
    }
    if (name == "ac") {
        applySweepDirective(words, settings.responseSweep);
        return;
    }
    const std::optional<double> value = readFiniteNumber(words[1]);
    if (!value) return;
    if (name == "dt") {
        // A step of zero or less is ignored and any other is clamped: "dt 5" gives 1, "dt 1e-12"
        // gives 1e-9.
        if (*value > 0) settings.dt = std::clamp(*value, 1e-9, 1.0);
    } else if (name == "speed") {
        settings.speed = std::clamp(*value, 0.0, 1.0);
    } else if (name == "tdiv") {
        const int index = nearestTimeBaseIndex(*value);
        // A negative index from nearestTimeBaseIndex leaves the time base as it was.
        if (index >= 0) settings.timeBaseIndex = index;
    }
}

// The oscilloscope takes a file's scope lines as it takes traces added by hand: a known quantity,
// each trace once and at most six; then it lets go of traces whose element is missing.
void keepTracesTheOscilloscopeShows(LoadedDocument& document) {
    std::vector<ScopeRequest> kept;
    for (const ScopeRequest& trace : document.settings.scopeTraces) {
        const bool known = trace.quantity >= QuantityVoltage && trace.quantity <= QuantityPower;
        // Duplicates and unknown codes are skipped before counting, so six distinct known traces
        // fill the list and later lines are dropped.
        if (known && kept.size() < maxScopeTraces && std::ranges::find(kept, trace) == kept.end())
            kept.push_back(trace);
    }
    // This runs after the cap, so removing a trace whose element is gone does not let a seventh
    // trace in.
    std::erase_if(kept,
                  [&](const ScopeRequest& trace) { return !document.circuit.findById(trace.elementId); });
    document.settings.scopeTraces = std::move(kept);
}

} // namespace

const char* sweepProblem(const ResponseSweep& sweep) {
    const bool ordered =
        sweep.from >= minimumSweepFrequency && sweep.to > sweep.from && sweep.to <= maximumSweepFrequency;
    const bool dense = sweep.pointsPerDecade >= 1 && sweep.pointsPerDecade <= maximumPointsPerDecade;
    if (ordered && dense) return nullptr;
    return pick(
        "The frequency range must run from a lower to a higher frequency between 1 mHz and 1 THz, with "
        "1 to 1000 points per decade.",
        "Frekvenčný rozsah musí ísť od nižšej k vyššej frekvencii medzi 1 mHz a 1 THz, s 1 až 1000 "
        "bodmi na dekádu.");
}

const char* invalidCircuitMessage() {
    return pick("The file is not a valid Kestrovale circuit.", "Súbor nie je platný obvod Kestrovale.");
}

const char* unreadableFileMessage() {
    return pick("The file could not be opened:", "Súbor sa nepodarilo otvoriť:");
}

const char* unwritableFileMessage() {
    return pick("The file could not be saved.", "Súbor sa nepodarilo uložiť.");
}

const char* invalidUtf8Warning() {
    return pick("The file is not valid UTF-8: characters that could not be read are shown as �.",
                "Súbor nie je platný text UTF-8: znaky, ktoré sa nedali prečítať, sú zobrazené ako �.");
}

std::optional<LoadedDocument> parseDocument(std::string_view text, int currentTimeBaseIndex) {
    LoadedDocument document;
    std::vector<std::string> directives;
    // The result is nothing only when the text had neither a header nor an element line.
    if (!textToCircuit(text, document.circuit.elements, directives)) return std::nullopt;
    document.circuit.continueIdsAfterLargest();
    // This is set before the directives so that a "tdiv" line can override it.
    document.settings.timeBaseIndex = currentTimeBaseIndex;
    for (const std::string& directive : directives) applyDirective(directive, document.settings);
    // This runs after the elements are read, so findById can see them.
    keepTracesTheOscilloscopeShows(document);
    document.validUtf8 = isValidUtf8(text);
    return document;
}

std::string documentText(const ElementList& elements, const DocumentSettings& settings) {
    std::vector<std::string> directives = {
        "speed " + formatGeneral(settings.speed, 4),
        "tdiv " + formatGeneral(timePerDivisionSteps[std::clamp(settings.timeBaseIndex, 0, 20)], 6)};
    for (const ScopeRequest& trace : settings.scopeTraces)
        directives.push_back("scope " + std::to_string(trace.elementId) + " " + std::to_string(trace.quantity));
    // A default sweep writes no line; reading such a file leaves the default in place.
    if (const ResponseSweep& sweep = settings.responseSweep; !(sweep == ResponseSweep{}))
        directives.push_back("ac " + formatGeneral(sweep.from, 6) + " " + formatGeneral(sweep.to, 6) + " " +
                             std::to_string(sweep.pointsPerDecade) + " " + std::to_string(sweep.inputId));
    return circuitToText(elements, settings.dt, false, directives);
}

void dropByteOrderMark(std::string& bytes) {
    if (bytes.size() > 2 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
}

FileFailure readDocumentFile(const std::string& path, std::string& bytes) {
    std::string content;
    // On failure this returns before `bytes` is touched; it is assigned only once the whole read
    // has succeeded.
    if (FileFailure failure = readWholeFile(path, content)) return failure;
    dropByteOrderMark(content);
    bytes = std::move(content);
    return std::nullopt;
}

} // namespace kestrovale
