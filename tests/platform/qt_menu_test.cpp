#include "platform/qt/qt_menu.h"

#include "platform/qt/qt_platform.h"
#include "support/language_scope.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <filesystem>

namespace kestrovale {
namespace {

QList<QAction*> itemsOf(const QMenu& menu) {
    return menu.actions();
}

TEST(QtMenu, ShowsTheModelFaithfully) {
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
    ASSERT_EQ(actions.size(), 6);
    EXPECT_EQ(actions[0]->text(), QString::fromUtf8("Open…\tCtrl+O"));
    EXPECT_EQ(chosenCommand(actions[0]), 101);
    EXPECT_FALSE(actions[0]->isCheckable());
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_TRUE(actions[2]->isChecked());
    EXPECT_EQ(chosenCommand(actions[2]), 303);
    EXPECT_FALSE(actions[3]->isEnabled());
    ASSERT_NE(actions[4]->menu(), nullptr);
    EXPECT_EQ(actions[4]->text(), "Recent files");
    const QList<QAction*> recent = actions[4]->menu()->actions();
    ASSERT_EQ(recent.size(), 1);
    EXPECT_EQ(recent[0]->text(), "R&&D.kesv  (work)"); // shown with its "&", not as a mnemonic
    EXPECT_EQ(chosenCommand(recent[0]), 1100);
    ASSERT_NE(actions[5]->menu(), nullptr);
    EXPECT_FALSE(actions[5]->isEnabled());
    EXPECT_EQ(chosenCommand(nullptr), 0);
}

TEST(QtSettingsStore, KeepsListsOfTexts) {
    QTemporaryDir folder;
    const QString file = folder.filePath("prefs.ini");
    const std::vector<std::string> paths{"/home/ana/a b.kesv", "/tmp/ľ.kesv"};
    {
        QtSettingsStore store(file);
        EXPECT_TRUE(store.readList("RecentFiles").empty());
        store.writeList("RecentFiles", paths);
    }
    QtSettingsStore again(file);
    EXPECT_EQ(again.readList("RecentFiles"), paths);
    again.writeList("RecentFiles", {paths[1]});
    EXPECT_EQ(again.readList("RecentFiles"), std::vector<std::string>{paths[1]});
}

TEST(QtPlatform, HeadlessShowsNoMenuAndKeepsNoRecoveryCopy) {
    QtPlatform platform([] {});
    platform.headless = true;
    EXPECT_EQ(platform.showMenu({{101, "Open…", false, false, {}}}, 0, 0), 0);
    EXPECT_EQ(platform.askRestore("?"), RestoreAnswer::Later);
    EXPECT_EQ(platform.recoveryFolder(), "");
}

// Only the first running instance keeps a recovery copy, so that two never write one file.
TEST(QtPlatform, TheRecoveryFolderBelongsToOneInstance) {
    QStandardPaths::setTestModeEnabled(true);
    {
        QtPlatform first([] {});
        const std::string folder = first.recoveryFolder();
        ASSERT_FALSE(folder.empty());
        EXPECT_TRUE(QDir(QString::fromStdString(folder)).exists());
        EXPECT_EQ(first.recoveryFolder(), folder);
        // However long the first one has been running.
        const std::filesystem::path lock = std::filesystem::path(folder) / "recovery.lock";
        std::filesystem::last_write_time(lock,
                                         std::filesystem::last_write_time(lock) - std::chrono::hours(2));
        QtPlatform second([] {});
        EXPECT_EQ(second.recoveryFolder(), "");
    }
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
    platform.dialogParent = &window;
    const struct {
        int language;
        QStringList buttons;
    } cases[] = {{Slovak, {"Áno", "Nie", "Zrušiť"}}, {English, {"Yes", "No", "Cancel"}}};
    for (const auto& c : cases) {
        test::LanguageScope language(c.language);
        QStringList shown;
        QTimer::singleShot(200, [&] { // once what reaches an open box has reached it
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            for (const QMessageBox::StandardButton b :
                 {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
                shown << box->button(b)->text().remove('&');
            box->button(QMessageBox::No)->click();
        });
        EXPECT_EQ(platform.askSaveChanges("?"), SaveAnswer::Discard);
        EXPECT_EQ(shown, c.buttons);
    }
}

} // namespace
} // namespace kestrovale
