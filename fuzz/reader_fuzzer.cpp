// Feeds arbitrary bytes through the whole open path (byte-order mark, circuit reader,
// directives) and checks that saving what was read is stable: writing, reading and writing
// again gives the same bytes.

#include "io/document.h"
#include "instruments/timebase.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace kestrovale;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    dropByteOrderMark(bytes);
    const auto first = parseDocument(bytes, defaultTimeBaseIndex);
    if (!first) return 0;
    const std::string written = documentText(first->circuit.elements, first->settings);
    const auto second = parseDocument(written, defaultTimeBaseIndex);
    if (!second) {
        std::fprintf(stderr, "written text was rejected:\n%s\n", written.c_str());
        std::abort();
    }
    const std::string rewritten = documentText(second->circuit.elements, second->settings);
    if (rewritten != written) {
        std::fprintf(stderr, "not stable:\n--- first\n%s\n--- second\n%s\n", written.c_str(), rewritten.c_str());
        std::abort();
    }
    return 0;
}
