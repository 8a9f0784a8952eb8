/*
 * Tests for the Qt layer's menus, settings lists, recovery folder, message boxes and file dialogs.
 * Menus are built from a plain model with menuFromModel, and each action's command is read back
 * with chosenCommand. Modal dialogs block inside the platform call, so each dialog test first arms
 * a QTimer that finds the active modal widget, checks it, and closes it so the call can return.
 * Several tests switch the global palette or language, and the palette tests put the light one
 * back when they finish.
 */
#include "platform/qt/qt_menu.h"

#include "app/surfaces/toolbar.h"
#include "platform/qt/qt_gfx.h"
#include "platform/qt/qt_platform.h"
#include "render/theme.h"
#include "support/language_scope.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <filesystem>
#include <functional>

namespace kestrovale {
namespace {

// Returns the menu's top-level actions in display order, with separators and submenu entries among
// them.
QList<QAction*> itemsOf(const QMenu& menu) {
    return menu.actions();
}

TEST(QtMenu, ShowsTheModelFaithfully) {
    // Each entry reads {command, text, checked, disabled, children}, as the checks below bear out:
    // 303 is ticked and 204 is greyed. An empty entry becomes a separator, and an entry with
    // children becomes a submenu whose command is 0.
    const Menu model{
        {101, "Open…\tCtrl+O", false, false, {}},
        {},
        {303, "Oscilloscope", true, false, {}},
        {204, "Paste\tCtrl+V", false, true, {}},
        {0, "Recent files", false, false, {{1100, "R&D.kesv  (work)", false, false, {}}}},
        {0, "Examples", false, true, {}},
    };
    const std::unique_ptr<QMenu> menu = menuFromModel(model, nullptr);
    const QList<QAction*> actions = itemsOf(*menu);
    // Six entries in the model give six actions, so separators and submenus each take exactly one
    // slot.
    ASSERT_EQ(actions.size(), 6);
    EXPECT_EQ(actions[0]->text(), QString::fromUtf8("Open…\tCtrl+O"));
    EXPECT_EQ(chosenCommand(actions[0]), 101);
    // Entries that are not ticked are not even checkable, so clicking one shows no tick.
    EXPECT_FALSE(actions[0]->isCheckable());
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_TRUE(actions[2]->isChecked());
    EXPECT_EQ(chosenCommand(actions[2]), 303);
    EXPECT_FALSE(actions[3]->isEnabled());
    ASSERT_NE(actions[4]->menu(), nullptr);
    EXPECT_EQ(actions[4]->text(), "Recent files");
    const QList<QAction*> recent = actions[4]->menu()->actions();
    ASSERT_EQ(recent.size(), 1);
    // Qt reads a single "&" as a mnemonic marker, so the builder doubles it to keep the file name
    // literal.
    EXPECT_EQ(recent[0]->text(), "R&&D.kesv  (work)"); // shown with its "&", not as a mnemonic
    EXPECT_EQ(chosenCommand(recent[0]), 1100);
    ASSERT_NE(actions[5]->menu(), nullptr);
    EXPECT_FALSE(actions[5]->isEnabled());
    // With no action chosen the result is 0, the same value submenu entries carry, so 0 means "no
    // command".
    EXPECT_EQ(chosenCommand(nullptr), 0);
}

// In both themes the separator is a line that stands out from the menu, and the menu's text has
// the size of the toolbar's labels.
TEST(QtMenu, SeparatorsShowInBothThemesAndTextsHaveTheToolbarsSize) {
    // The parent window gives the menu a widget to inherit the palette from when it is painted.
    QWidget window;
    for (const bool dark : {false, true}) {
        // The palette is global, so each pass repaints the same menu model under the other theme.
        setPalette(dark);
        const std::unique_ptr<QMenu> menu = menuFromModel(
            {{100, "New circuit\tCtrl+N", false, false, {}}, {}, {105, "Exit", false, false, {}}}, &window);
        EXPECT_EQ(menu->font().pixelSize(), int(toolbarLabelSize)) << dark;
        menu->adjustSize();
        // The menu is grabbed offscreen after adjustSize, so actionGeometry matches the painted
        // image.
        const QImage image = menu->grab().toImage();
        const QRect separator = menu->actionGeometry(menu->actions()[1]);
        const QColor background = toQColor(palette().panelBackground);
        int strongest = 0;
        // Scans one pixel column through the separator's full height and keeps the largest
        // lightness gap from the panel background. A gap of 25 or more means the line is visible,
        // whatever row it is drawn on.
        for (int y = separator.top(); y <= separator.bottom(); ++y) {
            const QColor c = image.pixelColor(separator.center().x(), y);
            strongest = std::max(strongest, std::abs(c.lightness() - background.lightness()));
        }
        EXPECT_GE(strongest, 25) << (dark ? "dark" : "light");
    }
    // Restores the light palette so later tests start from the default.
    setPalette(false);
}

TEST(QtSettingsStore, KeepsListsOfTexts) {
    QTemporaryDir folder;
    const QString file = folder.filePath("prefs.ini");
    // A space and a non-ASCII letter check that paths survive encoding in the INI file.
    const std::vector<std::string> paths{"/home/ana/a b.kesv", "/tmp/ľ.kesv"};
    {
        QtSettingsStore store(file);
        EXPECT_TRUE(store.readList("RecentFiles").empty());
        store.writeList("RecentFiles", paths);
    }
    QtSettingsStore again(file);
    EXPECT_EQ(again.readList("RecentFiles"), paths);
    // Writing a shorter list replaces the old one rather than appending to it.
    again.writeList("RecentFiles", {paths[1]});
    EXPECT_EQ(again.readList("RecentFiles"), std::vector<std::string>{paths[1]});
}

TEST(QtPlatform, HeadlessShowsNoMenuAndKeepsNoRecoveryCopy) {
    // In headless mode the menu reports that no command was chosen, restoring is put off, and no
    // recovery folder is claimed.
    QtPlatform platform([] {});
    platform.headless = true;
    EXPECT_EQ(platform.showMenu({{101, "Open…", false, false, {}}}, 0, 0), 0);
    EXPECT_EQ(platform.askRestore("?"), RestoreAnswer::Later);
    EXPECT_EQ(platform.recoveryFolder(), "");
}

// Only the first running instance keeps a recovery copy, so that two never write one file.
TEST(QtPlatform, TheRecoveryFolderBelongsToOneInstance) {
    // Test mode points QStandardPaths at a separate location, so the lock and recovery files never
    // touch the user's real folders.
    QStandardPaths::setTestModeEnabled(true);
    {
        QtPlatform first([] {});
        const std::string folder = first.recoveryFolder();
        ASSERT_FALSE(folder.empty());
        EXPECT_TRUE(QDir(QString::fromStdString(folder)).exists());
        // Asking twice returns the same folder and does not count as a second claim.
        EXPECT_EQ(first.recoveryFolder(), folder);
        // However long the first one has been running.
        const std::filesystem::path lock = std::filesystem::path(folder) / "recovery.lock";
        // Backdating the lock by two hours shows that a second instance does not treat an old lock
        // as abandoned.
        std::filesystem::last_write_time(lock,
                                         std::filesystem::last_write_time(lock) - std::chrono::hours(2));
        QtPlatform second([] {});
        EXPECT_EQ(second.recoveryFolder(), "");
    }
    // Once the first instance is destroyed, its claim is released and a new instance gets the
    // folder.
    QtPlatform later([] {});
    EXPECT_FALSE(later.recoveryFolder().empty());
    QStandardPaths::setTestModeEnabled(false);
}

// The save-changes question answers in the interface language, also the first time it asks in a
// language and after a switch back.
TEST(QtPlatform, QuestionButtonsSpeakTheInterfaceLanguage) {
    QWidget window;
    window.show();
    QtPlatform platform([] {});
    // A shown parent window gives the message box a place to open as a modal child.
    platform.dialogParent = &window;
    const struct {
        int language;
        QStringList buttons;
    } cases[] = {{Slovak, {"Áno", "Nie", "Zrušiť"}}, {English, {"Yes", "No", "Cancel"}}};
    for (const auto& c : cases) {
        test::LanguageScope language(c.language);
        QStringList shown;
        // askSaveChanges runs its own modal loop, so this timer fires inside that loop while the
        // box is open. Mnemonic ampersands are removed before comparing texts.
        QTimer::singleShot(200, [&] { // once what reaches an open box has reached it
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            for (const QMessageBox::StandardButton b :
                 {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
                shown << box->button(b)->text().remove('&');
            // Clicking No is expected to map to SaveAnswer::Discard.
            box->button(QMessageBox::No)->click();
        });
        EXPECT_EQ(platform.askSaveChanges("?"), SaveAnswer::Discard);
        EXPECT_EQ(shown, c.buttons);
    }
}

// The help is taller than the offscreen screen (800 × 600): it scrolls in a box that fits, the
// whole text still there and the button in view.
TEST(QtPlatform, AMessageTallerThanTheScreenScrollsInsideItsBox) {
    QWidget window;
    window.show();
    QtPlatform platform([] {});
    platform.dialogParent = &window;
    test::LanguageScope english(English);
    std::string text;
    // Eighty lines make the text taller than the 600-pixel offscreen screen.
    for (int line = 0; line < 80; ++line)
        text += "Line " + std::to_string(line) + " of a long help text\n";
    // The height is read before the box opens, so the check below compares against the whole
    // available area.
    const int available = window.screen()->availableGeometry().height();
    QTimer::singleShot(300, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_LE(box->height(), available);
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->text().endsWith("Line 79 of a long help text\n"));
        // The label's parent's parent being a QScrollArea shows that the text was moved into a
        // scrolling area and not just clipped.
        EXPECT_NE(qobject_cast<QScrollArea*>(label->parentWidget()->parentWidget()), nullptr);
        box->button(QMessageBox::Ok)->click();
    });
    // This blocks until the timer clicks OK.
    platform.showInformation("Kestrovale – controls", text);
}

// The save dialog in the dark theme and in Slovak: the theme's colours, a Slovak Cancel without
// an icon, the file's size whole in its column, and the size the user gave it kept for the next.
TEST(QtPlatform, FileDialogsFollowTheThemeAndLanguageAndKeepTheirSize) {
    QTemporaryDir folder;
    QFile file(folder.filePath("rc.kesv"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A non-empty file gives the dialog's size column some text to measure.
    file.write(QByteArray(1000, 'x'));
    file.close();
    QWidget window;
    window.show();
    QtPlatform platform([] {});
    platform.dialogParent = &window;
    // The platform keeps the dialog size in this store, so the second dialog can read back what
    // the first was resized to.
    QtSettingsStore store(folder.filePath("prefs.ini"));
    platform.store = &store;
    test::LanguageScope slovak(Slovak);
    setPalette(true);
    const QSize screen = window.screen()->availableGeometry().size();

    // Runs one save request and inspects the dialog it opens. The dialog is rejected every time,
    // so chooseFile must report that nothing was chosen.
    const auto inspect = [&](const std::function<void(QFileDialog&)>& look) {
        // 400 ms gives the dialog's file model time to list the folder before it is inspected.
        QTimer::singleShot(400, [&] { // once the folder has been read
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            look(*dialog);
            dialog->reject();
        });
        const FileDialogRequest request{
            true, folder.filePath("new.kesv").toStdString(), {{"Obvody", "*.kesv"}}, "kesv"};
        EXPECT_FALSE(platform.chooseFile(request));
    };
    inspect([&](QFileDialog& dialog) {
        // The default width is capped at the screen width minus 16, so on an 800-pixel screen a
        // wider default shrinks to 784.
        EXPECT_EQ(dialog.width(), std::min(fileDialogWidth, screen.width() - 16));
        EXPECT_EQ(dialog.palette().color(QPalette::Window), toQColor(palette().panelBackground));
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text(), "Zrušiť");
        EXPECT_TRUE(cancel->icon().isNull());
        auto* files = dialog.findChild<QTreeView*>();
        ASSERT_NE(files, nullptr);
        const QModelIndex name = files->model()->index(0, 0, files->rootIndex());
        ASSERT_TRUE(name.isValid()) << "the folder was not read in time";
        const QString size = name.siblingAtColumn(1).data().toString();
        EXPECT_FALSE(size.isEmpty());
        // The size column must be at least as wide as its text's advance, so the size is not
        // elided.
        EXPECT_GE(files->header()->sectionSize(1), files->fontMetrics().horizontalAdvance(size))
            << size.toStdString();
        // This size should be saved when the dialog closes and reused by the next inspect call.
        dialog.resize(640, 420);
    });
    inspect([&](QFileDialog& dialog) { EXPECT_EQ(dialog.size(), QSize(640, 420)); });
    setPalette(false);
}

} // namespace
} // namespace kestrovale
