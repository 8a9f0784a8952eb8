#pragma once
// The settings window: a window-modal QDialog laid out from buildSettingsForm. Lists and check
// boxes apply at once, edit fields when they lose the focus and when the window closes. A
// rebuild (another language, another theme) re-creates every control where the window stands.

#include <QDialog>

#include <functional>
#include <map>

namespace kestrovale {

struct App;
struct SettingsForm;
struct SettingsRow;

class SettingsDialog : public QDialog {
  public:
    // `changed` asks the main window for a frame after anything was applied.
    SettingsDialog(App& app, QWidget* parent, std::function<void()> changed);

    // The control with a window id (SettingsControlId), or null.
    QWidget* control(int id) const;
    // Rewrites the values; the field with the keyboard focus keeps what is typed in it.
    void refresh();
    // Creates the controls anew once the current event is handled: the control that asked for it
    // may be among those deleted.
    void scheduleRebuild();

    void done(int result) override;

  private:
    App& app;
    std::function<void()> changed;
    QWidget* content = nullptr; // every control; replaced whole by a rebuild
    QWidget* rows = nullptr;    // where the rows go: `content`, or the inside of its scroll area
    std::map<int, QWidget*> controls;
    bool rebuildPending = false;
    bool rebuilding = false; // a field losing the focus while it is deleted applies nothing

    void build();
    void addRow(const SettingsRow& row, const SettingsForm& form);
    void applyEdits();
    void after(const std::function<void()>& apply);
};

} // namespace kestrovale
