#pragma once

// The console's date and time entry: a row of small boxes (year, month, day; hour, minute, second) whose
// click opens a borderless picker of big buttons. Values are day numbers counted from 30 December 1899 with
// the time as the fraction of a day, as the console's files and frames keep them; -1 is the empty value.

#include <QDate>
#include <QDialog>
#include <QFrame>
#include <QTime>
#include <array>
#include <functional>

class QLabel;
class QTabWidget;
class QToolButton;
class QGridLayout;

enum TDataType { dtDate, dtTime, dtDateTime };

inline constexpr double EmptyDateTime = -1;

// Day number and fraction of the date and time.
double EncodeDateTime(const QDate &Date, const QTime &Time);
// The date (the whole days, towards zero) and the time (the fraction's size); false for a value out of range.
bool DecodeDateTime(double Value, QDate &Date, QTime &Time);

// Index of the six parts in the boxes and the picker.
enum TDatePart { dpYear, dpMonth, dpDay, dpHour, dpMinute, dpSecond };

class TDateTimeSelector : public QFrame {
    Q_OBJECT
public:
    explicit TDateTimeSelector(QWidget *Parent = nullptr);

    bool CanBeEmpty = false;
    std::function<void()> OnChange;

    TDataType DataType() const { return FType; }
    void SetDataType(TDataType Type);
    double DateTime() const;
    void SetDateTime(double Value);
    void Clear() { SetDateTime(EmptyDateTime); }
    QColor Color() const;
    void SetColor(const QColor &Color);
    void SetFont(const QFont &Font);
    // One box's part; a value out of the part's range empties the box. Notifies.
    void SetPart(TDatePart Part, int Value);
    // The box of a part, none when the type has no such box.
    QLabel *Box(TDatePart Part) const { return FBoxes[Part]; }
    // The picker run.
    void ShowPicker();
    static int DefaultWidth(TDataType Type);

protected:
    void resizeEvent(QResizeEvent *Event) override;
    void changeEvent(QEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void CreateBoxes();
    void LayoutBoxes();
    void ColorBoxes();
    int PartValue(TDatePart Part, bool &Ok) const;

    TDataType FType = dtDate;
    std::array<QLabel *, 6> FBoxes{};
};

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
