#pragma once
// Bipolar (Ebers–Moll) and MOS (level 1) transistors.

#include "model/element.h"

namespace kestrovale {

// NPN (kind 21) and PNP (kind 22): pins base, collector, emitter.
class BJT : public Element {
public:
    explicit BJT(int kind);
    int pinCount() const override { return 3; }
    IntPoint pinOffset(int pin) const override;
    FloatPoint leadEnd(int pin) const override;
    FloatRect localBounds() const override { return {-0.1f, -2.0f, 3.9f, 2.0f}; }
    bool isNonlinear() const override { return true; }
    bool isPnp() const { return kind == KindPNP; }
};

// N channel (kind 23) and P channel (kind 24): pins gate, drain, source.
class MOSFET : public Element {
public:
    explicit MOSFET(int kind);
    int pinCount() const override { return 3; }
    IntPoint pinOffset(int pin) const override;
    FloatPoint leadEnd(int pin) const override;
    FloatRect localBounds() const override { return {-0.1f, -2.0f, 3.5f, 2.0f}; }
    bool isNonlinear() const override { return true; }
    bool isPChannel() const { return kind == KindPMOS; }
};

} // namespace kestrovale
