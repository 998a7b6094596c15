/*
 * Declares the hooks that set up the main and post-process dialogs.
 */
#pragma once

#include "shell/platform/amb_platform.h"

namespace amb::hexburrow {

ErrorCode mainDialogInit(AdmDialogRef dialog);
ErrorCode postDialogInit(AdmDialogRef dialog);

}  // namespace amb::hexburrow
