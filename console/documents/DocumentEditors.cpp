#include "DocumentEditors.h"

#include "ReceiptGeneratorForm.h"

void RegisterDocumentEditors()
{
    console::RegisterReceiptGenerator();
}
