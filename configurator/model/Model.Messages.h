#pragma once

// The message variables of the model library's units, for the translator's registry (Common.Messages.h).

#include "Common.Messages.h"

// Appends the message variables of the model library's units, the parameter names and help texts included
// (but those of parameters 360 to 363, which stay Polish in either language).
void RegisterModelMessages(TMessageVariables &Messages);
