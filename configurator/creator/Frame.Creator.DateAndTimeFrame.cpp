/*
 * Lets a technician choose a date and a time and programs them into the device's clock. The choice
 * lives only as text in three fields, which the system clock, the time server, the arrows and the
 * calendar all write to; tracked changes of the fields lead to CheckData, which decides whether
 * the step is prepared. SendData parses the fields again, writes them and keeps the written value
 * in FDataSent, and the completed state is derived from that value. FUserChangedTime tells a send
 * whether to keep the fields or to take the clock afresh. Unprepare drops FDataSent, so the clock
 * has to be sent again after it.
 */
#include "Frame.Creator.DateAndTimeFrame.h"

#include "Common.Conversions.h"
#include "Common.h"
#include "Communication.SNTPClient.h"
#include "Communication.h"
#include "Creator.Controls.h"
#include "Creator.SendingStep.h"
#include "Data.Utils.h"
#include "FiscalPrinter.DateTime.Reader.h"
#include "FiscalPrinter.DateTime.Writer.h"
#include "FiscalPrinter.ErrorList.h"
#include "Form.Main.Busy.h"
#include "Form.Main.h"
#include "QLM.Consts.h"

#include <QRegularExpressionValidator>

QString rstrCanNotReadDateTimeFromDevice =
    QStringLiteral("Odczyt daty i czasu z urządzenia nie powiódł się.");
QString rstrCanNotWriteDateTimeFromDevice =
    QStringLiteral("Zaprogramowanie daty i czasu w urządzeniu nie powiodło się.");

namespace {

// Ten characters, just as many as the date field accepts: 2 January 2024 becomes "02.01.2024".
const QString DateFormat = QStringLiteral("dd.MM.yyyy");

// The function-local static is built on first use, so it does not depend on the order in which
// globals are set up. The result is a reference because SetSystemClock assigns through it, and one
// override serves all instances of the step.
std::function<QDateTime()> &SystemClock()
{
    static std::function<QDateTime()> clock;
    return clock;
}

std::function<bool()> &MainWindowActiveQuery()
{
    static std::function<bool()> query;
    return query;
}

// Each reading of the computer's time in this step goes through here, so an override reaches the
// initial time, the send and the calendar's fallback date alike.
QDateTime Now()
{
    return SystemClock() ? SystemClock()() : QDateTime::currentDateTime();
}

bool MainWindowIsActive()
{
    if (MainWindowActiveQuery())
        return MainWindowActiveQuery()();
    // MainForm may be null; the answer is then false and the device's clock is not read.
    return MainForm && MainForm->isActiveWindow();
}

// An integer text from Min to Max; false for anything else.
bool InRange(const QString &Text, int Min, int Max, int &Value)
{
    // toInt leaves 0 for a text that is no number, so only the result tells a real 0 from a
    // failure: "" gives false with Value 0, " 7 " gives true with 7, and "24" against 0 to 23
    // gives false although Value is 24.
    bool ok = false;
    Value = Text.trimmed().toInt(&ok);
    return ok && Value >= Min && Value <= Max;
}

// Returns the frame and hands the edit back through the reference parameter. The edit takes the
// plain name and the frame the same name with "Background" added, so the two can be told apart in
// a search by object name.
TQLMEditBackground *MakeEdit(QWidget *Parent, const QString &Name, const QString &Default,
                             const QString &Pattern, const QRect &Geometry, QLineEdit *&Edit)
{
    auto *frame = new TQLMEditBackground(Parent);
    frame->setObjectName(Name + QStringLiteral("Background"));
    Edit = new QLineEdit(frame);
    Edit->setObjectName(Name);
    // The validator limits typing only: setText goes past it, and "99" or an empty text fits the
    // two-digit pattern. The ranges are therefore left to CheckData and SendData.
    Edit->setValidator(new QRegularExpressionValidator(QRegularExpression(Pattern), Edit));
    Edit->setText(Default);
    frame->SetEdit(Edit);
    frame->setGeometry(Geometry);
    return frame;
}

TQLMButton *MakeStepper(QWidget *Parent, const QString &Name, const QString &Text, const QPoint &Pos)
{
    TQLMButton *button = CreatorButton(Parent, Name, Text, 28);
    button->resize(28, 15);
    button->move(Pos);
    // Auto-repeat emits clicked again and again while the arrow is held, so each repeat moves the
    // value one step further.
    button->setAutoRepeat(true);
    button->setAccessibleName(Name);
    return button;
}

} // namespace

