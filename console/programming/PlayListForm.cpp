/*
 * Lets the user put together a playlist of clips in a grid and send it to the device.
 * TPlayListItemForm collects one entry, AddEntry turns it into a row, and the model's rows are the
 * only store of the entries until SendButtonClick reads them back through EntryAt. Sending goes
 * over FLink, first the entries row by row and then the settings of the list as a whole. Both
 * device actions need a busy guard and throw when FLink is not set.
 */
#include "PlayListForm.h"

#include "Common.Conversions.h"
#include "ConsoleBusy.h"
#include "DQX210.h"
#include "FiscalPrinter.DataReader.h"
#include "Translation.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// The grid's columns, in the order they are shown.
enum : int {
    // The header labels are assigned by position, so a column moved here needs its label moved in
    // the constructor of TPlayListForm as well.
    PlayListActiveCol,
    PlayListClipCol,
    PlayListStartDateCol,
    PlayListEndDateCol,
    PlayListStartTimeCol,
    PlayListEndTimeCol,
    PlayListRepeatsCol,
    PlayListDay1Col,
    // PlayListDay1Col is 7, so the days take columns 7 to 13 and the count is 14.
    PlayListColumnCount = PlayListDay1Col + 7,
};

// Monday comes first. The position of a name is also the index in Days, the offset from
// PlayListDay1Col and the bit number in PlayListDayMask, so the order must not change on its own.
const QStringList PlayListDayNames{QStringLiteral("Pn"), QStringLiteral("Wt"), QStringLiteral("Śr"),
                                   QStringLiteral("Cz"), QStringLiteral("Pt"), QStringLiteral("So"),
                                   QStringLiteral("Nd")};

// The start values of the availability and of a new entry.
const QDate PlayListFirstDate(2000, 1, 1);
const QDate PlayListLastDate(2099, 12, 31);
const QTime PlayListFirstTime(0, 0, 0);
const QTime PlayListLastTime(23, 59, 59);

QDateEdit *PlayListDateEdit(const QString &Name, const QDate &Date, QWidget *Parent)
{
    auto *e = new QDateEdit(Date, Parent);
    e->setObjectName(Name);
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return e;
}

QTimeEdit *PlayListTimeEdit(const QString &Name, const QTime &Time, QWidget *Parent)
{
    auto *e = new QTimeEdit(Time, Parent);
    e->setObjectName(Name);
    e->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return e;
}

QLineEdit *PlayListLineEdit(const QString &Name, const QString &Text, QWidget *Parent)
{
    auto *e = new QLineEdit(Text, Parent);
    e->setObjectName(Name);
    return e;
}

QCheckBox *PlayListCheckBox(const QString &Name, const QString &Caption, QWidget *Parent)
{
    auto *b = new QCheckBox(Caption, Parent);
    b->setObjectName(Name);
    return b;
}

QStandardItem *PlayListValueItem(const QVariant &Value)
{
    auto *item = new QStandardItem;
    // The value keeps its type, so EntryAt gets dates and times back without parsing text.
    // QStandardItem treats the edit and display roles as one, so the grid shows the same value.
    item->setData(Value, Qt::EditRole);
    return item;
}

QStandardItem *PlayListCheckItem(bool Checked)
{
    auto *item = new QStandardItem;
    item->setCheckable(true);
    // Switches off text editing only; the box can still be ticked in the grid, and EntryAt sees
    // the new state.
    item->setEditable(false);
    item->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

} // namespace

namespace console {

// Bit 0 is Monday: Monday, Wednesday and Sunday give 1 + 4 + 64 = 69, the full week 127. Days
// missing from a short list count as off, and elements after the seventh are ignored.
int PlayListDayMask(const QList<bool> &Days)
{
    int mask = 0;
    for (int i = 0; i < Days.size() && i < 7; ++i)
        if (Days[i])
            mask |= 1 << i;
    return mask;
}

int PlayListInteger(const QString &Text)
{
    bool ok = false;
    // Empty text and numbers that do not fit an int fail here too and raise the error. Negative
    // numbers pass, as no range is checked.
    const int value = Text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("\"%1\" nie jest prawidłową liczbą całkowitą.").arg(Text));
    return value;
}

} // namespace console

