#pragma once

// Registers the factory of every document editor the program has (console/core/DocumentEditor.h); the
// console's start-up calls it once.
void RegisterDocumentEditors();
