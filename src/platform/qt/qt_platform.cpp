#include "platform/qt/qt_platform.h"

#include "model/translation.h"
#include "platform/qt/properties_dialog.h"
#include "platform/qt/qt_theme.h"
#include "platform/qt/settings_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>

#include <iostream>

namespace kestrovale {

QtPlatform::QtPlatform(std::function<void()> requestFrame) : requestFrame(std::move(requestFrame)) {}

double QtPlatform::now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void QtPlatform::startTimer(TimerId, int milliseconds) {
    if (dialogParent) QTimer::singleShot(milliseconds, dialogParent, requestFrame);
}

void QtPlatform::showError(const std::string& text) {
    if (headless) {
        std::cerr << "kestrovale: " << text << '\n';
        return;
    }
    QMessageBox::critical(dialogParent, "Kestrovale", QString::fromStdString(text));
}

SaveAnswer QtPlatform::askSaveChanges(const std::string& question) {
    if (headless) return SaveAnswer::Cancel;
    const auto answer = QMessageBox::question(dialogParent, "Kestrovale", QString::fromStdString(question),
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes) return SaveAnswer::Save;
    return answer == QMessageBox::No ? SaveAnswer::Discard : SaveAnswer::Cancel;
}

void QtPlatform::showInformation(const std::string& caption, const std::string& text) {
    if (headless) {
        std::cout << text << '\n';
        return;
    }
    QMessageBox::information(dialogParent, QString::fromStdString(caption), QString::fromStdString(text));
}

std::optional<std::string> QtPlatform::chooseFile(const FileDialogRequest& request) {
    if (headless) return std::nullopt;
    QStringList filters;
    for (const FileFilter& filter : request.filters)
        filters << QString::fromStdString(filter.description + " (" + filter.pattern + ")");
    QFileDialog dialog(dialogParent, QString(), QString::fromStdString(request.proposedName), filters.join(";;"));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.defaultExtension.empty()) dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

void QtPlatform::putCircuitOnClipboard(const std::string& text) {
    auto* data = new QMimeData;
    const QByteArray bytes = QByteArray::fromStdString(text);
    data->setData(circuitMimeType, bytes);
    data->setText(QString::fromUtf8(bytes));
    QGuiApplication::clipboard()->setMimeData(data);
}

std::string QtPlatform::clipboardText() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data) return {};
    if (data->hasFormat(circuitMimeType)) return data->data(circuitMimeType).toStdString();
    return data->text().toStdString();
}

void QtPlatform::requestClose() {
    if (dialogParent) dialogParent->close();
}

void QtPlatform::beep() { QApplication::beep(); }

SystemTheme QtPlatform::systemTheme() { return kestrovale::systemTheme(); }

bool QtPlatform::userSpeaksSlovakOrCzech() { return kestrovale::userSpeaksSlovakOrCzech(); }

bool QtPlatform::showPropertiesWindow(App& app) {
    if (!showsWindows()) return false;
    properties = new PropertiesDialog(app, dialogParent, requestFrame);
    properties->open();
    return true;
}

void QtPlatform::closePropertiesWindow() {
    if (properties) properties->reject();
}

bool QtPlatform::showSettingsWindow(App& app) {
    if (!showsWindows()) return false;
    if (!settings) {
        settings = new SettingsDialog(app, dialogParent, requestFrame);
        settings->open();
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
    if (settings) settings->scheduleRebuild();
}

QtSettingsStore::QtSettingsStore() : settings("Kestrovale", "Kestrovale") {}

QtSettingsStore::QtSettingsStore(const QString& iniFile) : settings(iniFile, QSettings::IniFormat) {}

std::optional<int> QtSettingsStore::read(const char* name) {
    const QVariant value = settings.value(name);
    bool ok = false;
    const int number = value.toInt(&ok);
    return value.isValid() && ok ? std::optional<int>(number) : std::nullopt;
}

void QtSettingsStore::write(const char* name, int value) { settings.setValue(name, value); }

bool userSpeaksSlovakOrCzech() {
    const QLocale::Language language = QLocale(QLocale::system().uiLanguages().value(0)).language();
    return language == QLocale::Slovak || language == QLocale::Czech;
}

} // namespace kestrovale
