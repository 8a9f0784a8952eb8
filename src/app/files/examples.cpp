/*
 * Finds the examples folder, lists the circuits in it by title and opens one as a document never
 * saved. listExamples reads and parses each .kesv file, titles it by its first non-empty note or
 * its file name, and sorts the list by title. openExample and adoptInstalledExample both end in
 * becomeExample, which clears the document's path and retranslates the notes.
 */
#include "app/files/examples.h"

#include "app/app_state.h"
#include "app/files/open_document.h"
#include "io/document.h"
#include "model/language_switch.h"
#include "model/translation.h"
#include "platform/platform.h"

#include <algorithm>
#include <filesystem>

namespace kestrovale {

namespace fs = std::filesystem;

namespace {

// The first text property's text, or empty when the element has none.
std::string noteText(const Element& e) {
    for (const Property& p : e.props)
        if (p.type == PropertyType::Text) return p.text;
    return {};
}

// Notes with empty text are skipped; with none left the title is the file's stem, "rc_filter" for
// "rc_filter.kesv".
std::string exampleTitle(const LoadedDocument& document, const fs::path& file) {
    for (const ElementPtr& e : document.circuit.elements)
        if (e->kind == KindText)
            if (const std::string text = noteText(*e); !text.empty()) return tr(text);
    return file.stem().string();
}

} // namespace

std::string examplesFolderFor(const std::string& programFolder) {
    const fs::path program(programFolder);
    std::error_code error;
    // The build tree's folder is tried first; the error_code makes an unreadable candidate count
    // as missing instead of throwing.
    for (const fs::path& candidate :
         {program / "examples", program / ".." / "share" / "kestrovale" / "examples"})
        if (fs::is_directory(candidate, error)) return candidate.lexically_normal().string();
    return {};
}

std::vector<ExampleCircuit> listExamples(const std::string& folder) {
    std::vector<ExampleCircuit> examples;
    if (folder.empty()) return examples;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (!entry.is_regular_file(error) || entry.path().extension() != ".kesv") continue;
        std::string text;
        // A result that converts to true skips the file, as a failed parse does below.
        if (readDocumentFile(entry.path().string(), text)) continue;
        const std::optional<LoadedDocument> document = parseDocument(text, 0);
        if (document) examples.push_back({entry.path().string(), exampleTitle(*document, entry.path())});
    }
    // Menu indexes follow this sorted order; openExample lists the folder again, so an index means
    // the same circuit only while the folder is unchanged.
    std::ranges::sort(examples, {}, &ExampleCircuit::title);
    return examples;
}

std::vector<ExampleCircuit> findExamples(App& app) {
    return listExamples(app.platform->examplesFolder());
}

namespace {

// The loaded circuit as the example `file` is: never saved, its notes in the interface language.
void becomeExample(App& app, const fs::path& file) {
    // With no path, Save has to ask for a name.
    app.document.path.clear();
    app.document.exampleName = file.filename().string();
    retranslateElements(app.sim.circuit.elements);
    requestRedraw(app);
}

} // namespace

void openExample(App& app, int index) {
    const std::vector<ExampleCircuit> examples = findExamples(app);
    // An index outside the list is ignored.
    if (index < 0 || index >= int(examples.size())) return;
    const std::string& path = examples[std::size_t(index)].path;
    // The question first: saving may write the very file that is then read.
    if (!promptSaveChanges(app)) return;
    const std::optional<std::string> text = readFileToOpen(app, path);
    if (!text || !loadDocumentText(app, *text, "")) return;
    becomeExample(app, path);
}

void adoptInstalledExample(App& app, const std::string& path, std::string_view text) {
    const std::string folder = app.platform->examplesFolder();
    if (folder.empty()) return;
    std::string example;
    const fs::path installed = fs::path(folder) / fs::path(path).filename();
    // A failed read or any difference in the bytes leaves the document as it was opened.
    if (readDocumentFile(installed.string(), example) || example != text) return;
    becomeExample(app, installed);
}

} // namespace kestrovale