void TFiscalizationDateAndTimeFrame::SetSystemClock(std::function<QDateTime()> Clock)
{
    SystemClock() = std::move(Clock);
}

void TFiscalizationDateAndTimeFrame::SetMainWindowActiveQuery(std::function<bool()> Query)
{
    MainWindowActiveQuery() = std::move(Query);
}

// The controls are built first, because the handlers and the last two calls reach them through the
// members. The system time then replaces the fixed defaults, and as that leaves FUserChangedTime
// false, a fresh step counts as untouched.
TFiscalizationDateAndTimeFrame::TFiscalizationDateAndTimeFrame(QWidget *parent)
    : TFiscalizationStepBasicFrame(parent)
{
    StepTitle->SetText(QStringLiteral("PROGRAMOWANIE CZASU"));

    QLMLabelDeviceTimeCaption = CreatorLabel(StepBackground, QStringLiteral("QLMLabelDeviceTimeCaption"),
                                             QStringLiteral("Aktualny czas i data drukarki:"), 11);
    QLMLabelDeviceTimeCaption->setGeometry(40, 110, 250, 22);
    QLMLabelDeviceTime = CreatorLabel(StepBackground, QStringLiteral("QLMLabelDeviceTime"), {}, 28, true);
    QLMLabelDeviceTime->setGeometry(40, 136, 250, 40);
    QLMLabelDeviceDate = CreatorLabel(StepBackground, QStringLiteral("QLMLabelDeviceDate"), {}, 16);
    QLMLabelDeviceDate->setGeometry(40, 178, 250, 26);
    QLMButtonReadDateTimeFromDevice =
        CreatorButton(StepBackground, QStringLiteral("QLMButtonReadDateTimeFromDevice"),
                      QStringLiteral("ODCZYTAJ Z DRUKARKI"), 240);
    QLMButtonReadDateTimeFromDevice->move(40, 220);

    const QString digits = QStringLiteral("\\d{0,2}");
    QLMLabelSetTime =
        CreatorLabel(StepBackground, QStringLiteral("QLMLabelSetTime"), QStringLiteral("Ustaw czas:"), 11);
    QLMLabelSetTime->setGeometry(320, 110, 200, 22);
    SelectedHourBackground = MakeEdit(StepBackground, QStringLiteral("SelectedHour"), QStringLiteral("12"),
                                      digits, QRect(320, 136, 60, DEFAULT_QLM_EDIT_HEIGHT), SelectedHour);
    // The arrows are 15 high, so the upper one at 136 ends where the lower one at 151 begins. They
    // stand 3 to the right of the edit, which ends at 320 + 60 = 380.
    IncSelectedHour =
        MakeStepper(StepBackground, QStringLiteral("IncSelectedHour"), QStringLiteral("▲"), QPoint(383, 136));
    DecSelectedHour =
        MakeStepper(StepBackground, QStringLiteral("DecSelectedHour"), QStringLiteral("▼"), QPoint(383, 151));
    SelectedHourLabel =
        CreatorLabel(StepBackground, QStringLiteral("SelectedHourLabel"), QStringLiteral("godziny"), 9);
    SelectedHourLabel->setGeometry(320, 168, 90, 18);
    SelectedMinuteBackground =
        MakeEdit(StepBackground, QStringLiteral("SelectedMinute"), QStringLiteral("15"), digits,
                 QRect(430, 136, 60, DEFAULT_QLM_EDIT_HEIGHT), SelectedMinute);
    IncSelectedMinute = MakeStepper(StepBackground, QStringLiteral("IncSelectedMinute"), QStringLiteral("▲"),
                                    QPoint(493, 136));
    DecSelectedMinute = MakeStepper(StepBackground, QStringLiteral("DecSelectedMinute"), QStringLiteral("▼"),
                                    QPoint(493, 151));
    SelectedMinuteLabel =
        CreatorLabel(StepBackground, QStringLiteral("SelectedMinuteLabel"), QStringLiteral("minuty"), 9);
    SelectedMinuteLabel->setGeometry(430, 168, 90, 18);

    QLMLabelSetDate =
        CreatorLabel(StepBackground, QStringLiteral("QLMLabelSetDate"), QStringLiteral("Ustaw datę:"), 11);
    QLMLabelSetDate->setGeometry(320, 192, 200, 22);
    // The pattern keeps out foreign characters and an eleventh one, but "99.99.9999" still fits
    // it; whether the text is a real date is decided through GetDate.
    SelectedDateBackground =
        MakeEdit(StepBackground, QStringLiteral("SelectedDate"), QStringLiteral("01.02.2023"),
                 QStringLiteral("[0-9.]{0,10}"), QRect(320, 216, 170, DEFAULT_QLM_EDIT_HEIGHT), SelectedDate);
    SelectDate = CreatorButton(StepBackground, QStringLiteral("SelectDate"), QStringLiteral("…"), 30);
    SelectDate->setGeometry(493, 216, 30, DEFAULT_QLM_EDIT_HEIGHT);
    // Heard by what they set, not by their glyphs or object names.
    for (auto [w, name] : {std::pair<QWidget *, const char *>{SelectedHour, "Godzina"},
                           {SelectedMinute, "Minuta"},
                           {SelectedDate, "Data"},
                           {IncSelectedHour, "Zwiększ godzinę"},
                           {DecSelectedHour, "Zmniejsz godzinę"},
                           {IncSelectedMinute, "Zwiększ minutę"},
                           {DecSelectedMinute, "Zmniejsz minutę"},
                           {SelectDate, "Wybierz datę z kalendarza"}})
        w->setAccessibleName(QString::fromUtf8(name));

    QLMButtonReadDateTimeFromNTPServer =
        CreatorButton(StepBackground, QStringLiteral("QLMButtonReadDateTimeFromNTPServer"),
                      QStringLiteral("POBIERZ Z SERWERA CZASU"), 240);
    QLMButtonReadDateTimeFromNTPServer->move(320, 262);
    QLMButtonGetSystemTime = CreatorButton(StepBackground, QStringLiteral("QLMButtonGetSystemTime"),
                                           QStringLiteral("ODCZYTAJ Z SYSTEMU"), 240);
    QLMButtonGetSystemTime->move(320, 300);

    Calendar = new QCalendarWidget(StepBackground);
    Calendar->setObjectName(QStringLiteral("Calendar"));
    Calendar->setGridVisible(true);
    Calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    Calendar->resize(260, 200);
    Calendar->hide();

    // textEdited comes from typing only and not from setText. With textChanged, the step's own
    // SetChosen would count as a choice by hand.
    for (QLineEdit *edit : {SelectedHour, SelectedMinute, SelectedDate}) {
        // A time typed by hand is the technician's choice: the send must not replace it with the clock.
        connect(edit, &QLineEdit::textEdited, this, [this] { FUserChangedTime = true; });
    }
    for (TQLMEditBackground *frame :
         {SelectedHourBackground, SelectedMinuteBackground, SelectedDateBackground})
        frame->SetEditChangeTracking([this](QObject *) { CheckDateAndTime(); });
    for (TQLMButton *button : {IncSelectedHour, DecSelectedHour})
        connect(button, &QAbstractButton::clicked, this, [this, button] { UpdateSelectedHourClick(button); });
    for (TQLMButton *button : {IncSelectedMinute, DecSelectedMinute})
        connect(button, &QAbstractButton::clicked, this,
                [this, button] { UpdateSelectedMinuteClick(button); });
    connect(SelectDate, &QAbstractButton::clicked, this, [this] { SelectDateClick(); });
    // selectionChanged also follows the arrow keys, while clicked comes from the mouse. Moving by
    // keyboard thus changes the date and leaves the calendar open, and a click on a day closes it.
    connect(Calendar, &QCalendarWidget::selectionChanged, this, [this] { CalendarChange(); });
    connect(Calendar, &QCalendarWidget::clicked, this, [this] { CalendarDayClick(); });
    connect(QLMButtonReadDateTimeFromDevice, &QAbstractButton::clicked, this,
            [this] { QLMButtonReadDateTimeFromDeviceClick(); });
    connect(QLMButtonReadDateTimeFromNTPServer, &QAbstractButton::clicked, this,
            [this] { QLMButtonReadDateTimeFromNTPServerClick(); });
    connect(QLMButtonGetSystemTime, &QAbstractButton::clicked, this,
            [this] { QLMButtonGetSystemTimeClick(); });
    // After the base back action (connected first).
    connect(QLMButtonBack, &QAbstractButton::clicked, this, [this] {
        if (FOnBackClick)
            FOnBackClick(this);
    });

    QLMButtonGetSystemTimeClick();
    UpdateControls();
}

