#pragma once
// Diode, LED and Zener diode: one exponential junction model, linearised in every Newton
// iteration. Pin 0 is the anode, pin 1 the cathode.

#include "model/element.h"

namespace kestrovale {

class Diode : public Element {
public:
    double is = 1e-14;      // saturation current used by the model, A
    double nvt = 0.025865;  // emission coefficient × thermal voltage, V
    double vcrit = 0.6;     // critical voltage of the forward limiting, V
    double vz = 0;          // breakdown voltage; 0 = no breakdown branch
    double vPrev = 0;       // junction voltage of the previous Newton iterate

    explicit Diode(int kind = KindDiode);
    bool isNonlinear() const override { return true; }
};

class LED : public Diode {
public:
    bool burnt = false;
    double heat = 0;

    LED();
    bool isClickable() const override { return burnt; }
    void onPropertyChanged(const Property& changed) override;
};

class Zener : public Diode {
public:
    Zener();
};

} // namespace kestrovale
