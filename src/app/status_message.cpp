/*
 * Stamps the message with the platform clock, restarts the status timer so the message expires,
 * and asks for a redraw so it appears at once.
 */
#include "app/status_message.h"

#include "app/app_state.h"
#include "platform/platform.h"

namespace kestrovale {

void showStatus(App& app, std::string text, bool isWarning) {
    app.status = {std::move(text), isWarning, app.platform->now()};
    app.platform->startTimer(StatusTimer, int(statusMessageSeconds * 1000));
    requestRedraw(app);
}

} // namespace kestrovale