// Seconds are dropped: 14:05:59 becomes "14" and "05". An invalid date-time turns into empty
// texts, which CheckData does not accept.
void TFiscalizationDateAndTimeFrame::SetChosen(const QDateTime &Value)
{
    SelectedHour->setText(Value.toString(QStringLiteral("HH")));
    SelectedMinute->setText(Value.toString(QStringLiteral("mm")));
    SelectedDate->setText(Value.toString(DateFormat));
}

void TFiscalizationDateAndTimeFrame::QLMButtonGetSystemTimeClick()
{
    SetChosen(Now());
    CheckData();
    // Even after a press of the button the step counts as untouched: if 14:05 is shown and the
    // send comes at 14:07, 14:07 is programmed.
    FUserChangedTime = false;
}

// Shows the device's clock without touching the chosen time. An inactive main window or a busy
// program ends it silently, while a failed read raises and leaves the labels with their former
// texts.
void TFiscalizationDateAndTimeFrame::QLMButtonReadDateTimeFromDeviceClick()
{
    if (!MainWindowIsActive())
        return;
    TBusyGuard guard;
    if (!guard)
        return;
    // Declared before the reader, so it is destroyed after it, also when the read raises.
    const TCommunicationGuard taken(CreatorLinkConfigString());
    TFiscalPrinterDateTimeReader reader(taken.Communication());
    if (!reader.Execute())
        throw ECanNotReadDateTimeFromDevice(rstrCanNotReadDateTimeFromDevice);
    QLMLabelDeviceTime->SetText(reader.DateTime().toString(QStringLiteral("HH:mm")));
    QLMLabelDeviceDate->SetText(reader.DateTime().toString(DateFormat));
}