using console::TPlayListEntry;

TPlayListItemForm::TPlayListItemForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("PlayListItemForm"));
    setWindowTitle(QStringLiteral("Pozycja listy"));
    setModal(true);
    ActiveChb = PlayListCheckBox(QStringLiteral("ActiveChb"), QStringLiteral("Aktywny"), this);
    ClipNoEd = PlayListLineEdit(QStringLiteral("ClipNoEd"), QString(), this);
    DateFromEd = PlayListDateEdit(QStringLiteral("DateFromEd"), PlayListFirstDate, this);
    DateToEd = PlayListDateEdit(QStringLiteral("DateToEd"), PlayListLastDate, this);
    TimeFromEd = PlayListTimeEdit(QStringLiteral("TimeFromEd"), PlayListFirstTime, this);
    TimeToEd = PlayListTimeEdit(QStringLiteral("TimeToEd"), PlayListLastTime, this);
    CountEd = PlayListLineEdit(QStringLiteral("CountEd"), QString(), this);
    auto *form = new QFormLayout;
    form->addRow(ActiveChb);
    form->addRow(QStringLiteral("Nr klipu:"), ClipNoEd);
    form->addRow(QStringLiteral("Data od:"), DateFromEd);
    form->addRow(QStringLiteral("Data do:"), DateToEd);
    form->addRow(QStringLiteral("Czas od:"), TimeFromEd);
    form->addRow(QStringLiteral("Czas do:"), TimeToEd);
    form->addRow(QStringLiteral("Ilość powtórzeń"), CountEd);
    auto *days = new QHBoxLayout;
    for (int i = 0; i < 7; ++i) {
        // The object names count from 1, Day1Chb to Day7Chb, while DayChbs is indexed from 0.
        DayChbs.append(PlayListCheckBox(QStringLiteral("Day%1Chb").arg(i + 1), PlayListDayNames[i], this));
        days->addWidget(DayChbs.back());
    }
    form->addRow(days);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Anuluj"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    // Accepting checks nothing: the dialog closes with whatever was typed, and the text is parsed
    // only when Entry is called.
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    console::TranslateControls(this);
}

TPlayListEntry TPlayListItemForm::Entry() const
{
    TPlayListEntry e;
    e.Active = ActiveChb->isChecked();
    // Throws EConvertError when the field holds no integer, and the field starts empty, so a clip
    // number has to be typed.
    e.ClipNo = console::PlayListInteger(ClipNoEd->text());
    e.StartDate = DateFromEd->date();
    e.EndDate = DateToEd->date();
    e.StartTime = TimeFromEd->time();
    e.EndTime = TimeToEd->time();
    bool ok = false;
    const int repeats = CountEd->text().trimmed().toInt(&ok);
    // Unlike the clip number, an unreadable count is no error: the field starts empty, and that
    // means 1. Zero and negative numbers are kept as typed.
    e.Repeats = ok ? repeats : 1;
    // Assigning by index relies on a new entry's Days already holding seven elements, since
    // indexing does not make a list grow.
    for (int i = 0; i < 7; ++i)
        e.Days[i] = DayChbs[i]->isChecked();
    return e;
}

