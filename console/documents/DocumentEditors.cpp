#include "DocumentEditors.h"

#include "DocumentEditor.h"
#include "FormReceipt.h"

void RegisterDocumentEditors()
{
    console::RegisterDocumentEditor(1, &CreateReceiptForm);
}
