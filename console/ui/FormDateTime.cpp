/*
 * Builds a tabbed picker with one page of buttons per date or time part and turns the chosen parts
 * into a day number. FParts holds the six parts, -1 meaning not chosen; the header, the checked
 * buttons and the OK state are derived from it and must be refreshed after a change. A click goes
 * through Choose, which stores the part, notifies its listener and opens the next page or closes
 * the dialog. A caller sets the type and the value before running the dialog, then reads Value.
 * The page to show is changed through OpenPage, which keeps FPage and the tab widget in step.
 */
#include "FormDateTime.h"
#include "ConsoleControls.h"

#include "Translation.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char *const MonthNames[12] = {"Styczeń", "Luty",     "Marzec",   "Kwiecień",    "Maj",      "Czerwiec",
                                    "Lipiec",  "Sierpień", "Wrzesień", "Październik", "Listopad", "Grudzień"};
const char *const DayNames[7] = {"Pon.", "Wto.", "Śro.", "Czw.", "Pią.", "Sob.", "Nie."};

} // namespace

// The moments that the Min and Max buttons set. Their years match the first and last button of the
// Years page; SetValue does not limit a value to this range.
const QDateTime TDateTimeForm::RangeMin(QDate(1995, 1, 1), QTime(0, 0, 0));
const QDateTime TDateTimeForm::RangeMax(QDate(2050, 12, 31), QTime(23, 59, 59));

