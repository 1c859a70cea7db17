#pragma once
// The dialogs as the driver calls them: each runs with the context it is handed.
#include "dialog/dialog_context.h"
#include "dialog/dialog_session.h"

namespace tolvane::dialog {

// The modal settings dialog, its file loaded in session: filled from the mount,
// run, read back on OK. The caller holds the host's I/O mutex around it.
int runSettingsDialog(DialogContext& driver, DialogSession& session);

// The confirmation dialog with question; okPressed is false unless the user confirmed.
int askConfirmation(DialogContext& driver, const char* question, bool& okPressed);

// An event of the settings dialog, dropped while a confirmation waits.
void handleGuiEvent(DialogContext& driver, GuiExchangeInterface* exchange, const char* eventName);

// An event of the settings dialog: confirmed, then acted on the mount; 0 or the action's code.
int dispatchDialogEvent(DialogContext& driver, GuiExchangeInterface* exchange,
                        const char* eventName);

// How recent the panel's status must be: read now, or one the link has just read serves.
enum class PanelStatus { ReadNow, RecentServes };

// The status panel, refreshed from the mount.
int refreshStatusPanel(DialogContext& driver, GuiExchangeInterface* exchange,
                       PanelStatus status = PanelStatus::ReadNow);

}  // namespace tolvane::dialog
