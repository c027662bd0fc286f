#pragma once

// The console's date and time entry: a row of small boxes (year, month, day; hour, minute, second) whose
// click opens a borderless picker of big buttons. Values are day numbers counted from 30 December 1899 with
// the time as the fraction of a day, as the console's files and frames keep them; -1 is the empty value.

#include <QDate>
#include <QFrame>
#include <QTime>
#include <array>
#include <functional>

class QLabel;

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
    // The part that typing and the arrow keys change while the selector has the focus.
    TDatePart CurrentPart() const { return FCurrent; }
    static int DefaultWidth(TDataType Type);

protected:
    void resizeEvent(QResizeEvent *Event) override;
    void changeEvent(QEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    // The keyboard: Left and Right choose a part, Up and Down step it, digits type it (a full part moves
    // on), Backspace or Delete empties it, Alt+Down or F4 opens the picker.
    void keyPressEvent(QKeyEvent *Event) override;
    void focusInEvent(QFocusEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;

private:
    void CreateBoxes();
    void LayoutBoxes();
    void ColorBoxes();
    int PartValue(TDatePart Part, bool &Ok) const;

    TDatePart FirstPart() const { return FType == dtTime ? dpHour : dpYear; }
    TDatePart LastPart() const { return FType == dtDate ? dpDay : dpSecond; }
    void SetCurrentPart(TDatePart Part);
    void TypeDigit(int Digit);
    void StepPart(int By);

    TDataType FType = dtDate;
    std::array<QLabel *, 6> FBoxes{};
    TDatePart FCurrent = dpYear;
    QString FTyped; // the digits typed into the current part so far
};