TDateTimeForm::TDateTimeForm(QWidget *Parent) : QDialog(Parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    setObjectName(QStringLiteral("DateTimeForm"));
    resize(413, 360);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    DataPanel = new QLabel(QStringLiteral("DD-MM-RRRR"), this);
    DataPanel->setObjectName(QStringLiteral("DataPanel"));
    DataPanel->setAlignment(Qt::AlignCenter);
    DataPanel->setFixedHeight(33);
    layout->addWidget(DataPanel);
    ToolBar = new QWidget(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    auto *bar = new QHBoxLayout(ToolBar);
    bar->setContentsMargins(0, 0, 0, 0);
    auto button = [&](const char *Name, const QString &Caption) {
        auto *b = new QToolButton(ToolBar);
        b->setObjectName(QString::fromLatin1(Name));
        b->setText(Caption);
        b->setAutoRaise(true);
        b->setFixedSize(80, 33);
        bar->addWidget(b);
        return b;
    };
    OK = button("OK", QStringLiteral("OK"));
    SetNow = button("SetNow", QStringLiteral("Teraz"));
    SetMin = button("SetMin", QStringLiteral("Min"));
    SetMax = button("SetMax", QStringLiteral("Max"));
    Clear = button("Clear", QStringLiteral("Wyzeruj"));
    bar->addStretch(1);
    layout->addWidget(ToolBar);
    Calendar = new QTabWidget(this);
    SkipHiddenTabs(Calendar);
    Calendar->setObjectName(QStringLiteral("Calendar"));
    layout->addWidget(Calendar, 1);
    Years = MakePage(QStringLiteral("Years"), QStringLiteral("  Rok"));
    Months = MakePage(QStringLiteral("Months"), QStringLiteral(" Miesiąc"));
    Days = MakePage(QStringLiteral("Days"), QStringLiteral(" Dzień"));
    Hours = MakePage(QStringLiteral("Hours"), QStringLiteral(" Godzina"));
    Minutes = MakePage(QStringLiteral("Minutes"), QStringLiteral(" Minuta"));
    Seconds = MakePage(QStringLiteral("Seconds"), QStringLiteral(" Sekunda"));
    // 56 buttons from 1995 end at 1995 + 55 = 2050, in 8 rows of 7.
    AddButtons(Years, dpYear, 1995, 56, 7, [](int v) { return QString::number(v); });
    // Months are stored as 1 to 12 while the name table starts at 0, hence the v - 1.
    AddButtons(Months, dpMonth, 1, 12, 3, [](int v) { return QString::fromUtf8(MonthNames[v - 1]); });
    auto twoDigits = [](int v) { return QString::number(v).rightJustified(2, '0'); };
    AddButtons(Hours, dpHour, 0, 24, 6, twoDigits);
    AddButtons(Minutes, dpMinute, 0, 60, 10, twoDigits);
    AddButtons(Seconds, dpSecond, 0, 60, 10, twoDigits);
    // The Days page gets just an empty grid here, because its buttons depend on the year and
    // month. BuildDays and DayCell cast the page's layout to QGridLayout, so it must exist before
    // either runs.
    new QGridLayout(Days);

    connect(OK, &QToolButton::clicked, this, [this] { Finish(); });
    // Stores all parts before the first notification, so a listener that reads the form sees the
    // whole new moment, not a mixture of old and new parts.
    auto setTo = [this](const QDateTime &Moment) {
        SetParts(Moment.date(), Moment.time());
        NotifyAll();
        Refresh();
        OK->setEnabled(ValueIsValid());
    };
    connect(SetNow, &QToolButton::clicked, this, [setTo] { setTo(QDateTime::currentDateTime()); });
    connect(SetMin, &QToolButton::clicked, this, [setTo] { setTo(RangeMin); });
    connect(SetMax, &QToolButton::clicked, this, [setTo] { setTo(RangeMax); });
    // Listeners receive -1 for each part. The picker then returns to the first page of the type,
    // as no later step has a value to build on.
    connect(Clear, &QToolButton::clicked, this, [this] {
        FParts.fill(-1);
        FMs = 0;
        NotifyAll();
        Refresh();
        OK->setEnabled(false);
        OpenPage(FType == dtTime ? Hours : Years);
    });
    // Reacts to the user's tab clicks. OpenPage switches tabs as well, and FOpening keeps that
    // switch from coming back in here.
    connect(Calendar, &QTabWidget::currentChanged, this, [this](int) {
        QWidget *page = Calendar->currentWidget();
        if (FOpening || page == FPage)
            return;
        if (!ValueIsValid()) {
            // A tab is left only while the value is valid.
            FOpening = true;
            // Going back emits currentChanged again; the flag makes that nested call return at
            // once.
            Calendar->setCurrentWidget(FPage);
            FOpening = false;
            return;
        }
        // The tab is already current, but OpenPage is still needed: it records the page in FPage
        // and rebuilds the days for the present year and month.
        OpenPage(page);
    });
    console::TranslateControls(this);
}

QWidget *TDateTimeForm::MakePage(const QString &Name, const QString &Caption)
{
    auto *page = new QWidget(Calendar);
    page->setObjectName(Name);
    Calendar->addTab(page, Caption);
    return page;
}

// Fills a page with Count buttons for consecutive values from First, row by row. A button's object
// name carries its value, and PartButton and MarkButtons find it by that name, so the format must
// be the same in all of them.
void TDateTimeForm::AddButtons(QWidget *Page, TDatePart P, int First, int Count, int Columns,
                               const std::function<QString(int)> &Caption)
{
    auto *grid = new QGridLayout(Page);
    for (int i = 0; i < Count; ++i) {
        auto *b = new QToolButton(Page);
        b->setText(Caption(First + i));
        b->setObjectName(QStringLiteral("Button%1").arg(First + i));
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        const int value = First + i;
        connect(b, &QToolButton::clicked, this, [this, P, value] { Choose(P, value); });
        // Minute 25 on a page of 10 columns stands in row 2, column 5.
        grid->addWidget(b, i / Columns, i % Columns);
    }
}

QToolButton *TDateTimeForm::PartButton(TDatePart P, int Value) const
{
    // The order must be that of TDatePart, because the part is used as the index.
    static const std::array<QWidget * TDateTimeForm::*, 6> Pages = {
        &TDateTimeForm::Years, &TDateTimeForm::Months,  &TDateTimeForm::Days,
        &TDateTimeForm::Hours, &TDateTimeForm::Minutes, &TDateTimeForm::Seconds};
    return (this->*Pages[P])->findChild<QToolButton *>(QStringLiteral("Button%1").arg(Value));
}

// Row and Column are written only when the day has a button. Before BuildDays has run, or for day
// 31 in a month of 30 days, the result is false.
bool TDateTimeForm::DayCell(int Day, int &Row, int &Column) const
{
    auto *grid = static_cast<QGridLayout *>(Days->layout());
    QToolButton *b = PartButton(dpDay, Day);
    if (!b)
        return false;
    int span = 0;
    grid->getItemPosition(grid->indexOf(b), &Row, &Column, &span, &span);
    return true;
}

// Shows the tabs the type uses and opens the first of them. The parts stay as they are: a part
// that the type does not use keeps its value, but the validity check passes over it.
void TDateTimeForm::SetType(TDataType Type)
{
    FType = Type;
    SetNow->setText(
        console::TranslateText(Type == dtDate ? QStringLiteral("Dzisiaj") : QStringLiteral("Teraz")));
    const bool date = Type != dtTime, time = Type != dtDate;
    for (QWidget *page : {Years, Months, Days})
        Calendar->setTabVisible(Calendar->indexOf(page), date);
    for (QWidget *page : {Hours, Minutes, Seconds})
        Calendar->setTabVisible(Calendar->indexOf(page), time);
    OpenPage(Type == dtTime ? Hours : Years);
    Refresh();
}

void TDateTimeForm::SetParts(const QDate &Date, const QTime &Time)
{
    // The values stand in TDatePart order. Milliseconds have no page, so they are kept apart and
    // handed back by Value.
    FParts = {Date.year(), Date.month(), Date.day(), Time.hour(), Time.minute(), Time.second()};
    FMs = Time.msec();
}

void TDateTimeForm::SetValue(double Value)
{
    QDate date;
    QTime time;
    // The empty value is tested before decoding, since -1 as a day number would otherwise mean 29
    // December 1899. Loading a value notifies no listener, unlike the buttons.
    if (Value == EmptyDateTime || !DecodeDateTime(Value, date, time)) {
        FParts.fill(-1);
        FMs = 0;
    } else {
        SetParts(date, time);
    }
    Refresh();
    MarkButtons();
    OK->setEnabled(ValueIsValid());
}

// The year is tested separately because QDate accepts negative years: with the year still at -1,
// month 3 and day 5 would pass as a real date.
bool TDateTimeForm::DateValid() const
{
    return QDate::isValid(FParts[dpYear], FParts[dpMonth], FParts[dpDay]) && FParts[dpYear] > 0;
}

bool TDateTimeForm::TimeValid() const
{
    return QTime::isValid(FParts[dpHour], FParts[dpMinute], FParts[dpSecond], 0);
}

bool TDateTimeForm::ValueIsValid() const
{
    // Just the halves that the type uses must be valid, so a time picker ignores an unset date.
    return (FType == dtTime || DateValid()) && (FType == dtDate || TimeValid());
}

double TDateTimeForm::Value() const
{
    if (!ValueIsValid())
        return EmptyDateTime;
    const QTime time =
        FType == dtDate ? QTime(0, 0) : QTime(FParts[dpHour], FParts[dpMinute], FParts[dpSecond], FMs);
    // 6:00 is 21600000 ms, giving 0.25 with no whole days.
    if (FType == dtTime)
        return double(QTime(0, 0).msecsTo(time)) / 86400000; // the time of day only
    return EncodeDateTime(QDate(FParts[dpYear], FParts[dpMonth], FParts[dpDay]), time);
}

QString TDateTimeForm::HeaderText() const
{
    // Pads a set part with zeros: day 5, month 3, year 2024 reads 05-03-2024.
    auto part = [this](TDatePart P, int Width, const char *Placeholder) {
        return FParts[P] <= 0 ? QString::fromLatin1(Placeholder)
                              : QString::number(FParts[P]).rightJustified(Width, '0');
    };
    const QString date = part(dpDay, 2, "DD") + '-' + part(dpMonth, 2, "MM") + '-' + part(dpYear, 4, "RRRR");
    const QString time =
        part(dpHour, 2, "GG") + ':' + part(dpMinute, 2, "MM") + ':' + part(dpSecond, 2, "SS");
    return FType == dtDate ? date : FType == dtTime ? time : date + ' ' + time;
}

void TDateTimeForm::Refresh()
{
    DataPanel->setText(HeaderText());
    QPalette p = DataPanel->palette();
    // The normal colour comes from a fresh default palette, not the label's own, which may still
    // hold the dark red of an invalid value.
    p.setColor(QPalette::WindowText,
               ValueIsValid() ? QPalette().color(QPalette::WindowText) : QColor(128, 0, 0));
    DataPanel->setPalette(p);
}

// Checks the button whose name carries the part's value and unchecks the others; a part of -1
// matches none. Setting the check by code emits no clicked signal, so Choose is not called again.
void TDateTimeForm::MarkButtons()
{
    for (int P = dpYear; P <= dpSecond; ++P) {
        static const std::array<QWidget * TDateTimeForm::*, 6> Pages = {
            &TDateTimeForm::Years, &TDateTimeForm::Months,  &TDateTimeForm::Days,
            &TDateTimeForm::Hours, &TDateTimeForm::Minutes, &TDateTimeForm::Seconds};
        for (QToolButton *b : (this->*Pages[P])->findChildren<QToolButton *>())
            b->setChecked(b->objectName() == QStringLiteral("Button%1").arg(FParts[P]));
    }
}

void TDateTimeForm::Notify(TDatePart P)
{
    if (OnPartChanged[P])
        OnPartChanged[P](FParts[P]);
}

void TDateTimeForm::NotifyAll()
{
    for (int P = dpYear; P <= dpSecond; ++P)
        Notify(TDatePart(P));
    MarkButtons();
}

void TDateTimeForm::BuildDays()
{
    auto *grid = static_cast<QGridLayout *>(Days->layout());
    // Taking an item out of a layout does not delete its widget, so both are deleted here. That
    // includes the day buttons, so this must not run inside the clicked signal of one of them;
    // Choose moves from a day to the hours, not back to this page.
    while (QLayoutItem *item = grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int c = 0; c < 7; ++c) {
        auto *header = new QLabel(QString::fromUtf8(DayNames[c]), Days);
        header->setAlignment(Qt::AlignCenter);
        header->setAutoFillBackground(true);
        header->setBackgroundRole(QPalette::Button);
        grid->addWidget(header, 0, c);
    }
    // A month not chosen yet counts as January. When no valid first day results, only the row of
    // day names remains.
    const QDate first(FParts[dpYear], qMax(FParts[dpMonth], 1), 1);
    if (!first.isValid()) {
        FDayRows = 0;
        return;
    }
    // February 2024 begins on a Thursday, so the offset is 3: day 1 stands in row 1, column 3, and
    // day 5, a Monday, in row 2, column 0.
    const int offset = first.dayOfWeek() - 1; // Monday in column 0
    for (int d = 1; d <= first.daysInMonth(); ++d) {
        auto *b = new QToolButton(Days);
        b->setText(QString::number(d));
        b->setObjectName(QStringLiteral("Button%1").arg(d));
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setChecked(d == FParts[dpDay]);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        connect(b, &QToolButton::clicked, this, [this, d] { Choose(dpDay, d); });
        grid->addWidget(b, 1 + (offset + d - 1) / 7, (offset + d - 1) % 7);
    }
    // Rounds up to whole weeks without the header row: for February 2024, (3 + 29 + 6) / 7 gives
    // 5.
    FDayRows = (offset + first.daysInMonth() + 6) / 7;
}

// The days are built before the page appears. FPage is set before the tab changes, and FOpening
// covers the change so that the validity test for tab clicks does not block a step to the next
// page while later parts are still unset.
void TDateTimeForm::OpenPage(QWidget *Page)
{
    if (Page == Days && FType != dtTime)
        BuildDays();
    FOpening = true;
    FPage = Page;
    Calendar->setCurrentWidget(Page);
    FOpening = false;
    MarkButtons();
}

// Stores the part and leads to the next step. The other parts are kept: with day 31 chosen, a
// change to month 4 makes the date invalid, which disables OK until another day is picked.
void TDateTimeForm::Choose(TDatePart P, int Value)
{
    FParts[P] = Value;
    Notify(P);
    Refresh();
    MarkButtons();
    OK->setEnabled(ValueIsValid());
    switch (P) {
    case dpYear:
        OpenPage(Months);
        break;
    case dpMonth:
        OpenPage(Days);
        break;
    case dpDay:
        // The day is the last step of a date but the middle one of a date with time. An invalid
        // date leaves the page as it is.
        if (DateValid() && FType == dtDate)
            Finish();
        else if (DateValid() && FType == dtDateTime)
            OpenPage(Hours);
        break;
    case dpHour:
        OpenPage(Minutes);
        break;
    case dpMinute:
        OpenPage(Seconds);
        break;
    case dpSecond:
        // With a date and time, the last step closes the picker only if the date is valid too.
        if (TimeValid() && (FType == dtTime || DateValid()))
            Finish();
        break;
    }
}

void TDateTimeForm::keyPressEvent(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_Escape) {
        Finish(); // Escape acts as OK
        return;
    }
    QDialog::keyPressEvent(Event);
}

// Each way of closing ends here, reject() included. It calls done() directly, because QDialog's
// done() does not call reject(), which is overridden to come back to this method.
void TDateTimeForm::Finish()
{
    done(ValueIsValid() ? QDialog::Accepted : QDialog::Rejected);
}
