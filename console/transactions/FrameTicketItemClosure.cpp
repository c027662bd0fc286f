/*
 * Supplies the title and the "0@L" command to the shared editor frame, and names the label and
 * text that its editor uses.
 */
#include "FrameTicketItemClosure.h"

const console::FrameSpec TTicketItemClosureFrameSpec =
    EditorTextFrameSpec("TTicketItemClosureFrame", QStringLiteral("Zamknięcie pozycji biletowej"), "0@L");

TTicketItemClosureFrame::TTicketItemClosureFrame(QWidget *Parent)
    : TSpecSendFrameWithEditor(TTicketItemClosureFrameSpec, QStringLiteral("AdditionalInformationsLabel"),
                               QStringLiteral("AdditionalInformations"), Parent)
{
}
