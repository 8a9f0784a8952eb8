/*
 * Builds the properties window from the App's PropertiesForm, placing each label, control and
 * button at the form's own rectangles, and reads the controls back for confirmProperties. Controls
 * are kept in the form's field order, so a field index from the form (the first focus, a refused
 * field) picks the same control in entries and focusField. The callback given to makeOwnedWindow
 * tells the App the window has closed and then asks for a frame.
 */
#include "platform/qt/properties_dialog.h"

#include "app/app_state.h"
#include "app/dialogs/properties.h"
#include "platform/qt/dialog_style.h"
#include "render/theme.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>

namespace kestrovale {

PropertiesDialog::PropertiesDialog(App& app, QWidget* parent, std::function<void()> changed)
    : QDialog(parent), app(app), changed(std::move(changed)) {
    // app.properties is dereferenced unchecked, so the form must exist before this dialog is
    // built.
    const PropertiesForm& form = *app.properties;
    setWindowTitle(qtText(form.title));
    setFont(dialogFont(form.controlFontPixels));
    setFixedSize(form.width, form.height);

    // The header, description, fields and hint sit on the band widget; the status line and the
    // buttons sit on the dialog itself.
    QWidget* rows = bandParent(this, form.band, form.width);
    staticText(rows, form.header, form.headerRect)->setFont(dialogFont(form.headerFontPixels, true));
    description = staticText(rows, form.description, form.descriptionRect, Qt::AlignLeft | Qt::AlignTop);
    description->setWordWrap(true);
    for (const PropertyField& field : form.fields)
        addField(rows, field, app.uiScale);
    if (!form.hint.empty()) {
        hint = staticText(rows, form.hint, form.hintRect, Qt::AlignLeft | Qt::AlignTop);
        hint->setWordWrap(true);
    }
    // The status starts empty and gets text only when confirm is refused.
    status = staticText(this, "", form.statusRect, Qt::AlignLeft | Qt::AlignTop);
    status->setWordWrap(true);

    auto* ok = new QPushButton(qtText(form.okText), this);
    ok->setGeometry(qtRect(form.okRect));
    ok->setDefault(true);
    auto* cancel = new QPushButton(qtText(form.cancelText), this);
    cancel->setGeometry(qtRect(form.cancelRect));
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    makeOwnedWindow(this, parent, [this] {
        propertiesWindowClosed(this->app);
        this->changed();
    });
    restyle();
    // focusField indexes with at(), so the guard keeps a form with no fields from throwing here.
    if (!controls.empty()) focusField(form.firstFocus);
}

void PropertiesDialog::addField(QWidget* rows, const PropertyField& field, float uiScale) {
    const Qt::Alignment captionAlignment =
        Qt::AlignLeft | (field.captionCentred ? Qt::AlignVCenter : Qt::AlignTop);
    staticText(rows, field.caption, field.captionRect, captionAlignment);
    QWidget* control = nullptr;
    switch (field.control) {
    case PropertyControl::LineEdit: {
        auto* edit = new QLineEdit(qtText(field.text), rows);
        const int inner = scaledPixels(4, uiScale);
        edit->setTextMargins(inner, 0, inner, 0);
        control = edit;
        break;
    }
    case PropertyControl::TextEdit: {
        auto* edit = new QPlainTextEdit(qtText(field.text), rows);
        // Enter starts a new line here; Tab still moves on to the next control.
        edit->setTabChangesFocus(true);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        control = edit;
        break;
    }
    case PropertyControl::List: {
        auto* list = new QComboBox(rows);
        for (const std::string& choice : field.choices)
            list->addItem(qtText(choice));
        list->setCurrentIndex(field.position);
        control = list;
        break;
    }
    case PropertyControl::Slider: {
        auto* slider = new QSlider(Qt::Horizontal, rows);
        // QSlider clamps setValue to this range, so a field position above 1000 shows as 1000.
        slider->setRange(0, 1000);
        slider->setTickPosition(QSlider::NoTicks);
        slider->setValue(field.position);
        control = slider;
        break;
    }
    }
    control->setGeometry(qtRect(field.controlRect));
    // Its index in controls equals the field's index in form.fields, which entries and focusField
    // rely on.
    controls.push_back(control);
}

void PropertiesDialog::restyle() {
    applyDialogColours(this);
    const Palette& p = kestrovale::palette();
    setTextColour(description, p.textSecondary);
    if (hint) setTextColour(hint, p.textSecondary);
    setTextColour(status, p.danger);
}

std::vector<FieldEntry> PropertiesDialog::entries() const {
    std::vector<FieldEntry> read;
    for (QWidget* control : controls) {
        // Each control yields exactly one entry: text for the two edits and position for the list
        // and slider, with the other member left at its default. The vector therefore lines up
        // with form.fields.
        FieldEntry entry;
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            entry.text = edit->text().toStdString();
        else if (auto* text = qobject_cast<QPlainTextEdit*>(control))
            entry.text = text->toPlainText().toStdString();
        else if (auto* list = qobject_cast<QComboBox*>(control))
            entry.position = list->currentIndex();
        else if (auto* slider = qobject_cast<QSlider*>(control))
            entry.position = slider->value();
        read.push_back(std::move(entry));
    }
    return read;
}

void PropertiesDialog::confirm() {
    const PropertiesVerdict verdict = confirmProperties(app, entries());
    // This runs before the verdict is looked at, so a frame is asked for whether or not the window
    // closes.
    changed();
    if (verdict.close) {
        accept();
        return;
    }
    status->setText(qtText(verdict.message));
    // The refused field takes focus with its text selected, so typing replaces it.
    focusField(verdict.invalidField);
}

void PropertiesDialog::focusField(int field) {
    // at() throws on an index outside the controls.
    QWidget* control = controls.at(std::size_t(field));
    control->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->selectAll();
    else if (auto* text = qobject_cast<QPlainTextEdit*>(control))
        text->selectAll();
}

} // namespace kestrovale
