// Screenshots for a person: the main window with the file open, and every
// filter's dialogs (nested ones opened from their buttons) and About box.
#pragma once

#include <QString>

namespace amb::studio {

class MainWindow;

// Writes DIR/main.png, DIR/<module>-dialog.png (and -dialog-<button>.png for
// the dialogs its buttons open) and DIR/<module>-about.png; returns the count.
int writeShots(MainWindow& window, const QString& dir);

}  // namespace amb::studio
