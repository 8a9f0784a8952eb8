#pragma once
// KLU's state for one matrix: its settings, the symbolic analysis of the pattern and the numeric
// factors, released with it. For the real and the complex sparse solver alike; only their sources
// include KLU's header.

#include <klu.h>

namespace kestrovale {

struct KluHandles {
    klu_common common{};
    klu_symbolic* symbolic = nullptr;
    klu_numeric* numeric = nullptr;

    KluHandles() {
        klu_defaults(&common);
        // Unscaled, so that the pivots keep their meaning in siemens for the singularity test, and
        // always the largest pivot of the column, as the dense solver takes it: KLU's default
        // preference for the diagonal lets the entries grow by up to a thousand a step. The
        // matrix is assembled here and valid by construction, so KLU need not check it either
        // (a negative scale skips that pass over every entry at each factorisation).
        common.scale = -1;
        common.tol = 1.0;
    }
    ~KluHandles() {
        freeNumeric();
        if (symbolic) klu_free_symbolic(&symbolic, &common);
    }
    KluHandles(const KluHandles&) = delete;
    KluHandles& operator=(const KluHandles&) = delete;
    // The complex factors are freed by the same call.
    void freeNumeric() {
        if (numeric) klu_free_numeric(&numeric, &common);
    }
};

} // namespace kestrovale
