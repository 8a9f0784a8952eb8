// The properties and settings windows as the user meets them: keys typed into the real widgets,
// the buttons pressed, and what the circuit and the preferences hold afterwards.

#include "app/app_state.h"
#include "app/commands.h"
#include "app/dialogs/properties.h"
#include "app/dialogs/settings_window.h"
#include "app/files/open_document.h"
#include "editor/history.h"
#include "platform/qt/main_window.h"
#include "platform/qt/properties_dialog.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/settings_dialog.h"
#include "support/language_scope.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <sstream>

namespace kestrovale {
namespace {

// Each test starts with the main window shown and a two-element document: the resistor R1 at index
// 0 and a TEXT note at index 1. Owned windows are parented to the main window through
// dialogParent, so tests can reach them through the platform's propertiesWindow and
// settingsWindow.
class OwnedWindows : public testing::Test {
  protected:
    // Declared first so it is built before the App and the window; every title, status line and
    // button text the tests compare is English unless a test switches the language.
    test::LanguageScope english{English};
    App app;
    QtPlatform platform{[] {}};
    // Held by pointer so the window is created in the constructor body, only after app.platform
    // points at the platform.
    std::unique_ptr<MainWindow> window;

    OwnedWindows() {
        app.platform = &platform;
        window = std::make_unique<MainWindow>(app);
        platform.dialogParent = window.get();
        window->placeOnScreen();
        window->show();
        // Loaded without a path. The resistor line carries no value, so R1 holds its default of
        // 1000, which the Properties window shows as "1k".
        loadDocumentText(app, "Kestrovale 1\nR 0 0 4 0 0 0 1 \"R1\"\nTEXT 0 5 0 0 0 0 2\n", "");
    }

    // Lets closed windows go and queued rebuilds happen.
    static void settle() {
        QCoreApplication::processEvents();
        // processEvents alone may hold back deleteLater deletions, so they are delivered here;
        // without this a closed dialog could still be what propertiesWindow() returns.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    PropertiesDialog* openProperties(std::size_t index) {
        // EXPECT rather than ASSERT, because ASSERT cannot return a pointer; callers ASSERT on the
        // result. at() throws on a bad index.
        EXPECT_TRUE(openPropertiesWindow(app, *app.sim.circuit.elements.at(index)));
        return platform.propertiesWindow();
    }

    // Matches the exact visible text, so it depends on the current language ("Zavrieť" once Slovak
    // is chosen). It returns nullptr after recording a failure, and callers dereference it
    // directly.
    static QPushButton* button(QWidget* dialog, const QString& text) {
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == text) return b;
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }

    // The element line of the circuit's first element that has this tag.
    std::string line(const std::string& tag) const {
        // The trailing space in the match keeps a tag from matching a longer tag that starts with
        // the same letters. The result is empty when no line has the tag.
        std::istringstream text(circuitSnapshot(app.sim));
        for (std::string l; std::getline(text, l);)
            if (l.starts_with(tag + " ")) return l;
        return {};
    }
};

TEST_F(OwnedWindows, AValueTypedAndEnterPressedIsOneUndoStep) {
    PropertiesDialog* dialog = openProperties(0);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Properties – R1 – Resistor");
    auto* value = qobject_cast<QLineEdit*>(dialog->fieldControl(1));
    ASSERT_TRUE(value);
    EXPECT_EQ(dialog->focusWidget(), value);
    EXPECT_EQ(value->selectedText(), "1k");

    // The whole "1k" is selected on opening, so the typed keys replace it: "4k7" is read as 4700.
    QTest::keyClicks(value, "4k7");
    QTest::keyClick(value, Qt::Key_Return);
    settle();
    EXPECT_FALSE(platform.propertiesWindow());
    EXPECT_FALSE(app.properties);
    EXPECT_EQ(line("R"), "R 0 0 4 0 0 0 1 \"R1\" r=4700");
    EXPECT_EQ(app.editor.history.undoStack.size(), 1u);
    runCommand(app, CommandUndo);
    EXPECT_EQ(line("R"), "R 0 0 4 0 0 0 1 \"R1\" r=1000");
}

// Qt drops the close of a window that a modal dialog blocks, so the main window is never
// blocked by Qt: it ignores input itself while an owned window is open.
TEST_F(OwnedWindows, TheMainWindowIgnoresInputButItsCloseClosesTheOwnedWindowsFirst) {
    // The same checks run first with the Properties window, then with the Settings window. The
    // main window is shown again at the end of each round.
    for (const bool settings : {false, true}) {
        if (settings)
            openSettingsWindow(app);
        else
            openProperties(0);
        QWidget* dialog =
            settings ? static_cast<QWidget*>(platform.settingsWindow()) : platform.propertiesWindow();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(QGuiApplication::modalWindow(), nullptr) << "Qt would swallow the main window's close";
        // With everything selected, Delete, Ctrl+N or the File menu would each change the count of
        // two elements if they reached the main window.
        runCommand(app, CommandSelectAll);
        QTest::keyClick(window.get(), Qt::Key_Delete);
        QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier);
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(20, 20)); // the File menu button
        settle();
        EXPECT_EQ(app.sim.circuit.elements.size(), 2u) << "the key reached the main window";
        EXPECT_TRUE(platform.settingsWindow() || platform.propertiesWindow());

