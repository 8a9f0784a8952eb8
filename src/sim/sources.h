#pragma once
// Independent sources and the instruments: supply rail, DC source and battery, AC and
// square-wave generators, current source, voltmeter, ammeter and probe.

#include "model/element.h"

namespace kestrovale {

class Rail : public Element {
public:
    Rail();
    int pinCount() const override { return 1; }
    int branchCount() const override { return 1; }
};

// DC source (kind 9) and battery (kind 10): pin 0 negative, pin 1 positive.
class DCSource : public Element {
public:
    explicit DCSource(int kind);
    int branchCount() const override { return 1; }
};

// AC source (kind 11) and square-wave generator (kind 12): pin 0 reference, pin 1 output.
class ACSource : public Element {
public:
    explicit ACSource(int kind);
    int branchCount() const override { return 1; }
};

class CurrentSource : public Element {
public:
    CurrentSource();
};

// Voltmeter (kind 38) and ammeter (kind 39): pin 0 positive, pin 1 negative.
class Meter : public Element {
public:
    double average = 0;
    double meanSquare = 0;
    double instant = 0;

    explicit Meter(int kind);
    int branchCount() const override { return kind == KindAmmeter ? 1 : 0; }
    bool isAmmeter() const { return kind == KindAmmeter; }
};

class Probe : public Element {
public:
    int pinCount() const override { return 1; }
    double pinCurrent(int) const override { return 0; }
    double power() const override { return 0; }
};

} // namespace kestrovale
