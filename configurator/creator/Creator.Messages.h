#pragma once

// The message variables of the creator library join the translator's registry through this function;
// the program and the tests add it with AddMessageRegistration.

#include "Common.Messages.h"

void RegisterCreatorMessages(TMessageVariables &Messages);
