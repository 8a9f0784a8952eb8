/*
 * Builds the settings window's controls from buildSettingsForm, keeps the value controls in
 * `controls` by row id, and sends every user change through after(), which applies it to the App
 * and then calls `changed`. refresh() rewrites values in the existing controls, while
 * scheduleRebuild() defers build() to a zero-delay timer; build() deletes the whole `content`
 * widget and creates it again. The `rebuilding` flag set around that deletion makes after() ignore
 * signals from dying controls. done() applies what is typed in the edit fields before the dialog
 * closes.
 */
#include "platform/qt/settings_dialog.h"

#include "app/app_state.h"
#include "app/dialogs/preferences.h"
#include "app/dialogs/settings_window.h"
#include "platform/qt/dialog_style.h"
#include "render/theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <string>
#include <utility>
#include <vector>

namespace kestrovale {

namespace {

// A check box spans both its box and its label rectangle, so the two form rectangles are merged
// into one Qt rectangle.
QRect united(const DialogRect& a, const DialogRect& b) {
    return qtRect(a).united(qtRect(b));
}

} // namespace

SettingsDialog::SettingsDialog(App& app, QWidget* parent, std::function<void()> changed)
    : QDialog(parent), app(app), changed(std::move(changed)) {
    // The callback given to makeOwnedWindow tells the App that the settings window closed and then
    // asks for a frame, in that order.
    makeOwnedWindow(this, parent, [this] {
        settingsWindowClosed(this->app);
        this->changed();
    });
    build();
}

QWidget* SettingsDialog::control(int id) const {
    const auto found = controls.find(id);
    return found == controls.end() ? nullptr : found->second;
}

void SettingsDialog::after(const std::function<void()>& apply) {
    // While build() deletes the old controls, an edit field losing the focus still emits
    // editingFinished; it lands here and is dropped, so nothing from a dying control is applied.
    if (rebuilding) return;
    apply();
    changed();
}

void SettingsDialog::build() {
    rebuildPending = false;
    // The focused control is remembered by id, so the same setting can regain the focus among the
    // new controls; it stays 0 when no control has the focus.
    int focused = 0;
    for (const auto& [id, widget] : controls)
        if (widget->hasFocus()) focused = id;
    rebuilding = true;
    // The map is emptied before `content` is deleted, and that deletion destroys every control as
    // its child, so control() never hands out a deleted widget.
    controls.clear();
    delete content;
    rebuilding = false;

    const SettingsForm form = buildSettingsForm(app);
    setWindowTitle(qtText(form.title));
    setFont(dialogFont(form.controlFontPixels));
    // The window keeps its place; only its height follows the content.
    setFixedSize(form.width, form.height);
    content = new QWidget(this);
    content->setGeometry(0, 0, form.width, form.height);
    rows = bandParent(content, form.band, form.width);
    for (const SettingsRow& row : form.rows)
        addRow(row, form);
    auto* defaults = new QPushButton(qtText(form.defaultsText), content);
    defaults->setGeometry(qtRect(form.defaultsRect));
    connect(defaults, &QPushButton::clicked, this,
            [this] { after([this] { restoreDefaultSettings(app); }); });
    auto* close = new QPushButton(qtText(form.closeText), content);
    close->setGeometry(qtRect(form.closeRect));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    applyDialogColours(this);
    content->show();
    // Focus goes back only if the new form still has a control with the remembered id.
    if (QWidget* widget = control(focused)) widget->setFocus();
}

void SettingsDialog::addRow(const SettingsRow& row, const SettingsForm& form) {
    const int id = row.id;
    switch (row.control) {
    case SettingsControl::Section:
        staticText(rows, row.label, row.labelRect)->setFont(dialogFont(form.sectionFontPixels, true));
        break;
    case SettingsControl::List: {
        staticText(rows, row.label, row.labelRect);
        auto* list = new QComboBox(rows);
        for (const std::string& choice : row.choices)
            list->addItem(qtText(choice));
        list->setCurrentIndex(row.selected);
        list->setGeometry(qtRect(row.controlRect));
        connect(list, &QComboBox::activated, this,
                [this, id](int index) { after([&] { chooseSetting(app, id, index); }); });
        controls[id] = list;
        break;
    }
    case SettingsControl::Check: {
        // The box and its label are one control: a click on either toggles it.
        auto* box = new QCheckBox(qtText(row.label), rows);
        box->setChecked(row.checked);
        box->setGeometry(united(row.controlRect, row.labelRect));
        connect(box, &QCheckBox::clicked, this,
                [this, id](bool on) { after([&] { checkSetting(app, id, on); }); });
        controls[id] = box;
        break;
    }
    case SettingsControl::Edit: {
        staticText(rows, row.label, row.labelRect);
        auto* edit = new QLineEdit(qtText(row.text), rows);
        edit->setGeometry(qtRect(row.controlRect));
        connect(edit, &QLineEdit::editingFinished, this,
                [this, id, edit] { after([&] { editSetting(app, id, edit->text().toStdString()); }); });
        controls[id] = edit;
        break;
    }
    case SettingsControl::Hint: {
        QLabel* hint = staticText(rows, row.label, row.labelRect, Qt::AlignLeft | Qt::AlignTop);
        hint->setWordWrap(true);
        setTextColour(hint, kestrovale::palette().textSecondary);
        break;
    }
    }
}

void SettingsDialog::refresh() {
    const SettingsForm form = buildSettingsForm(app);
    for (const SettingsRow& row : form.rows) {
        QWidget* widget = control(row.id);
        // qobject_cast of a null pointer gives null, so rows without a control, such as sections
        // and hints, fall through every branch.
        if (auto* list = qobject_cast<QComboBox*>(widget))
            list->setCurrentIndex(row.selected);
        else if (auto* box = qobject_cast<QCheckBox*>(widget))
            box->setChecked(row.checked);
        else if (auto* edit = qobject_cast<QLineEdit*>(widget); edit && !edit->hasFocus())
            edit->setText(qtText(row.text));
    }
}

void SettingsDialog::scheduleRebuild() {
    // Several requests within one event give a single rebuild; build() clears the flag.
    if (rebuildPending) return;
    rebuildPending = true;
    QTimer::singleShot(0, this, [this] { build(); });
}

void SettingsDialog::applyEdits() {
    // Read first: applying one field rewrites the others.
    std::vector<std::pair<int, std::string>> typed;
    // Only the QLineEdit controls are gathered, in the map's order by id.
    for (const auto& [id, widget] : controls)
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) typed.emplace_back(id, edit->text().toStdString());
    for (const auto& [id, text] : typed)
        editSetting(app, id, text);
}

void SettingsDialog::done(int result) {
    // Going through after() applies nothing during a rebuild and calls `changed` once, after every
    // field has been applied.
    after([this] { applyEdits(); });
    QDialog::done(result);
}

} // namespace kestrovale
