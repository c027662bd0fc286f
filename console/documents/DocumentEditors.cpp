/*
 * Ties document kinds 1, 2 and 3 to the functions creating the receipt, pharmacy receipt and
 * invoice editors, and registers the receipt generator.
 */
#include "DocumentEditors.h"

#include "DocumentEditor.h"
#include "FormInvoice.h"
#include "FormPharmReceipt.h"
#include "FormReceipt.h"
#include "ReceiptGeneratorForm.h"

void RegisterDocumentEditors()
{
    console::RegisterDocumentEditor(1, &CreateReceiptForm);
    console::RegisterDocumentEditor(3, &CreateInvoiceForm);
    console::RegisterReceiptGenerator();
    console::RegisterDocumentEditor(2, &CreatePharmReceiptForm);
}
