#include "DocumentEditors.h"

#include "DocumentEditor.h"
#include "FormPharmReceipt.h"
#include "FormReceipt.h"

void RegisterDocumentEditors()
{
    console::RegisterDocumentEditor(1, &CreateReceiptForm);
    console::RegisterDocumentEditor(2, &CreatePharmReceiptForm);
}
