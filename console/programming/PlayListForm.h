#pragma once

// The advertisement clips' play list: entries edited in memory (a table of rows), sent to the device one
// "@ALI" packet each before the list's own "@AL" header, and the device's list deleted ("2@AC"). The list is
// not stored: it lives while the program runs.

#include "ConsoleBusy.h"
#include <QDate>

#include <QDialog>
#include <QList>
#include <QTime>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStandardItemModel;
class QTableView;
class QTimeEdit;
class QToolButton;
class TQX210;

namespace console {

// The seven day ticks (Monday first) as one number: bit n - 1 for day n.
int PlayListDayMask(const QList<bool> &Days);
// The text as an integer; anything else raises the standard conversion error.
int PlayListInteger(const QString &Text);

// One entry of the list as it is sent.
struct TPlayListEntry {
    bool Active = false;
    int ClipNo = 0;
    QDate StartDate, EndDate;
    QTime StartTime, EndTime;
    QList<bool> Days = QList<bool>(7, false);
    int Repeats = 1;
};

} // namespace console

// The dialog for a new entry.
class TPlayListItemForm : public QDialog {
    Q_OBJECT
public:
    explicit TPlayListItemForm(QWidget *Parent = nullptr);

    QCheckBox *ActiveChb;
    QLineEdit *ClipNoEd, *CountEd;
    QDateEdit *DateFromEd, *DateToEd;
    QTimeEdit *TimeFromEd, *TimeToEd;
    QList<QCheckBox *> DayChbs; // Day1Chb ... Day7Chb
    QPushButton *OKButton, *CancelButton;

    // The entry the dialog holds; a clip number that is no integer raises the conversion error, an empty or
    // bad repeat count gives 1.
    console::TPlayListEntry Entry() const;
};

class TPlayListForm : public QDialog {
    Q_OBJECT
public:
    explicit TPlayListForm(QWidget *Parent = nullptr);

    void SetLink(TQX210 *Link) { FLink = Link; }

    QStandardItemModel *Data;
    QTableView *DBGrid1;
    QToolButton *NewButton, *LoadBT, *SaveBT, *AddButton, *DelButton, *EditButton, *SendButton;
    QCheckBox *ActiveChb;
    QLineEdit *DisplayEfterTimeEd, *PlayCountEd;
    QDateEdit *DateFromEd, *DateToEd;
    QTimeEdit *TimeFromEd, *TimeToEd;
    QSpinBox *DisplayRefreshEd;

    void NewButtonClick();
    // Shows the entry dialog; on OK the entry becomes a new last row.
    void AddButtonClick();
    // The row the entry dialog's OK adds; nothing is added when the dialog's clip number is no integer (the
    // conversion error goes on to the caller).
    void AddEntryFrom(const TPlayListItemForm &Dialog);
    void AddEntry(const console::TPlayListEntry &Entry);
    void DelButtonClick();
    void EditButtonClick();
    void SendButtonClick();

    // The entry of row Row as the grid holds it.
    console::TPlayListEntry EntryAt(int Row) const;
    int RowCount() const;

public:
    // Esc during a run ends the run (the link's abort), not the window.
    void reject() override;

protected:
    void showEvent(QShowEvent *Event) override;

private:
    console::TRunWindow FRunWindow;
    TQX210 *FLink = nullptr;
};
