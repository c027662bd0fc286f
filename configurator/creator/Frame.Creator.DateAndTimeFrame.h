#pragma once

// Step 0 of the online creator, also embedded by the advanced-options page: shows the device's clock, lets
// the technician choose a date and a time (the computer's clock, a public time server, or by hand) and
// programs it into the device. The step keeps nothing in the creator data file; the clock must have been
// programmed before the creator moves on.

#include "Common.Exception.h"
#include "FiscalPrinter.DataReader.h"
#include "Frame.Creator.BasicFrame.h"

#include <QCalendarWidget>
#include <QDateTime>
#include <functional>

extern QString rstrCanNotReadDateTimeFromDevice;
extern QString rstrCanNotWriteDateTimeFromDevice;

HALVOR_DECLARE_EXCEPTION(ECanNotReadDateTimeFromDevice, Exception);
HALVOR_DECLARE_EXCEPTION(ECanNotWriteDateTimeFromDevice, Exception);

class TFiscalizationDateAndTimeFrame : public TFiscalizationStepBasicFrame {
    Q_OBJECT
public:
    explicit TFiscalizationDateAndTimeFrame(QWidget *parent = nullptr);

    // The computer's clock the step takes its time from (tests give a fixed one); an empty one restores
    // the real clock.
    static void SetSystemClock(std::function<QDateTime()> Clock);
    // Whether the main window is the active window (the device clock is read only then); an empty one
    // restores the real query.
    static void SetMainWindowActiveQuery(std::function<bool()> Query);

    void QLMButtonGetSystemTimeClick();
    void QLMButtonReadDateTimeFromDeviceClick();
    void QLMButtonReadDateTimeFromNTPServerClick();
    void UpdateSelectedHourClick(QObject *Sender);
    void UpdateSelectedMinuteClick(QObject *Sender);
    void SelectDateClick();
    void CalendarChange();
    void CalendarDayClick();
    void CheckDateAndTime();
    void UpdateControls();

    // The mode decides which buttons the step shows (Edit: neither back nor next).
    void SetCreatorMode(TCreatorMode Value) override;
    void CheckData() override;
    void SendData() override;
    void Unprepare() override;
    void Uncomplete() override;
    void LoadData(TIniFile &IniFile, const QString &Section) override;

    bool UserChangedTime() const { return FUserChangedTime; }
    const QDateTime &DataSent() const { return FDataSent; }

    // Fired after the base back action (the advanced-options page returns to its own page).
    TNotifyEvent FOnBackClick;
    // The time server's port and the wait for its answer: fixed, tests point them at a loopback responder.
    quint16 FNTPPort = 123;
    int FNTPTimeout = 5000;
    // Called with the clock writer before it runs (tests shorten its waits).
    std::function<void(TFiscalPrinterDataReader &)> FWriterSetup;

    TQLMButton *QLMButtonReadDateTimeFromDevice;
    TQLMLabel *QLMLabelDeviceTimeCaption;
    TQLMLabel *QLMLabelDeviceTime;
    TQLMLabel *QLMLabelDeviceDate;
    TQLMLabel *QLMLabelSetTime;
    TQLMEditBackground *SelectedHourBackground;
    QLineEdit *SelectedHour;
    TQLMLabel *SelectedHourLabel;
    TQLMButton *IncSelectedHour;
    TQLMButton *DecSelectedHour;
    TQLMEditBackground *SelectedMinuteBackground;
    QLineEdit *SelectedMinute;
    TQLMLabel *SelectedMinuteLabel;
    TQLMButton *IncSelectedMinute;
    TQLMButton *DecSelectedMinute;
    TQLMLabel *QLMLabelSetDate;
    TQLMEditBackground *SelectedDateBackground;
    QLineEdit *SelectedDate;
    TQLMButton *SelectDate;
    QCalendarWidget *Calendar;
    TQLMButton *QLMButtonReadDateTimeFromNTPServer;
    TQLMButton *QLMButtonGetSystemTime;

private:
    void SetChosen(const QDateTime &Value);

    bool FUserChangedTime = false;
    // The date-time last programmed into the device; null when nothing was sent since the last Unprepare.
    QDateTime FDataSent;
};
