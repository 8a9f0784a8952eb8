/*
 * Carries out the platform's services on Qt widgets: message boxes, file dialogs, the clipboard,
 * context menus, timers, image export, the recovery folder, the properties and settings windows,
 * and a QSettings store. Dialogs are parented to dialogParent; when headless, each asking call
 * returns a neutral answer (Cancel, Later, nothing, 0) and messages go to the standard streams, so
 * a command without a display never blocks. Before a message box or file dialog opens,
 * speakInterfaceLanguage makes Qt's own texts follow the current language, and the button texts
 * Qt's translations miss are set by hand. The file dialog's size goes through the store from one
 * opening to the next.
 */
#include "platform/qt/qt_platform.h"

#include "app/files/examples.h"
#include "model/translation.h"
#include "platform/qt/dialog_style.h"
#include "platform/qt/properties_dialog.h"
#include "platform/qt/qt_image.h"
#include "platform/qt/qt_menu.h"
#include "platform/qt/qt_theme.h"
#include "platform/qt/settings_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardPaths>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <filesystem>

#include <iostream>

namespace kestrovale {

// requestFrame is run by the timers and handed to the properties and settings dialogs.
QtPlatform::QtPlatform(std::function<void()> requestFrame) : requestFrame(std::move(requestFrame)) {}

// Seconds since start, on the steady clock so that a change of the system clock does not make it
// jump.
double QtPlatform::now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The timer id is not used: each timer only asks for a frame after the delay. With dialogParent as
// context the call is dropped if that window goes first; without a window nothing is scheduled.
void QtPlatform::startTimer(TimerId, int milliseconds) {
    if (dialogParent) QTimer::singleShot(milliseconds, dialogParent, requestFrame);
}

// Runs only when the language changed since the last call. The previous translator is removed
// first, so English, or a failed load of the Slovak file, leaves Qt's texts English; any language
// but English loads the Slovak file.
void QtPlatform::speakInterfaceLanguage() {
    if (qtTextsLanguage == currentLanguage) return;
    qtTextsLanguage = currentLanguage;
    if (qtTexts) QCoreApplication::removeTranslator(qtTexts.get());
    qtTexts.reset();
    auto slovak = std::make_unique<QTranslator>();
    // Without the translations installed Qt's own texts stay English.
    if (currentLanguage != English &&
        slovak->load("qtbase_sk", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(slovak.get());
        qtTexts = std::move(slovak);
    }
    // The change reaches the widgets now; a box made next would otherwise get it once open
    // and give its buttons Qt's texts again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}

QMessageBox::StandardButton QtPlatform::messageBox(QMessageBox::Icon icon, const std::string& caption,
                                                   const std::string& text,
                                                   QMessageBox::StandardButtons buttons,
                                                   QMessageBox::StandardButton defaultButton,
                                                   const char* cancelText) {
    speakInterfaceLanguage();
    QMessageBox box(icon, QString::fromStdString(caption), QString::fromStdString(text), buttons,
                    dialogParent);
    box.setTextFormat(Qt::PlainText); // a file name is never read as markup
    box.setDefaultButton(defaultButton);
    applyDialogColours(&box);
    // Qt's translations leave these buttons in English.
    const struct {
        QMessageBox::StandardButton button;
        const char* english;
        const char* slovak;
    } buttonTexts[] = {{QMessageBox::Yes, "&Yes", "Á&no"},
                       {QMessageBox::No, "&No", "&Nie"},
                       {QMessageBox::Cancel, "Cancel", "Zrušiť"}};
    // Each of the three buttons the box actually shows gets its text in the current language.
    for (const auto& b : buttonTexts)
        if (QAbstractButton* shown = box.button(b.button)) shown->setText(pick(b.english, b.slovak));
    fitMessageToScreen(box);
    // A given cancelText replaces the translated "Cancel" set just above.
    if (QAbstractButton* cancel = box.button(QMessageBox::Cancel); cancel && cancelText)
        cancel->setText(cancelText);
    return QMessageBox::StandardButton(box.exec());
}

// A text taller than the screen allows (the help at a large interface scale on a low screen)
// scrolls inside the box, whose buttons stay in view.
void QtPlatform::fitMessageToScreen(QMessageBox& box) const {
    // The screen of the window, or the primary one when there is no window.
    const QScreen* screen = dialogParent ? dialogParent->screen() : QGuiApplication::primaryScreen();
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    // Without a screen, a grid layout or Qt's label of that object name the box is left as it is.
    if (!screen || !grid || !label) return;
    // The title bar and a margin, as for the owned windows.
    const int limit =
        screen->availableGeometry().height() - scaledPixels(40, float(box.logicalDpiX()) / 96.0f);
    // For example a box hinting 1200 pixels on a screen whose limit is 960 has an excess of 240.
    const int excess = box.sizeHint().height() - limit;
    if (excess <= 0) return;
    int row = 0, column = 0, rows = 0, columns = 0;
    // The label's cell, so that the scroll area takes exactly its place and span in the grid.
    grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
    grid->removeWidget(label);
    QScrollArea* area = plainScrollArea(&box);
    const int labelHeight = label->sizeHint().height();
    area->setWidget(label);
    area->setWidgetResizable(true);
    // The label's height less the excess brings the box down to the limit: a label of 1000 with an
    // excess of 240 gets an area of 760. The area is never lower than 120 scaled pixels, even if
    // the box then stays over the limit.
    area->setFixedHeight(std::max(scaledPixels(120, float(box.logicalDpiX()) / 96.0f), labelHeight - excess));
    // Wide enough for the label and a vertical scroll bar beside it, so that the text needs no
    // sideways scrolling.
    area->setMinimumWidth(label->sizeHint().width() + area->verticalScrollBar()->sizeHint().width());
    grid->addWidget(area, row, column, rows, columns);
}

void QtPlatform::showError(const std::string& text) {
    if (headless) {
        std::cerr << "kestrovale: " << text << '\n';
        return;
    }
    messageBox(QMessageBox::Critical, "Kestrovale", text, QMessageBox::Ok, QMessageBox::Ok);
}

SaveAnswer QtPlatform::askSaveChanges(const std::string& question) {
    // Without a display the question cannot be put; Cancel means nothing is saved or discarded
    // unasked.
    if (headless) return SaveAnswer::Cancel;
    const auto answer =
        messageBox(QMessageBox::Question, "Kestrovale", question,
                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Yes) return SaveAnswer::Save;
    // Any other answer is Cancel.
    return answer == QMessageBox::No ? SaveAnswer::Discard : SaveAnswer::Cancel;
}

void QtPlatform::showInformation(const std::string& caption, const std::string& text) {
    if (headless) {
        std::cout << text << '\n';
        return;
    }
    messageBox(QMessageBox::Information, caption, text, QMessageBox::Ok, QMessageBox::Ok);
}

std::optional<std::string> QtPlatform::chooseFile(const FileDialogRequest& request) {
    if (headless) return std::nullopt;
    speakInterfaceLanguage();
    QStringList filters;
    for (const FileFilter& filter : request.filters)
        filters << QString::fromStdString(filter.description + " (" + filter.pattern + ")");
    QFileDialog dialog(dialogParent, QString(), QString::fromStdString(request.proposedName), filters.join(";;"));
    // Qt's own dialog on every system, so that it takes the theme, the language and the size
    // kept from the last time.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.defaultExtension.empty()) dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    prepareFileDialog(dialog);
    // Accepted with no selected file counts as no choice.
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    // Kept even when cancelled, so that a resize made before cancelling is remembered too.
    rememberFileDialogSize(dialog.size());
    if (!chosen) return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

void QtPlatform::prepareFileDialog(QFileDialog& dialog) {
    applyDialogColours(&dialog);
    // Qt's translations leave the Cancel button in English.
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
        if (QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel))
            cancel->setText(pick("Cancel", "Zrušiť"));
    dialog.setViewMode(QFileDialog::Detail);
    // The size comes from fileDialogSize: the stored one or the default, bounded by the screen.
    dialog.resize(fileDialogSize(dialog));
    // The places on the left wide enough for their names.
    if (auto* places = dialog.findChild<QSplitter*>()) {
        const int left = scaledPixels(170, float(dialog.logicalDpiX()) / 96.0f);
        // The places get 170 scaled pixels and the file list the rest, but never less than the
        // places.
        places->setSizes({left, std::max(left, dialog.width() - left)});
    }
    // The name takes what the other columns leave; size, type and date show whole.
    if (auto* files = dialog.findChild<QTreeView*>()) {
        QHeaderView* header = files->header();
        header->setStretchLastSection(false);
        // Every column fits its contents first; then column 0, the name, stretches into what is
        // left.
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
}

QSize QtPlatform::fileDialogSize(const QWidget& dialog) const {
    const float s = float(dialog.logicalDpiX()) / 96.0f;
    // The default size at the dialog's density; a stored size replaces it only when both of its
    // numbers are there and positive.
    QSize size(scaledPixels(fileDialogWidth, s), scaledPixels(fileDialogHeight, s));
    if (store) {
        const std::optional<int> width = store->read("FileDialogWidth"),
                                 height = store->read("FileDialogHeight");
        if (width && height && *width > 0 && *height > 0) size = QSize(*width, *height);
    }
    const QScreen* screen = dialogParent ? dialogParent->screen() : QGuiApplication::primaryScreen();
    // The result fits the screen's free area less room for the frame and title bar, 16 by 48
    // scaled pixels: a stored 2000×1400 on a 1920×1040 area at scale 1 becomes 1904×992.
    if (screen)
        size = size.boundedTo(screen->availableGeometry().size() -
                              QSize(scaledPixels(16, s), scaledPixels(48, s)));
    return size;
}

void QtPlatform::rememberFileDialogSize(QSize size) {
    if (!store) return;
    // Stored as the dialog's own size, which fileDialogSize reads back without scaling.
    store->write("FileDialogWidth", size.width());
    store->write("FileDialogHeight", size.height());
}

void QtPlatform::putCircuitOnClipboard(const std::string& text) {
    // The clipboard owns the data once setMimeData takes it.
    auto* data = new QMimeData;
    const QByteArray bytes = QByteArray::fromStdString(text);
    data->setData(circuitMimeType, bytes);
    // The circuit goes out both under its own type and as plain UTF-8 text, so other programs can
    // paste it as text.
    data->setText(QString::fromUtf8(bytes));
    QGuiApplication::clipboard()->setMimeData(data);
}

std::optional<ClipboardContent> QtPlatform::clipboardContent() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // No data on the clipboard gives an empty content, not nothing.
    if (!data) return ClipboardContent{};
    if (data->hasFormat(circuitMimeType))
        return ClipboardContent{true, data->data(circuitMimeType).toStdString()};
    // Anything else is passed on as plain text, marked as no circuit.
    return ClipboardContent{false, data->text().toStdString()};
}

void QtPlatform::requestClose() {
    if (dialogParent) dialogParent->close();
}

int QtPlatform::showMenu(const Menu& menu, int x, int y) {
    if (headless || !dialogParent) return 0;
    dialogParent->repaint(); // what the menu is about, such as a new selection, shows behind it
    const std::unique_ptr<QMenu> shown = menuFromModel(menu, dialogParent);
    // The menu opens at the point given in the window's coordinates, mapped to the screen.
    return chosenCommand(shown->exec(dialogParent->mapToGlobal(QPoint(x, y))));
}

RestoreAnswer QtPlatform::askRestore(const std::string& question) {
    if (headless) return RestoreAnswer::Later;
    // Cancel is the button Esc and the close box press; here it reads "Later".
    const auto answer = messageBox(QMessageBox::Question, "Kestrovale", question,
                                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes,
                                   pick("Later", "Neskôr"));
    if (answer == QMessageBox::Yes) return RestoreAnswer::Restore;
    return answer == QMessageBox::No ? RestoreAnswer::Discard : RestoreAnswer::Later;
}

// A vector file is titled with the name it is saved under.
FileFailure QtPlatform::writeImage(const Picture& picture, const std::string& path, ImageFormat format) {
    return writePicture(picture, path, format, std::filesystem::path(path).stem().string());
}

std::string QtPlatform::examplesFolder() {
    return examplesFolderFor(QCoreApplication::applicationDirPath().toStdString());
}

std::string QtPlatform::recoveryFolder() {
    if (headless) return {};
    // An empty folder, or one that cannot be made, turns recovery off for the caller.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder)) return {};
    // The lock is taken once and kept for this object's life; later calls return the folder
    // without locking again.
    if (!recoveryLock) {
        auto lock = std::make_unique<QLockFile>(folder + "/recovery.lock");
        // Stale only when its program is gone, however long that one has been running.
        lock->setStaleLockTime(0);
        // A second running instance leaves the copy to the first one.
        if (!lock->tryLock(0)) return {};
        recoveryLock = std::move(lock);
    }
    return folder.toStdString();
}

void QtPlatform::beep() { QApplication::beep(); }

SystemTheme QtPlatform::systemTheme() { return kestrovale::systemTheme(); }

bool QtPlatform::userSpeaksSlovakOrCzech() { return kestrovale::userSpeaksSlovakOrCzech(); }

bool QtPlatform::showPropertiesWindow(App& app) {
    if (!showsWindows()) return false;
    // Each call makes a new dialog; the properties pointer then names the newest one.
    properties = new PropertiesDialog(app, dialogParent, requestFrame);
    properties->show();
    return true;
}

void QtPlatform::closePropertiesWindow() {
    if (properties) properties->reject();
}

bool QtPlatform::showSettingsWindow(App& app) {
    if (!showsWindows()) return false;
    // A settings dialog already open is brought to the front rather than made twice.
    if (!settings) {
        settings = new SettingsDialog(app, dialogParent, requestFrame);
        settings->show();
    }
    settings->raise();
    settings->activateWindow();
    return true;
}

void QtPlatform::updateSettingsWindow(bool rebuild) {
    if (!settings) return;
    if (rebuild) settings->scheduleRebuild();
    else settings->refresh();
}

void QtPlatform::closeSettingsWindow() {
    if (settings) settings->accept();
}

PropertiesDialog* QtPlatform::propertiesWindow() const { return properties; }

SettingsDialog* QtPlatform::settingsWindow() const { return settings; }

void QtPlatform::themeChanged() {
    if (properties) properties->restyle();
    // The properties window restyles in place, while the settings window is rebuilt.
    if (settings) settings->scheduleRebuild();
}

// Organization and application both named "Kestrovale" place the settings where the system keeps
// them for that name.
QtSettingsStore::QtSettingsStore() : settings("Kestrovale", "Kestrovale") {}

// Settings kept in the given INI file instead of the system's place.
QtSettingsStore::QtSettingsStore(const QString& iniFile) : settings(iniFile, QSettings::IniFormat) {}

std::optional<int> QtSettingsStore::read(const char* name) {
    const QVariant value = settings.value(name);
    bool ok = false;
    const int number = value.toInt(&ok);
    // A missing or non-numeric value reads as nothing, never as 0.
    return value.isValid() && ok ? std::optional<int>(number) : std::nullopt;
}

void QtSettingsStore::write(const char* name, int value) { settings.setValue(name, value); }

std::vector<std::string> QtSettingsStore::readList(const char* name) {
    std::vector<std::string> values;
    // A missing key gives an empty list.
    for (const QString& value : settings.value(name).toStringList())
        values.push_back(value.toStdString());
    return values;
}

void QtSettingsStore::writeList(const char* name, const std::vector<std::string>& values) {
    QStringList list;
    for (const std::string& value : values)
        list << QString::fromStdString(value);
    settings.setValue(name, list);
}

bool userSpeaksSlovakOrCzech() {
    // The first of the user's preferred interface languages decides, not the locale used for
    // numbers and dates.
    const QLocale::Language language = QLocale(QLocale::system().uiLanguages().value(0)).language();
    return language == QLocale::Slovak || language == QLocale::Czech;
}

} // namespace kestrovale
