#pragma once

// Failures that show their own message when they are raised, so the displays of failures (the program's,
// the frames' run buttons, the operations and sequence windows) pass them over and the message is seen once.

#include <exception>

// ECommError, the break of a TCP read with Esc.
bool ShownWhenRaised(const std::exception &E);
