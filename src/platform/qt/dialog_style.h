#pragma once
// What the two owned windows share: places from the window models, the interface font and the
// colours of the theme palette.

#include "app/dialogs/dialog_rect.h"
#include "render/color.h"

#include <QFont>
#include <QRect>
#include <QString>

#include <functional>
#include <string>

class QDialog;
class QLabel;
class QScrollArea;
class QWidget;

namespace kestrovale {

inline QRect qtRect(const DialogRect& r) {
    return {r.x, r.y, r.width, r.height};
}
inline QString qtText(const std::string& text) {
    return QString::fromStdString(text);
}

// Makes the dialog a window of the owner, kept above it. The owner takes no input while the
// dialog is open (it ignores it itself: a window that Qt blocks for a modal dialog never hears
// of its close box, which must close the dialog first). However the dialog closes, `closed`
// runs, the owner is active again and the dialog is deleted.
void makeOwnedWindow(QDialog* dialog, QWidget* owner, std::function<void()> closed);

// The system's interface font at a pixel height; semibold for titles.
QFont dialogFont(int pixels, bool semibold = false);

// The window in the palette's colours: panel background, text in the primary colour, fields on
// the field background, selections in the accent.
void applyDialogColours(QWidget* window);
// A static text in another colour of the palette (hints, error lines).
void setTextColour(QLabel* label, Color colour);

// A scroll area in the window's own colours, without a frame, scrolling up and down only.
QScrollArea* plainScrollArea(QWidget* parent);

// Where the controls of a window's band go: `window` itself when the band shows whole, else the
// inside of a scroll area in the band's place that shows its viewport.
QWidget* bandParent(QWidget* window, const ScrollBand& band, int width);

// A static text at its place; never reads "&" as a mnemonic or the text as markup.
QLabel* staticText(QWidget* parent, const std::string& text, const DialogRect& place,
                   Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

} // namespace kestrovale
