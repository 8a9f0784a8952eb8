#pragma once
// The example circuits of examples/, loaded as the window opens them.

#include "instruments/waveforms.h"
#include "io/document.h"
#include "model/timebase.h"
#include "sim/sim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrovale::test {

// Every .kesv file of examples/, by name, so a new example is tested without being listed.
inline std::vector<std::string> exampleFileNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(KESTROVALE_EXAMPLES))
        if (entry.is_regular_file() && entry.path().extension() == ".kesv") names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}

// An example loaded as the window opens it, with the waveforms of its own time span computed.
struct Example {
    Sim sim;
    Waveforms waves;
    std::string notice;

    explicit Example(const std::string& file) {
        std::string bytes;
        EXPECT_FALSE(readDocumentFile(std::string(KESTROVALE_EXAMPLES) + "/" + file, bytes)) << file;
        std::optional<LoadedDocument> document = parseDocument(bytes, defaultTimeBaseIndex);
        if (!document) throw std::runtime_error("not a circuit: " + file);
        sim.circuit = std::move(document->circuit);
        sim.dt = document->settings.dt;
        WaveformRun run;
        run.span = effectiveWaveformTime(0, document->settings.timeBaseIndex);
        run.step = sim.dt;
        run.scopeTraces = document->settings.scopeTraces;
        EXPECT_TRUE(runWaveforms(sim, waves, run, notice)) << file << ": " << notice;
        EXPECT_TRUE(sim.error.empty()) << file;
    }

    const WaveTrace& trace(const std::string& name) const {
        for (const WaveTrace& t : waves.waveTraces)
            if (t.name == name) return t;
        throw std::runtime_error("no trace " + name);
    }

    // The trace of this element's quantity; for elements whose trace name depends on the language.
    const WaveTrace& traceOf(const Element& e, int quantity = QuantityVoltage) const {
        for (const WaveTrace& t : waves.waveTraces)
            if (t.elementId == e.id && t.quantity == quantity) return t;
        throw std::runtime_error("no trace of element " + std::to_string(e.id));
    }

    // Largest magnitude of a trace over the samples from time `from` on.
    double peakFrom(const std::string& name, double from) const {
        const WaveTrace& t = trace(name);
        double peak = 0;
        for (std::size_t i = 0; i < waves.waveTimes.size(); ++i)
            if (waves.waveTimes[i] >= from) peak = std::max(peak, double(std::fabs(t.samples[i])));
        return peak;
    }

    // The element with this label as its model class; throws (failing the test) when missing.
    template <typename T = Element>
    T& element(const std::string& label) const {
        for (const ElementPtr& e : sim.circuit.elements)
            if (e->label == label)
                if (auto* typed = dynamic_cast<T*>(e.get())) return *typed;
        throw std::runtime_error("no element " + label);
    }
};

} // namespace kestrovale::test
