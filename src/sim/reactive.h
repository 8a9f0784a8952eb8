#pragma once
// Capacitor, inductor and transformer: trapezoidal companions (a conductance in the static
// matrix, a history current in the step's right-hand side).

#include "model/element.h"

namespace kestrovale {

// Capacitor and inductor share their state layout.
class Capacitor : public Element {
public:
    double lastVoltage = 0;
    double lastCurrent = 0;
    double geq = 0;
    double ieq = 0;

    Capacitor();
};

class Inductor : public Element {
public:
    double lastVoltage = 0;
    double lastCurrent = 0;
    double geq = 0;
    double ieq = 0;

    Inductor();
};

class Transformer : public Element {
public:
    double g11 = 0, g12 = 0, g22 = 0;
    double i1 = 0, i2 = 0;
    double u1 = 0, u2 = 0;
    double h1 = 0, h2 = 0;

    Transformer();
    int pinCount() const override { return 4; }
    IntPoint pinOffset(int pin) const override;
    FloatPoint leadEnd(int pin) const override;
    FloatRect localBounds() const override { return {-0.2f, -2.3f, 4.2f, 2.3f}; }
};

} // namespace kestrovale
