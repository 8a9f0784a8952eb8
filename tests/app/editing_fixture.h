#pragma once
// A fresh App driven by a scripted user at a fixed view (20 px per unit, grid (0, 0) at the
// client pixel (600, 400)), with the circuit read back as short element lines.

#include "app/app_fixture.h"
#include "app/files/open_document.h"
#include "app/self_check/scripted_user.h"
#include "support/language_scope.h"

#include <string>
#include <vector>

namespace kestrovale::test {

class EditingTest : public AppTest {
  protected:
    LanguageScope english{English};
    ScriptedUser user{app};

    EditingTest() {
        app.view = {20, 600, 400};
        app.settings.mode = ModeExtended;
    }

    // Loads element lines (without the header) and keeps the test's view.
    void load(const std::string& lines) {
        ASSERT_TRUE(loadDocumentText(app, "Kestrovale 1\n" + lines, ""));
        app.view = {20, 600, 400};
    }

    ElementList& elements() { return app.sim.circuit.elements; }

    // "TAG x1 y1 x2 y2 rotation mirrored designator", and " *" when selected.
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        for (const ElementPtr& e : elements()) {
            std::string line = std::string(e->info().tag);
            for (int v : {e->x1, e->y1, e->x2, e->y2, e->rotation, int(e->mirrored)})
                line += " " + std::to_string(v);
            if (!e->label.empty()) line += " " + e->label;
            if (e->selected) line += " *";
            out.push_back(line);
        }
        return out;
    }
};

} // namespace kestrovale::test
