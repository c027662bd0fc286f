#pragma once

// Report printouts about the device's own records, each one packet with no answer read: the events report
// ("$o" over record numbers, dates or date-times, with a filter of record or event kinds), the descriptors
// report ("1@d" or "#j"), the reprint from the protected memory ("@PR", "@PML"), the document data from it
// ("@PMR"), the printout data storage ("@SPRN"), the check of the daily reports' chain ("@RUN252/") and the
// test printout of every non-fiscal printout ("^d0/0/").

#include "FrameDescription.h"

#include <QStringList>

class QListWidgetItem;

namespace console {

extern const FrameSpec TEventsReportFrameSpec;
extern const FrameSpec TDescriptorsReportFrameSpec;
extern const FrameSpec TPrintoutsFromProtectedMemoryFrameSpec;
extern const FrameSpec TPrintProtectedMemoryDocumentFrameSpec;
extern const FrameSpec TPrintoutStorageFrameSpec;
extern const FrameSpec TVerifyDailyReportsChainFrameSpec;
extern const FrameSpec TTestAllNonFiscalPrintoutsFrameSpec;

namespace eventreports {

// The record kinds of the online devices' reports (bit number = index) and the event kinds of the software
// registers' report (event code = index).
const QStringList &EventsReportRecordKinds();
const QStringList &EventsReportEventKinds();

// The report code of "$o" by range (0 numbers, 1 dates, 2 date-times) and report kind (0 detailed, 1 summary,
// 2 software registers); range 2 always reports kind 2.
QByteArray EventsReportCode(int Range, int Kind);

// The filter field: kinds 0 and 1 the mask of the checked record kinds as two or more upper-case hexadecimal
// digits and "/"; kind 2 the first checked event index and "/" (nothing when none is checked), and nothing
// over date-times.
QByteArray EventsReportFilter(int Range, int Kind, const QList<bool> &Checks);

// The document group "@PML" prints the last document of, by document kind.
int LastDocumentGroup(int Kind);

} // namespace eventreports

// The events report: a click on an item's text toggles its mark as a click on its box does.
class TEventsReportFrame : public TSpecSendFrame {
    Q_OBJECT
public:
    explicit TEventsReportFrame(QWidget *Parent = nullptr);

private:
    Qt::CheckState FPressedState = Qt::Unchecked;
    QListWidgetItem *FPressedItem = nullptr;
};

// The test printout of every non-fiscal printout: its long title wraps on a narrow page.
class TTestAllNonFiscalPrintoutsFrame : public TSpecSendFrame {
    Q_OBJECT
public:
    explicit TTestAllNonFiscalPrintoutsFrame(QWidget *Parent = nullptr);
};

} // namespace console
