/*
 * Describes the frame as data and hands that spec to the shared editor frame together with two
 * control names; the constructor adds no behaviour of its own.
 */
#include "FrameAdditionalTicketInformations.h"

const console::FrameSpec TAdditionalTicketInformationsFrameSpec =
    EditorTextFrameSpec("TAdditionalTicketInformationsFrame",
                        QStringLiteral("Dodatkowe informacje do paragonu biletowego"), "@I");

TAdditionalTicketInformationsFrame::TAdditionalTicketInformationsFrame(QWidget *Parent)
    : TSpecSendFrameWithEditor(TAdditionalTicketInformationsFrameSpec,
                               QStringLiteral("AdditionalInformationsLabel"),
                               QStringLiteral("AdditionalInformations"), Parent)
{
}
