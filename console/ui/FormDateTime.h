#pragma once

// The picker of the date and time selector: a borderless window of big buttons in which the value is chosen
// step by step (year, month, day, hour, minute, second) on the pages of the tab widget "Calendar".

#include "DateTimeSelector.h"

#include <QDateTime>
#include <QDialog>
#include <array>
#include <functional>

class QLabel;
class QTabWidget;
class QToolButton;

class TDateTimeForm : public QDialog {
    Q_OBJECT
public:
    explicit TDateTimeForm(QWidget *Parent = nullptr);

    QLabel *DataPanel;
    QWidget *ToolBar;
    QToolButton *OK, *SetNow, *SetMin, *SetMax, *Clear;
    QTabWidget *Calendar;
    QWidget *Years, *Months, *Days, *Hours, *Minutes, *Seconds;

    // Called with a part's new value whenever it is chosen.
    std::array<std::function<void(int)>, 6> OnPartChanged;

    void SetType(TDataType Type);
    TDataType Type() const { return FType; }
    void SetValue(double Value);
    double Value() const;
    int Part(TDatePart P) const { return FParts[P]; }
    bool ValueIsValid() const;
    QString HeaderText() const;
    // A part's button on its page (days: the day number); none when the page has no such button.
    QToolButton *PartButton(TDatePart P, int Value) const;
    // The position (row, column) of a day button on the Days page; the header is row 0.
    bool DayCell(int Day, int &Row, int &Column) const;
    int DayRows() const { return FDayRows; }

    static const QDateTime RangeMin, RangeMax;

protected:
    void keyPressEvent(QKeyEvent *Event) override;

public slots:
    void reject() override { Finish(); }

private:
    void Choose(TDatePart P, int Value);
    void SetParts(const QDate &Date, const QTime &Time);
    void Notify(TDatePart P);
    void NotifyAll();
    void Refresh();
    void MarkButtons();
    void OpenPage(QWidget *Page);
    void BuildDays();
    void Finish();
    bool DateValid() const;
    bool TimeValid() const;
    QWidget *MakePage(const QString &Name, const QString &Caption);
    void AddButtons(QWidget *Page, TDatePart P, int First, int Count, int Columns,
                    const std::function<QString(int)> &Caption);

    TDataType FType = dtDate;
    std::array<int, 6> FParts{-1, -1, -1, -1, -1, -1};
    int FMs = 0;
    int FDayRows = 0;
    QWidget *FPage = nullptr;
    bool FOpening = false;
};