void TFiscalizationDateAndTimeFrame::QLMButtonReadDateTimeFromNTPServerClick()
{
    TBusyGuard guard;
    if (!guard)
        return;
    QDateTime answer;
    // Whatever the client raises is turned into one message about the time server. The fields are
    // set only after the try block, so a failure leaves the former choice in place.
    try {
        TSNTPClient sntp;
        sntp.ReceiveTimeout = FNTPTimeout;
        sntp.Host = OnlineSettings().NTPServer;
        sntp.Port = FNTPPort;
        answer = sntp.DateTime();
    } catch (...) {
        throw EServerNotAvailable(FormatMessage(rstrServerNotAvailable, {rstrNTPServer}));
    }
    SetChosen(answer);
    // The server's time counts as a choice: the send programs it as fetched instead of replacing
    // it with the computer's clock.
    FUserChangedTime = true;
}

void TFiscalizationDateAndTimeFrame::UpdateSelectedHourClick(QObject *Sender)
{
    if (Sender == IncSelectedHour)
        SelectedHour->setText(IncrementedValue(SelectedHour->text(), 0, 23));
    else if (Sender == DecSelectedHour)
        SelectedHour->setText(DecrementedValue(SelectedHour->text(), 0, 23));
    // setText does not emit textEdited, so the arrows have to set the flag themselves.
    FUserChangedTime = true;
}

// Works like the hour arrows with 59 as the upper limit. The hour field is not touched, so
// stepping the minutes carries nothing over into it.
void TFiscalizationDateAndTimeFrame::UpdateSelectedMinuteClick(QObject *Sender)
{
    if (Sender == IncSelectedMinute)
        SelectedMinute->setText(IncrementedValue(SelectedMinute->text(), 0, 59));
    else if (Sender == DecSelectedMinute)
        SelectedMinute->setText(DecrementedValue(SelectedMinute->text(), 0, 59));
    FUserChangedTime = true;
}

// The same button opens and closes the calendar. isHidden is asked because it tells the calendar's
// own state, even while the page around it is not on show.
void TFiscalizationDateAndTimeFrame::SelectDateClick()
{
    if (!Calendar->isHidden()) {
        Calendar->hide();
        return;
    }
    {
        // Placing the calendar on the chosen date is no choice of the technician's.
        const QSignalBlocker blocker(Calendar);
        // Today is the fallback for a text that is no date. The inner block ends the signal
        // blocking before the calendar is shown, so the technician's own selection is heard.
        Calendar->setSelectedDate(GetDate(SelectedDate->text(), Now().date()));
    }
    const QRect box = SelectedDateBackground->geometry();
    // The calendar hangs from the edit's lower edge unless it would run out of the background:
    // with a background 400 high and a calendar 200 high, its top is at most 200.
    Calendar->move(box.left(), std::min(box.bottom(), StepBackground->height() - Calendar->height()));
    Calendar->show();
    Calendar->raise();
}

