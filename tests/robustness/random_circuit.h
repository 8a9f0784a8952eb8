#pragma once
// Seeded random circuits for soak tests: every component kind on a small grid, joined at shared
// points and by wires, with parameters anywhere from normal to absurd (zero, negative, 1e±300,
// NaN, infinity — a file stores values unchecked, so all of these can arrive).

#include "model/circuit.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <random>

namespace kestrovale::test {

class RandomCircuits {
public:
    // Without `strangeValues` every parameter keeps its default or a choice of its own.
    explicit RandomCircuits(unsigned seed, bool strangeValues = true, bool wholeGrid = false)
        : random_(seed), strange_(strangeValues), wholeGrid_(wholeGrid) {}

    // A circuit that contains `mustHave` and a dozen random others.
    Circuit make(int mustHave) {
        origin_ = wholeGrid_ ? patchOrigin() : 0;
        Circuit circuit;
        place(circuit, mustHave);
        const int others = pick(4, 14);
        for (int i = 0; i < others; ++i) place(circuit, pick(0, kindCount - 1));
        for (int i = pick(0, 4); i > 0; --i) place(circuit, KindWire);
        return circuit;
    }

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }

    double strangeValue(double usual) {
        constexpr double nan = std::numeric_limits<double>::quiet_NaN();
        constexpr double inf = std::numeric_limits<double>::infinity();
        const double choices[] = {0, -usual, 1e300, -1e300, 1e-300, nan, inf, -inf, usual * 1e6, usual * 1e-6};
        return choices[pick(0, 9)];
    }

private:
    std::mt19937 random_;
    bool strange_;
    bool wholeGrid_;
    long long origin_ = 0;

    int anywhere() { return pick(INT_MIN, INT_MAX); }

    long long patchOrigin() {
        switch (pick(0, 3)) {
        case 0:
            return 0;
        case 1:
            return anywhere();
        case 2:
            return INT_MAX - 5; // the patch touches the grid's far edge
        default:
            return INT_MIN;
        }
    }

    int coordinate() {
        if (wholeGrid_ && chance(0.02)) return anywhere();
        return int(std::clamp<long long>(origin_ + pick(0, 5), INT_MIN, INT_MAX));
    }

    void place(Circuit& circuit, int kind) {
        Element& e = circuit.add(createElement(kind));
        e.x1 = coordinate();
        e.y1 = coordinate();
        e.x2 = coordinate();
        e.y2 = coordinate();
        e.rotation = pick(0, 7);
        e.mirrored = chance(0.3);
        for (Property& p : e.props) {
            if (p.type == PropertyType::Text)
                p.text = chance(0.5) ? "" : "x\ny";
            else if (strange_ && chance(0.35))
                p.value = strangeValue(p.value == 0 ? 1 : p.value);
            else if (p.type == PropertyType::Choice)
                p.value = pick(0, int(p.choices.size()) - 1);
        }
        e.applyProperties();
    }
};

} // namespace kestrovale::test
