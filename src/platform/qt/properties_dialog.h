#pragma once
// The properties window: a window-modal QDialog laid out from the App's PropertiesForm. OK hands
// what the controls hold to confirmProperties; a refused number is shown in the status line and
// its field focused with the text selected.

#include <QDialog>

#include <functional>
#include <vector>

class QLabel;

namespace kestrovale {

struct App;
struct FieldEntry;
struct PropertyField;

class PropertiesDialog : public QDialog {
  public:
    // `changed` asks the main window for a frame after anything was applied.
    PropertiesDialog(App& app, QWidget* parent, std::function<void()> changed);

    // The control of each field, in the form's order.
    QWidget* fieldControl(int field) const { return controls.at(std::size_t(field)); }
    QLabel* statusLine() const { return status; }
    // Takes the palette's colours again.
    void restyle();

  private:
    App& app;
    std::function<void()> changed;
    std::vector<QWidget*> controls;
    QLabel* description = nullptr;
    QLabel* hint = nullptr;
    QLabel* status = nullptr;

    void addField(QWidget* rows, const PropertyField& field, float uiScale);
    std::vector<FieldEntry> entries() const;
    void confirm();
    void focusField(int field);
};

} // namespace kestrovale