        // close() returning true shows the main window accepted its close after first closing the
        // owned window.
        EXPECT_TRUE(window->close());
        settle();
        EXPECT_FALSE(platform.propertiesWindow());
        EXPECT_FALSE(platform.settingsWindow());
        EXPECT_FALSE(app.properties);
        EXPECT_FALSE(app.settingsWindowOpen);
        EXPECT_FALSE(window->isVisible());
        window->show();
    }
}

TEST_F(OwnedWindows, AnUnreadableNumberKeepsTheWindowOpenWithTheFieldSelected) {
    PropertiesDialog* dialog = openProperties(0);
    ASSERT_TRUE(dialog);
    auto* value = qobject_cast<QLineEdit*>(dialog->fieldControl(1));
    // "abc" replaces the selected "1k", so OK sees an unreadable number.
    QTest::keyClicks(value, "abc");
    button(dialog, "OK")->click();
    settle();
    ASSERT_EQ(platform.propertiesWindow(), dialog);
    EXPECT_EQ(dialog->statusLine()->text(),
              "Invalid value: Resistance. Examples: 4.7k, 4k7, 100n, 2.2M, 10u");
    EXPECT_EQ(dialog->focusWidget(), value);
    // The bad text stays selected, so the next typing replaces it.
    EXPECT_EQ(value->selectedText(), "abc");
    EXPECT_EQ(line("R"), "R 0 0 4 0 0 0 1 \"R1\" r=1000");
    EXPECT_TRUE(app.editor.history.undoStack.empty());
}

TEST_F(OwnedWindows, EnterStartsALineInANoteAndEscCancels) {
    PropertiesDialog* dialog = openProperties(1);
    ASSERT_TRUE(dialog);
    auto* text = qobject_cast<QPlainTextEdit*>(dialog->fieldControl(0));
    ASSERT_TRUE(text);
    QTest::keyClicks(text, "one");
    // In the note's plain-text field Return inserts a line break rather than pressing OK. The
    // Escape below then discards the edit, leaving the text "Label".
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, "two");
    QTest::keyClick(text, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(platform.propertiesWindow());
    EXPECT_EQ(app.sim.circuit.elements[1]->props[0].text, "Label");

    dialog = openProperties(1);
    text = qobject_cast<QPlainTextEdit*>(dialog->fieldControl(0));
    QTest::keyClicks(text, "one");
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, "two");
    ASSERT_TRUE(platform.propertiesWindow()) << "Enter in the note did not press OK";
    button(dialog, "OK")->click();
    settle();
    EXPECT_EQ(app.sim.circuit.elements[1]->props[0].text, "one\ntwo");
}

TEST_F(OwnedWindows, SettingsApplyAtOnceRebuildInPlaceAndCloseWithTheirEdits) {
    openSettingsWindow(app);
    SettingsDialog* dialog = platform.settingsWindow();
    ASSERT_TRUE(dialog);
    settle();
    // Kept to check that the rebuild after the language change leaves the dialog where it was.
    const QPoint place = dialog->pos();

    auto* values = qobject_cast<QCheckBox*>(dialog->control(SettingValues));
    ASSERT_TRUE(values);
    values->click();
    EXPECT_FALSE(app.settings.showValues);

    auto* language = qobject_cast<QComboBox*>(dialog->control(SettingLanguage));
    ASSERT_TRUE(language);
    language->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, the signal for a user's choice, so it is emitted by
    // hand. Index 0 is Slovak.
    emit language->activated(0);
    settle();
    EXPECT_EQ(currentLanguage, Slovak);
    EXPECT_EQ(dialog->windowTitle(), "Nastavenia – Kestrovale");
    EXPECT_EQ(qobject_cast<QComboBox*>(dialog->control(SettingMode))->itemText(0),
              "Basic – meranie elektrických obvodov");
    EXPECT_EQ(dialog->pos(), place);

    auto* step = qobject_cast<QLineEdit*>(dialog->control(SettingTimeStep));
    step->setText("2m");
    // "2m" is read as 0.002 s. The field is reformatted to "2 ms" only when it lacks focus, hence
    // the conditional check.
    emit step->editingFinished();
    EXPECT_DOUBLE_EQ(app.sim.dt, 0.002);
    if (!step->hasFocus()) {
        EXPECT_EQ(step->text(), "2 ms");
    }

    // No editingFinished is emitted here, so only the close button can apply the 12.
    qobject_cast<QLineEdit*>(dialog->control(SettingVoltageRange))->setText("12");
    button(dialog, "Zavrieť")->click();
    settle();
    EXPECT_EQ(app.voltageColourRange, 12) << "closing applies the fields first";
    EXPECT_FALSE(platform.settingsWindow());
    EXPECT_FALSE(app.settingsWindowOpen);
}

} // namespace
} // namespace kestrovale
