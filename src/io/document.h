#pragma once
// A circuit document as files hold it: the elements plus the circuit-level settings carried by
// the "$" directives (time step, speed, oscilloscope time base and traces). Both the window
// and the command line load and save through here.

#include "io/file_access.h"
#include "model/circuit.h"
#include "model/timebase.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrovale {

// Quantity codes shared by the oscilloscope, the Waveforms view and the "scope" directive.
enum Quantity { QuantityVoltage = 0, QuantityCurrent = 1, QuantityPower = 2 };

// The oscilloscope shows at most this many traces.
constexpr std::size_t maxScopeTraces = 6;

// An oscilloscope trace as a file names it: element id and quantity.
struct ScopeRequest {
    int elementId = 0;
    int quantity = 0;
    friend bool operator==(const ScopeRequest&, const ScopeRequest&) = default;
};

// The sweep of the frequency response: its range (Hz), the points per decade and the input
// source (an element id; 0 takes the first generator, else the first source).
struct ResponseSweep {
    double from = 1;
    double to = 1e6;
    int pointsPerDecade = 50;
    int inputId = 0;
    friend bool operator==(const ResponseSweep&, const ResponseSweep&) = default;
};

// The range a sweep may cover, and its densest.
constexpr double minimumSweepFrequency = 1e-3;
constexpr double maximumSweepFrequency = 1e12;
constexpr int maximumPointsPerDecade = 1000;

// Why a sweep cannot be computed, in the interface language; null when it can.
const char* sweepProblem(const ResponseSweep& sweep);

struct DocumentSettings {
    double dt = 5e-6;
    double speed = 0.55;
    int timeBaseIndex = defaultTimeBaseIndex;
    std::vector<ScopeRequest> scopeTraces; // as the oscilloscope keeps them
    ResponseSweep responseSweep;           // written only when it is not the default
};

struct LoadedDocument {
    Circuit circuit;
    DocumentSettings settings;
    // False when the text was not valid UTF-8: it was read with U+FFFD in place of the bad
    // bytes, so writing it back would not give the file's own bytes.
    bool validUtf8 = true;
};

// "The file is not a valid Kestrovale circuit." in the interface language.
const char* invalidCircuitMessage();
// "The file could not be opened:" in the interface language (the path follows).
const char* unreadableFileMessage();
// "The file could not be saved." in the interface language.
const char* unwritableFileMessage();
// The warning that a file read was not valid UTF-8, in the interface language.
const char* invalidUtf8Warning();

// Reads a circuit text as Open does. The time base keeps `currentTimeBaseIndex` unless the
// text sets it. Nothing when the text is not a circuit.
std::optional<LoadedDocument> parseDocument(std::string_view text, int currentTimeBaseIndex);

// The text Save writes: time step, speed, time base, one line per trace and the frequency
// response's sweep, then the elements.
std::string documentText(const ElementList& elements, const DocumentSettings& settings);

// Removes a leading UTF-8 byte-order mark from file content longer than two bytes.
void dropByteOrderMark(std::string& bytes);

// Reads a whole file (standard input for "-"), dropping a UTF-8 byte-order mark; on failure
// `bytes` is left alone and the reason returned.
FileFailure readDocumentFile(const std::string& path, std::string& bytes);

} // namespace kestrovale
