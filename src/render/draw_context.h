#pragma once
// The options every symbol is drawn with. The symbol standard travels here too, so that
// drawing code never reads the settings directly.

namespace kestrovale {

enum WireColourMode { WiresByVoltage = 0, WiresByNode = 1, WiresSingleColour = 2 };

struct DrawContext {
    double range = 5; // volts of full colour on the voltage scale
    bool showValues = false; // designators and value texts
    bool currentDots = false;
    bool voltageColours = false; // leads and wires coloured by voltage
    bool thumbnail = false; // palette icon: no labels, marks, pin letters, dots or glow
    int wireColourMode = WiresByVoltage;
    bool ansiSymbols = false; // ANSI instead of IEC resistors, potentiometers and gates
};

} // namespace kestrovale
