#pragma once
// Components that are pure conductances at every instant (wires, resistors, switches, fuse,
// lamp), plus ground and the text note, which only shape the circuit or the drawing.

#include "model/element.h"

namespace kestrovale {

class Wire : public Element {
public:
    Wire();
};

class Ground : public Element {
public:
    int pinCount() const override { return 1; }
    double pinCurrent(int) const override { return 0; }
    double power() const override { return 0; }
};

class Resistor : public Element {
public:
    Resistor();
};

class Pot : public Element {
public:
    double wiperCurrentA = 0;
    double wiperCurrentB = 0;

    Pot();
    int pinCount() const override { return 3; }
    IntPoint pinOffset(int pin) const override;
    FloatPoint leadEnd(int pin) const override;
    FloatRect localBounds() const override { return {-0.2f, -2.2f, 4.2f, 0.7f}; }
};

class Lamp : public Element {
public:
    Lamp();
};

class Switch : public Element {
public:
    Switch();
    bool isClickable() const override { return true; }
};

class PushButton : public Element {
public:
    bool pressed = false; // held by the mouse; never saved

    PushButton();
    bool isClickable() const override { return true; }
};

class SPDT : public Element {
public:
    double contactCurrent = 0;

    SPDT();
    int pinCount() const override { return 3; }
    IntPoint pinOffset(int pin) const override;
    FloatPoint leadEnd(int pin) const override;
    FloatRect localBounds() const override { return {-0.2f, -1.6f, 4.2f, 1.6f}; }
    bool isClickable() const override { return true; }
};

class Fuse : public Element {
public:
    bool blown = false;
    double heat = 0; // accumulated overload, s

    Fuse();
    bool isClickable() const override { return blown; }
};

class Label : public Element {
public:
    Label();
    int pinCount() const override { return 0; }
    FloatRect bounds() const override;
    // The "size" property within its usable range.
    double fontSize() const;
};

} // namespace kestrovale
