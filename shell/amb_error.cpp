// The Error Dialog for a failed message and the About box.
#include <cstring>

#include "shell/amb_shell.h"
#include "shell/amb_text.h"

namespace amb {

namespace {

constexpr int32_t kErrorList = 16050;
constexpr int32_t kErrorDialog = 16051;
constexpr int32_t kAboutDialog = 16050;

// The Error Dialog's user data: the message, then the code.
struct ErrorDialogText {
    char message[256];
    char code[kCodeTextSize];
};

void defaultOnly(AdmItemRef item, AdmNotifierRef notifier) { sAdmItem->defaultNotify(item, notifier); }

ErrorCode errorInit(AdmDialogRef dialog) {
    const auto* text = static_cast<const ErrorDialogText*>(sAdmDialog->getUserData(dialog));
    sAdmItem->setNotifyProc(sAdmDialog->getItem(dialog, 1), defaultOnly);
    if (text) {
        sAdmItem->setText(sAdmDialog->getItem(dialog, 2), text->message);
        sAdmItem->setText(sAdmDialog->getItem(dialog, 3), text->code);
    }
    return kNoErr;
}

ErrorCode aboutInit(AdmDialogRef dialog) {
    sAdmItem->setNotifyProc(sAdmDialog->getItem(dialog, 1), defaultOnly);
    return kNoErr;
}

}  // namespace

void reportError(HostMessage* message, ErrorCode code) {
    if (code == kNoErr || code == kCanceledErr) return;
    // The dialog's texts are set through the item suite: without it (an
    // acquisition that failed after the dialog suite) nothing can be shown.
    if (!sAdmBasic || !sAdmDialog || !sAdmItem || !message) return;

    ErrorDialogText text{};
    int32_t i = 1;
    bool matched = false;
    for (;; i += 2) {
        char key[256] = {};
        if (sAdmBasic->getIndexString(message->pluginRef, kErrorList, i, key, 255) != kNoErr) key[0] = 0;
        key[255] = 0;
        if (key[0] == 0) break;
        if (keyToCode(key) == code) {
            matched = true;
            break;
        }
    }
    // No match: the message of the last pair, which the table reserves for
    // every other code. A table without a single pair has nothing to show.
    const int32_t messageIndex = matched ? i + 1 : i - 1;
    if (messageIndex < 1) return;
    if (sAdmBasic->getIndexString(message->pluginRef, kErrorList, messageIndex, text.message, 256) != kNoErr) return;
    text.message[255] = 0;
    codeToText(code, text.code);
    showErrorDialog(message, reinterpret_cast<char*>(&text));
}

ErrorCode showErrorDialog(HostMessage* message, char* text) {
    if (!sAdmDialog || !sAdmItem) return kNoErr;
    sAdmDialog->modal(message->pluginRef, "Error Dialog", kErrorDialog, 0, errorInit, text);
    return kNoErr;
}

ErrorCode showAboutBox(HostMessage* message) {
    sAdmDialog->modal(message->pluginRef, "About Dialog", kAboutDialog, 0, aboutInit, nullptr);
    return kNoErr;
}

}  // namespace amb