TPlayListForm::TPlayListForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("PlayListForm"));
    setWindowTitle(QStringLiteral("Lista odtwarzania"));
    setModal(true);
    resize(760, 420);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    // Makes one toolbar button. The hint serves as both tooltip and accessible name, and an empty
    // hint is replaced by the caption.
    auto tool = [this, bar](const char *Name, const QString &Text, const QString &Hint,
                            QStyle::StandardPixmap Icon) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(Name));
        b->setText(Text);
        b->setToolTip(Hint.isEmpty() ? Text : Hint);
        b->setAccessibleName(Hint.isEmpty() ? Text : Hint);
        b->setIcon(style()->standardIcon(Icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // With this policy a mouse click also takes the focus. A cell still being edited then
        // loses it and its value is stored in the model before the button's handler runs.
        b->setFocusPolicy(Qt::StrongFocus);
        bar->addWidget(b);
        return b;
    };
    NewButton = tool("NewButton", QStringLiteral("Nowa"), {}, QStyle::SP_FileIcon);
    LoadBT = tool("LoadBT", QStringLiteral("Otwórz"), {}, QStyle::SP_DialogOpenButton);
    SaveBT = tool("SaveBT", QStringLiteral("Zapisz"), {}, QStyle::SP_DialogSaveButton);
    AddButton =
        tool("AddButton", QStringLiteral("Dodaj"), QStringLiteral("Dodaj"), QStyle::SP_FileDialogNewFolder);
    DelButton = tool("DelButton", QStringLiteral("Usuń"), QStringLiteral("Usuń"), QStyle::SP_TrashIcon);
    EditButton = tool("EditButton", QStringLiteral("Usuń z kasy"), QStringLiteral("Usuń pozycje z kasy"),
                      QStyle::SP_DialogDiscardButton);
    SendButton = tool("SendButton", QStringLiteral("Wyślij"), {}, QStyle::SP_ArrowRight);
    // Loading and saving a list have no action.
    LoadBT->setEnabled(false);
    SaveBT->setEnabled(false);

    Data = new QStandardItemModel(0, PlayListColumnCount, this);
    Data->setObjectName(QStringLiteral("Data"));
    QStringList headers{QStringLiteral("Aktywny"),        QStringLiteral("Nr klipu"),
                        QStringLiteral("Data od"),        QStringLiteral("Data do"),
                        QStringLiteral("Czas od"),        QStringLiteral("Czas do"),
                        QStringLiteral("Ilość powótrzeń")};
    // The seven labels above and the seven day names make up the 14 columns in the order of the
    // enum.
    headers += PlayListDayNames;
    Data->setHorizontalHeaderLabels(headers);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(Data);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // DelButtonClick removes one row, the current one, which matches a selection of a single row.
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setColumnWidth(PlayListActiveCol, 50);
    DBGrid1->setColumnWidth(PlayListClipCol, 50);
    DBGrid1->setColumnWidth(PlayListRepeatsCol, 80);
    for (int i = 0; i < 7; ++i)
        DBGrid1->setColumnWidth(PlayListDay1Col + i, 30);

    ActiveChb = PlayListCheckBox(QStringLiteral("ActiveChb"), QStringLiteral("Aktywna"), this);
    DisplayEfterTimeEd = PlayListLineEdit(QStringLiteral("DisplayEfterTimeEd"), QStringLiteral("0"), this);
    DateFromEd = PlayListDateEdit(QStringLiteral("DateFromEd"), PlayListFirstDate, this);
    TimeFromEd = PlayListTimeEdit(QStringLiteral("TimeFromEd"), PlayListFirstTime, this);
    DateToEd = PlayListDateEdit(QStringLiteral("DateToEd"), PlayListLastDate, this);
    TimeToEd = PlayListTimeEdit(QStringLiteral("TimeToEd"), PlayListLastTime, this);
    PlayCountEd = PlayListLineEdit(QStringLiteral("PlayCountEd"), QStringLiteral("1"), this);
    DisplayRefreshEd = new QSpinBox(this);
    DisplayRefreshEd->setObjectName(QStringLiteral("DisplayRefreshEd"));
    // The spin box holds its value within this range by itself, so SendButtonClick takes it
    // without the parsing that the two line edits need.
    DisplayRefreshEd->setRange(50, 1000);
    DisplayRefreshEd->setValue(50);

    auto *settings = new QGridLayout;
    auto label = [this](const QString &Text, QWidget *Buddy) {
        auto *l = new QLabel(Text, this);
        l->setBuddy(Buddy);
        return l;
    };
    settings->addWidget(ActiveChb, 0, 0, 1, 2);
    settings->addWidget(label(QStringLiteral("Czas oczekiwania po zakmnięciu paragonu"), DisplayEfterTimeEd),
                        1, 0);
    settings->addWidget(DisplayEfterTimeEd, 1, 1);
    settings->addWidget(label(QStringLiteral("Dostępny od:"), DateFromEd), 2, 0);
    settings->addWidget(DateFromEd, 2, 1);
    settings->addWidget(TimeFromEd, 2, 2);
    settings->addWidget(label(QStringLiteral("Dostępny do:"), DateToEd), 3, 0);
    settings->addWidget(DateToEd, 3, 1);
    settings->addWidget(TimeToEd, 3, 2);
    settings->addWidget(label(QStringLiteral("Ilość odtworzeń:"), PlayCountEd), 4, 0);
    settings->addWidget(PlayCountEd, 4, 1);
    settings->addWidget(label(QStringLiteral("Okres odświerzania ekranu:"), DisplayRefreshEd), 5, 0);
    settings->addWidget(DisplayRefreshEd, 5, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    // The stretch factor gives the grid the extra height when the window grows.
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(settings);

    connect(NewButton, &QToolButton::clicked, this, &TPlayListForm::NewButtonClick);
    connect(AddButton, &QToolButton::clicked, this, &TPlayListForm::AddButtonClick);
    connect(DelButton, &QToolButton::clicked, this, &TPlayListForm::DelButtonClick);
    connect(EditButton, &QToolButton::clicked, this, &TPlayListForm::EditButtonClick);
    connect(SendButton, &QToolButton::clicked, this, &TPlayListForm::SendButtonClick);
    console::TranslateControls(this);
}

int TPlayListForm::RowCount() const
{
    return Data->rowCount();
}

void TPlayListForm::NewButtonClick()
{
    // Removes the rows but keeps the columns and their labels, which clear() would drop as well.
    // Nothing is sent to the device.
    Data->removeRows(0, Data->rowCount());
}

void TPlayListForm::AddButtonClick()
{
    // The form is the dialog's parent, yet the pointer destroys the dialog at the end of the call;
    // otherwise each use would leave one more hidden dialog until the form itself goes.
    auto dialog = std::make_unique<TPlayListItemForm>(this);
    // By now the dialog has closed, so a bad clip number raises its error after that and the input
    // has to be typed again.
    if (dialog->exec() == QDialog::Accepted)
        AddEntryFrom(*dialog);
}

void TPlayListForm::AddEntryFrom(const TPlayListItemForm &Dialog)
{
    // The whole entry is read first: a bad clip number adds no half-filled row.
    AddEntry(Dialog.Entry());
}

void TPlayListForm::AddEntry(const TPlayListEntry &Entry)
{
    // The list starts with a null pointer for each column, and the lines below fill all 14. The
    // model owns the items once appendRow has taken them.
    QList<QStandardItem *> row(PlayListColumnCount);
    row[PlayListActiveCol] = PlayListCheckItem(Entry.Active);
    row[PlayListClipCol] = PlayListValueItem(Entry.ClipNo);
    row[PlayListStartDateCol] = PlayListValueItem(Entry.StartDate);
    row[PlayListEndDateCol] = PlayListValueItem(Entry.EndDate);
    row[PlayListStartTimeCol] = PlayListValueItem(Entry.StartTime);
    row[PlayListEndTimeCol] = PlayListValueItem(Entry.EndTime);
    row[PlayListRepeatsCol] = PlayListValueItem(Entry.Repeats);
    // value(i) gives false for a day the entry does not have, where indexing would read past the
    // end.
    for (int i = 0; i < 7; ++i)
        row[PlayListDay1Col + i] = PlayListCheckItem(Entry.Days.value(i));
    Data->appendRow(row);
    // The new row becomes the current one, so pressing the delete button next removes it unless
    // another row is chosen.
    DBGrid1->setCurrentIndex(Data->index(Data->rowCount() - 1, 0));
}

// Reads the model as it is now, so changes made directly in the grid are included. A row outside
// the model gives invalid indexes and with them zeros, unticked days and invalid dates instead of
// an error.
TPlayListEntry TPlayListForm::EntryAt(int Row) const
{
    auto value = [this, Row](int Col) { return Data->data(Data->index(Row, Col), Qt::EditRole); };
    auto checked = [this, Row](int Col) {
        return Data->data(Data->index(Row, Col), Qt::CheckStateRole).toInt() == Qt::Checked;
    };
    TPlayListEntry e;
    e.Active = checked(PlayListActiveCol);
    e.ClipNo = value(PlayListClipCol).toInt();
    e.StartDate = value(PlayListStartDateCol).toDate();
    e.EndDate = value(PlayListEndDateCol).toDate();
    e.StartTime = value(PlayListStartTimeCol).toTime();
    e.EndTime = value(PlayListEndTimeCol).toTime();
    e.Repeats = value(PlayListRepeatsCol).toInt();
    for (int i = 0; i < 7; ++i)
        e.Days[i] = checked(PlayListDay1Col + i);
    return e;
}

void TPlayListForm::DelButtonClick()
{
    if (Data->rowCount() == 0)
        return;
    // With no current cell the first row is removed; the test above makes sure that there is one.
    const int row = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : 0;
    Data->removeRow(row);
}

// Deletes the playlist on the device, despite the name, and leaves the rows of the grid alone.
void TPlayListForm::EditButtonClick()
{
    // Tested before the link: a click that gets no guard ends silently, while a missing link is an
    // error. The guard is local, so it is destroyed on every way out, also when a call on the link
    // throws.
    console::TBusyGuard guard;
    if (!guard)
        return;
    if (!FLink)
        throw ECommunicationObjectNotAssigned(rstrCommunicationObjectNotAssigned);
    FLink->ClearInput();
    FLink->DeletePlayList();
}

void TPlayListForm::SendButtonClick()
{
    console::TBusyGuard guard;
    if (!guard)
        return;
    if (!FLink)
        throw ECommunicationObjectNotAssigned(rstrCommunicationObjectNotAssigned);
    // The list's own numbers are read before anything goes out, so a bad one leaves the device untouched.
    const int waiting = console::PlayListInteger(DisplayEfterTimeEd->text());
    const int plays = console::PlayListInteger(PlayCountEd->text());
    FLink->ClearInput();
    // The row number, counted from 0, goes out as the item's number, so the order in the grid is
    // the order sent. An empty grid sends just the list's settings below.
    for (int row = 0; row < Data->rowCount(); ++row) {
        const TPlayListEntry e = EntryAt(row);
        // The arguments pair each date with its time, start before end, while the grid has both
        // dates before both times. Two swapped dates would still compile, so keep to the order of
        // the call.
        FLink->SendPlayListItem(e.Active, row, e.ClipNo, e.StartDate, e.StartTime, e.EndDate, e.EndTime,
                                console::PlayListDayMask(e.Days), e.Repeats);
    }
    // Comes after all the entries. If one of them throws, this call is not made, although the
    // entries before it have already gone out.
    FLink->SendPlayList(ActiveChb->isChecked(), waiting, DateFromEd->date(), TimeFromEd->time(),
                        DateToEd->date(), TimeToEd->time(), plays, DisplayRefreshEd->value(), 0);
}

void TPlayListForm::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    FRunWindow.Shown();
}

void TPlayListForm::reject()
{
    // QDialog leads both the Esc key and the window's close button to reject(), so a refusal here
    // keeps the form open for those as well as for direct calls.
    if (!FRunWindow.RefusesReject())
        QDialog::reject();
}
