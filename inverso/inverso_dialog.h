/*
 * Declares one function taking the host's dialog reference and returning an ErrorCode.
 */
#pragma once

#include "shell/platform/amb_platform.h"

namespace amb::inverso {

ErrorCode dialogInit(AdmDialogRef dialog);

}  // namespace amb::inverso
