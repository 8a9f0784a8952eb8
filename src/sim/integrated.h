#pragma once
// The operational amplifier and the 555 timer.

#include "model/element.h"

namespace kestrovale {

// Pins: inverting input, non-inverting input, output.
class OpAmp : public Element {
public:
    OpAmp();
    int pinCount() const override { return 3; }
    IntPoint pinOffset(int pin) const override;
    FloatPoint leadEnd(int pin) const override;
    FloatRect localBounds() const override { return {-0.1f, -2.2f, 5.1f, 2.2f}; }
    int branchCount() const override { return 1; }
    bool isNonlinear() const override { return true; }
};

class Timer555 : public Element {
public:
    Timer555() = default;
    int pinCount() const override { return 8; }
    IntPoint pinOffset(int pin) const override;
    FloatPoint leadEnd(int pin) const override;
    FloatRect localBounds() const override { return {-0.1f, -4.0f, 7.1f, 4.0f}; }
    int internalNodeCount() const override { return 2; }
    int branchCount() const override { return 1; }
};

} // namespace kestrovale
