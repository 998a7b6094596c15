/*
 * Runs the header's two inline code conversions with the module's sUser slot.
 */
#include "shell/amb_text.h"

#include "shell/amb_shell.h"

namespace amb {

void codeToText(ErrorCode code, char* buffer) { codeToText(sUser, code, buffer); }
ErrorCode keyToCode(char* key) { return keyToCode(sUser, key); }

}  // namespace amb
