#pragma once
// Crash recovery: while the circuit has unsaved changes, a copy of it is written every 30 seconds
// into the platform's recovery folder. A clean exit, a save or another document removes it, so a
// copy found at start-up was left by a program that did not end properly.

#include <string>

namespace kestrovale {

struct App;

constexpr int recoveryIntervalMilliseconds = 30000;

struct RecoveryState {
    std::string file;    // empty while recovery is off
    std::string written; // what the file holds now, empty when there is no file
};

// Turns recovery on (not in the self-check). Each copy left behind is offered for restoring,
// with a warning when it was cut short: restored, it becomes the document, modified and with its
// original path; declined, it is removed; put off (Later), it stays for the next start and this
// run writes its own copy beside it. A copy that cannot be read as a circuit is renamed aside,
// never deleted, and a message says where it went.
void startRecovery(App& app);
// Writes the copy when the document is modified and differs from what was written last.
void saveRecovery(App& app);
// Removes the copy: after a save, when another document replaces this one, at a clean exit.
void discardRecovery(App& app);

// The copy as written: the document's file text with the path it belongs to, and a last line
// that tells a whole copy from one cut short.
std::string recoveryText(const App& app);
// The path a copy belongs to; empty for a circuit never saved.
std::string recoveredPath(const std::string& text);

} // namespace kestrovale
