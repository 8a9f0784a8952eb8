#pragma once
// The circuit text format: a header line, "$" directives and one line per element. The same
// text serves files, undo snapshots and the internal clipboard.

#include "model/element.h"

#include <string>
#include <string_view>
#include <vector>

namespace kestrovale {

// What one text may make the reader keep, so that a hostile file of a few megabytes cannot take
// gigabytes: tokens of one element line (an element has a couple of dozen at most) and directive
// lines (a file written here has a handful). Whatever lies beyond is ignored.
constexpr std::size_t maxTokensPerLine = 256;
constexpr std::size_t maxDirectivesRead = 1000;

// Header, "$ dt", the given directives, then one line per element (only the selected ones
// when `selectedOnly`).
std::string circuitToText(const ElementList& elements, double dt, bool selectedOnly,
                          const std::vector<std::string>& directives);

// Appends the elements and directive strings found in `text`; true when a header line or at
// least one element line was read. Never clears the lists and never reports errors itself.
// Lines end at LF, CR LF or a lone CR.
bool textToCircuit(std::string_view text, ElementList& elements, std::vector<std::string>& directives);

// The elements of a circuit text in its order, as textToCircuit reads them, except that an
// element of `previous` whose line in `previousText` (that list written by circuitToText) stands
// unchanged in `text` is moved over instead of being read again: it keeps its identity and the
// state a text does not hold. What was moved over is left null in `previous`; the header and
// directives are skipped.
ElementList readCircuitKeeping(std::string_view text, ElementList& previous, std::string_view previousText);

// Whether the text begins as a circuit file does, with the header line "Kestrovale" and a version
// number (after a byte-order mark, if any): how a circuit is told from other text, such as
// prose on the clipboard, whose lines could read as elements.
bool beginsAsCircuit(std::string_view text);

// Splits an element line into tokens: blanks separate, double quotes group, and inside quotes
// a backslash escapes the next byte (\n is a line feed). Stops after maxTokensPerLine tokens.
std::vector<std::string> tokenizeLine(std::string_view line);

// A text between double quotes as the reader gets it back (CR bytes are dropped).
std::string quoteText(std::string_view text);

} // namespace kestrovale
