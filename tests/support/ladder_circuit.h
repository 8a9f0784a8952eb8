#pragma once
// A large circuit as text, for tests and benchmarks of scale: rows of RC ladders with a diode
// clamp in every stage (resistor, capacitor, diode, wire, ground: five elements a stage), all
// fed by one AC source through a wire down the left, filled up with notes on the left to the
// count asked.

#include <string>

namespace kestrovale::test {

inline std::string ladderCircuit(int elementCount, int stagesPerRow) {
    std::string text = "Kestrovale 1\nAC 0 2 0 0 0 0 1 \"G1\" amp=5 freq=1000\nGND 0 2 0 3 0 0 2 \"\"\n";
    int id = 3;
    const auto line = [&](const char* tag, int xa, int ya, int xb, int yb, const char* parameters) {
        text += std::string(tag) + " " + std::to_string(xa) + " " + std::to_string(ya) + " " +
                std::to_string(xb) + " " + std::to_string(yb) + " 0 0 " + std::to_string(id++) + " \"\" " +
                parameters + "\n";
    };
    const int stages = (elementCount - 2) / 5;
    const int rows = (stages + stagesPerRow - 1) / stagesPerRow;
    for (int row = 1; row < rows && id + 5 <= elementCount; ++row) line("W", 0, 5 * row - 5, 0, 5 * row, "");
    for (int stage = 0; stage < stages && id + 5 <= elementCount + 1; ++stage) {
        const int x = 3 * (stage % stagesPerRow) + 3, y = 5 * (stage / stagesPerRow);
        line("R", x - 3, y, x, y, "r=1000");
        line("C", x, y, x, y + 2, "c=1e-06");
        line("D", x, y, x + 1, y + 1, "");
        line("W", x + 1, y + 1, x, y + 2, "");
        line("GND", x, y + 2, x, y + 3, "");
    }
    const int notes = elementCount - id + 1; // the rest of the count, as texts beside the ladder
    for (int note = 0; note < notes; ++note) line("TEXT", -8, 2 * note, 0, 0, "text=note");
    return text;
}

} // namespace kestrovale::test
