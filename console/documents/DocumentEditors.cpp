#include "DocumentEditors.h"

#include "DocumentEditor.h"
#include "FormInvoice.h"
#include "FormReceipt.h"

void RegisterDocumentEditors()
{
    console::RegisterDocumentEditor(1, &CreateReceiptForm);
    console::RegisterDocumentEditor(3, &CreateInvoiceForm);
}
