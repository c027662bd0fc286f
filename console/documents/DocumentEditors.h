#pragma once

// Registers the factory of every document editor the program has (console/ui/DocumentEditor.h); the
// console's start-up calls it once.
void RegisterDocumentEditors();
