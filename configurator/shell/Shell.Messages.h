#pragma once

// The message variables of the shell library's units, for the translator's registry (Common.Messages.h).

#include "Common.Messages.h"

// Appends the message variables of the shell library's units.
void RegisterShellMessages(TMessageVariables &Messages);
