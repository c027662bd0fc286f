#include "DocumentEditors.h"

void RegisterDocumentEditors() {}