void TFiscalizationDateAndTimeFrame::CalendarChange()
{
    SelectedDate->setText(Calendar->selectedDate().toString(DateFormat));
    // Without the flag the send would replace the picked date with the current one.
    FUserChangedTime = true;
}

void TFiscalizationDateAndTimeFrame::CalendarDayClick()
{
    Calendar->hide();
}

void TFiscalizationDateAndTimeFrame::SetCreatorMode(TCreatorMode Value)
{
    // The base call comes first, so that the buttons are updated for the new mode and not for the
    // former one.
    TFiscalizationStepBasicFrame::SetCreatorMode(Value);
    UpdateControls();
}

void TFiscalizationDateAndTimeFrame::CheckDateAndTime()
{
    CheckData();
}

// Derives both states from the fields and FDataSent. The parsed hour and minute serve only for the
// check and are not kept, so SendData parses the texts again.
void TFiscalizationDateAndTimeFrame::CheckData()
{
    int hour = 0, minute = 0;
    const bool prepared = InRange(SelectedHour->text(), 0, 23, hour) &&
                          InRange(SelectedMinute->text(), 0, 59, minute) &&
                          GetDate(SelectedDate->text(), QDate()).isValid();
    SetIsPrepared(prepared);
    // FDataSent is null before the first send and after Unprepare, and set after a successful
    // write; with valid fields, completed follows it.
    if (prepared)
        SetIsCompleted(FDataSent.isValid());
    UpdateControls();
}

void TFiscalizationDateAndTimeFrame::UpdateControls()
{
    UpdateSendingStepControls(*this);
}

void TFiscalizationDateAndTimeFrame::SendData()
{
    TBusyGuard guard;
    if (!guard)
        return;
    // Declared before the link, so its destructor runs after the link's, on each way out including
    // a raise.
    const TSendingStepControlsUpdate updateAfter(*this);

    const TCommunicationGuard taken(CreatorLinkConfigString());
    TFiscalPrinterDateTimeWriter writer(taken.Communication());
    if (FWriterSetup)
        FWriterSetup(writer);
    // An untouched step sends the time of sending, not the time at which it was shown.
    if (!FUserChangedTime)
        QLMButtonGetSystemTimeClick();
    // A field out of range or a bad date ends the send silently, before anything is written.
    int hour = 0, minute = 0;
    const QDate date = GetDate(SelectedDate->text(), QDate());
    if (!InRange(SelectedHour->text(), 0, 23, hour) || !InRange(SelectedMinute->text(), 0, 59, minute) ||
        !date.isValid())
        return;
    // The step has no field for seconds, so they go out as 0: a send at 14:05:40 hands 14:05:00 to
    // the writer.
    writer.SetDateTime(TConverter::DateTimeOf(date, QTime(hour, minute, 0, 0)));
    if (!writer.Execute())
        throw ECanNotWriteDateTimeFromDevice(rstrCanNotWriteDateTimeFromDevice);
    // Taken over only after a successful write; the raise above leaves the former value as it was.
    FDataSent = writer.DateTime();
    SetIsCompleted(true);
}

void TFiscalizationDateAndTimeFrame::Unprepare()
{
    TFiscalizationStepBasicFrame::Unprepare();
    // Must be cleared before CheckData, which would otherwise mark the step completed again from
    // the old value. The texts are not changed here, so valid fields make the step prepared again
    // at once.
    FDataSent = QDateTime();
    CheckData();
}

void TFiscalizationDateAndTimeFrame::Uncomplete()
{
    TFiscalizationStepBasicFrame::Uncomplete();
    // Losing the completed state has to drop the sent time too, or the next CheckData would derive
    // completed from it again.
    Unprepare();
}

void TFiscalizationDateAndTimeFrame::LoadData(TIniFile &IniFile, const QString &Section)
{
    TFiscalizationStepBasicFrame::LoadData(IniFile, Section);
    // A loaded creator file never marks the clock as programmed.
    Unprepare();
}
