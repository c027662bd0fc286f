/*
 * Shows and edits a date, a time or both as a row of label boxes, one for each part. The texts in
 * the boxes are the value itself: DateTime() parses them into days since 30 December 1899 plus a
 * fraction of a day, and SetDateTime() spreads such a number back over them. Keys, the picker
 * dialog and SetDateTime() all write through SetPart(), which also calls OnChange. FType decides
 * which boxes exist, and a null entry in FBoxes stands for a part the type lacks. FCurrent is the
 * part the keyboard edits and FTyped the digits typed into it so far.
 */
#include "DateTimeSelector.h"

#include "FormDateTime.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace {

// 30 December 1899, constant-initialised so that values made during static initialisation are right.
constexpr QDate DayZero = QDate::fromJulianDay(2415019);
constexpr int MsPerDay = 86400000;

int Rounded(double Value)
{
    return int(std::nearbyint(Value)); // halves to the even neighbour
}

} // namespace

// The fraction counts away from zero on both sides, so the time of day is the size of the fraction
// whatever the sign. 6:00 on 1 January 2016 is 42370.25, and 6:00 on 29 December 1899, day -1, is
// -1.25.
double EncodeDateTime(const QDate &Date, const QTime &Time)
{
    const double days = double(DayZero.daysTo(Date));
    const double fraction = double(QTime(0, 0).msecsTo(Time)) / MsPerDay;
    return days < 0 ? days - fraction : days + fraction;
}

bool DecodeDateTime(double Value, QDate &Date, QTime &Time)
{
    // Rejects NaN, infinities and day counts beyond about 8200 years either way, leaving Date and
    // Time untouched.
    if (!std::isfinite(Value) || std::fabs(Value) > 3e6)
        return false;
    // Truncation towards zero undoes the sign rule of EncodeDateTime: -1.25 gives day -1 and 0.25
    // of a day, where rounding down would give day -2.
    const double whole = std::trunc(Value);
    const int ms = Rounded(std::fabs(Value - whole) * MsPerDay);
    Date = DayZero.addDays(qint64(whole));
    // A fraction just below 1 can round to a full 86400000 ms, which QTime would wrap to 0:00 of
    // the same day; the cap makes it 23:59:59.999.
    Time = QTime(0, 0).addMSecs(qMin(ms, MsPerDay - 1));
    return Date.isValid();
}

// ---- the selector ----

TDateTimeSelector::TDateTimeSelector(QWidget *Parent) : QFrame(Parent)
{
    setFrameShape(QFrame::NoFrame);
    // Reachable by Tab and editable from the keyboard, as a date edit is.
    setFocusPolicy(Qt::StrongFocus);
    resize(113, 24);
    CreateBoxes();
    SetDateTime(EncodeDateTime(QDate(2016, 1, 1), QTime(0, 0)));
}

// The widths follow from the boxes in LayoutBoxes(), where neighbours share a border pixel: 49 +
// 33 + 33 - 2 = 113 and 3 * 33 - 2 = 97. Both rows with the gap of 4 between them make 214.
int TDateTimeSelector::DefaultWidth(TDataType Type)
{
    return Type == dtDate ? 113 : Type == dtTime ? 97 : 214;
}

// Replaces the boxes by those FType calls for. The new ones are blank, so a caller that wants to
// keep the value must read it before and set it again afterwards.
void TDateTimeSelector::CreateBoxes()
{
    for (QLabel *&box : FBoxes) {
        delete box;
        // Parts without a box in the new type must stay null, since the other methods test for
        // that.
        box = nullptr;
    }
    const int first = FType == dtTime ? dpHour : dpYear;
    const int last = FType == dtDate ? dpDay : dpSecond;
    static const char *const Names[6] = {"Year", "Month", "Day", "Hour", "Minute", "Second"};
    for (int p = first; p <= last; ++p) {
        auto *box = new QLabel(this);
        box->setObjectName(QString::fromLatin1(Names[p]));
        box->setFrameShape(QFrame::Box);
        box->setAlignment(Qt::AlignCenter);
        box->setAutoFillBackground(true);
        // Mouse events go to the labels, not to the frame, so eventFilter() picks the clicks up
        // from here.
        box->installEventFilter(this);
        box->show();
        FBoxes[p] = box;
    }
    ColorBoxes();
    LayoutBoxes();
}

void TDateTimeSelector::LayoutBoxes()
{
    // Box widths scale with the control's width, while the one-pixel overlaps and the gap of 4
    // stay fixed.
    const double k = double(width()) / DefaultWidth(FType);
    const int h = height();
    int right = 0; // the right edge of the previous box
    auto place = [&](TDatePart p, int w, bool lastOfRow, int left) {
        // Rounding and the unscaled overlaps can push the last box past the edge. At a width of
        // 226 a date's day box starts at 162 and is cut from 66 to 64.
        if (lastOfRow)
            w = qMin(w, width() - left);
        FBoxes[p]->setGeometry(left, 0, w, h);
        right = left + w;
    };
    if (FType != dtTime) {
        place(dpYear, Rounded(49 * k), false, 0);
        place(dpMonth, Rounded(33 * k), false, right - 1);
        place(dpDay, Rounded(33 * k), true, right - 1);
    }
    if (FType != dtDate) {
        place(dpHour, Rounded(33 * k), false, FType == dtDateTime ? right + 4 : 0);
        place(dpMinute, Rounded(33 * k), false, right - 1);
        place(dpSecond, Rounded(33 * k), true, right - 1);
    }
}

void TDateTimeSelector::resizeEvent(QResizeEvent *Event)
{
    QFrame::resizeEvent(Event);
    LayoutBoxes();
}

void TDateTimeSelector::ColorBoxes()
{
    for (int part = dpYear; part <= dpSecond; ++part) {
        QLabel *box = FBoxes[part];
        if (!box)
            continue;
        // The part the keyboard changes is shown selected while the selector has the focus.
        const bool current = hasFocus() && part == FCurrent && isEnabled();
        QPalette p = box->palette();
        p.setColor(QPalette::Window, current       ? QPalette().color(QPalette::Highlight)
                                     : isEnabled() ? QPalette().color(QPalette::Base)
                                                   : QPalette().color(QPalette::Light));
        p.setColor(QPalette::WindowText, current       ? QPalette().color(QPalette::HighlightedText)
                                         : isEnabled() ? QPalette().color(QPalette::Text)
                                                       : QColor(Qt::gray));
        box->setPalette(p);
    }
}

void TDateTimeSelector::focusInEvent(QFocusEvent *Event)
{
    QFrame::focusInEvent(Event);
    // Shift+Tab enters at the last part, and other ways in at the first. A mouse click leaves
    // FCurrent alone, as eventFilter() sets it to the box clicked.
    if (Event->reason() == Qt::BacktabFocusReason)
        FCurrent = LastPart();
    else if (Event->reason() != Qt::MouseFocusReason)
        FCurrent = FirstPart();
    FTyped.clear();
    ColorBoxes();
}

void TDateTimeSelector::focusOutEvent(QFocusEvent *Event)
{
    QFrame::focusOutEvent(Event);
    FTyped.clear();
    ColorBoxes();
}

void TDateTimeSelector::SetCurrentPart(TDatePart Part)
{
    // Clamping makes Left on the first part and Right on the last stay where they are. The digits
    // typed are dropped even then, so the next digit starts the part afresh.
    FCurrent = TDatePart(std::clamp<int>(Part, FirstPart(), LastPart()));
    FTyped.clear();
    ColorBoxes();
}

namespace {

// The range of a part and the digits it is typed with.
struct TPartRange {
    int Min, Max, Digits;
};

TPartRange RangeOf(TDatePart Part)
{
    switch (Part) {
    case dpYear:
        return {1900, 9999, 4};
    case dpMonth:
        return {1, 12, 2};
    case dpDay:
        // The day runs to 31 whatever the month; DateTime() returns EmptyDateTime for a
        // combination such as 31 February.
        return {1, 31, 2};
    case dpHour:
        return {0, 23, 2};
    default:
        return {0, 59, 2};
    }
}

} // namespace

// Adds a digit to the current part and moves on once the part is complete. In the month, 3
// completes at once because 30 exceeds 12, whereas 1 waits for a second digit; 1 then 5 gives 15,
// which is clamped to 12.
void TDateTimeSelector::TypeDigit(int Digit)
{
    const TPartRange range = RangeOf(FCurrent);
    FTyped += QChar(u'0' + Digit);
    const int value = FTyped.toInt();
    // A part is complete when its digits are typed or no further digit could keep it in range.
    const bool complete = FTyped.size() >= range.Digits || value * 10 > range.Max;
    // The unfinished value is shown, and OnChange called, after each digit; the range is applied
    // when the part is complete.
    SetPart(FCurrent, value);
    if (complete) {
        if (value < range.Min || value > range.Max)
            SetPart(FCurrent, std::clamp(value, range.Min, range.Max));
        if (FCurrent < LastPart())
            SetCurrentPart(TDatePart(FCurrent + 1));
        else
            FTyped.clear();
    }
}

void TDateTimeSelector::StepPart(int By)
{
    const TPartRange range = RangeOf(FCurrent);
    bool ok = false;
    const int value = PartValue(FCurrent, ok);
    // An empty box does not parse as a number: Up then starts at the lowest value and Down at the
    // highest. Stepping past an end wraps without a carry, so month 12 goes to 1 in the same year.
    int next = ok ? value + By : (By > 0 ? range.Min : range.Max);
    if (next > range.Max)
        next = range.Min;
    else if (next < range.Min)
        next = range.Max;
    FTyped.clear();
    SetPart(FCurrent, next);
}

void TDateTimeSelector::keyPressEvent(QKeyEvent *Event)
{
    if (!isEnabled()) {
        QFrame::keyPressEvent(Event);
        return;
    }
    const int key = Event->key();
    const bool alt = Event->modifiers() & Qt::AltModifier;
    // Must come before the modifier test below, which would hand Alt+Down to the base class.
    if (key == Qt::Key_F4 || (alt && key == Qt::Key_Down)) {
        ShowPicker();
        return;
    }
    if (Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QFrame::keyPressEvent(Event);
        return;
    }
    switch (key) {
    case Qt::Key_Left:
        SetCurrentPart(TDatePart(FCurrent - 1));
        return;
    case Qt::Key_Right:
        SetCurrentPart(TDatePart(FCurrent + 1));
        return;
    case Qt::Key_Home:
        SetCurrentPart(FirstPart());
        return;
    case Qt::Key_End:
        SetCurrentPart(LastPart());
        return;
    case Qt::Key_Up:
        StepPart(1);
        return;
    case Qt::Key_Down:
        StepPart(-1);
        return;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        FTyped.clear();
        // Empties the part: 0 means empty for a date part, but is a valid hour, minute or second,
        // so those take -1.
        SetPart(FCurrent, FCurrent <= dpDay ? 0 : -1);
        return;
    default:
        break;
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        TypeDigit(key - Qt::Key_0);
        return;
    }
    QFrame::keyPressEvent(Event);
}

void TDateTimeSelector::changeEvent(QEvent *Event)
{
    QFrame::changeEvent(Event);
    if (Event->type() == QEvent::EnabledChange)
        ColorBoxes();
}

bool TDateTimeSelector::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::MouseButtonRelease && isEnabled()) {
        // A box's position in FBoxes is its part number, which turns the label clicked into the
        // part to select.
        if (const auto at = std::find(FBoxes.begin(), FBoxes.end(), Watched); at != FBoxes.end()) {
            setFocus(Qt::MouseFocusReason);
            SetCurrentPart(TDatePart(at - FBoxes.begin()));
            ShowPicker();
            return true;
        }
    }
    return QFrame::eventFilter(Watched, Event);
}

QColor TDateTimeSelector::Color() const
{
    const QLabel *box = FBoxes[FType == dtTime ? dpHour : dpYear];
    return box->palette().color(QPalette::Window);
}

// Sets the Window role, which Color() reads back and ColorBoxes() sets anew when the focus, the
// current part or the enabled state changes.
void TDateTimeSelector::SetColor(const QColor &Color)
{
    for (QLabel *box : FBoxes) {
        if (!box)
            continue;
        QPalette p = box->palette();
        p.setColor(QPalette::Window, Color);
        box->setPalette(p);
    }
}

void TDateTimeSelector::SetFont(const QFont &Font)
{
    setFont(Font);
    for (QLabel *box : FBoxes)
        if (box)
            box->setFont(Font);
}

void TDateTimeSelector::SetPart(TDatePart Part, int Value)
{
    QLabel *box = FBoxes[Part];
    // Lets SetDateTime() and the picker pass all six parts whatever the type; a part without a box
    // is ignored and OnChange is not called.
    if (!box)
        return;
    const bool empty = Part <= dpDay ? Value <= 0 : Value < 0;
    box->setText(empty ? QString() : QString::number(Value).rightJustified(Part == dpYear ? 4 : 2, '0'));
    // The value for assistive technology, the name being the label's.
    QStringList shown;
    for (const QLabel *b : FBoxes)
        if (b)
            shown << (b->text().isEmpty() ? QStringLiteral("--") : b->text());
    setAccessibleDescription(shown.join(QLatin1Char(' ')));
    // Runs once for each part written, so during SetDateTime() a handler that reads DateTime() can
    // meet new parts next to old ones.
    if (OnChange)
        OnChange();
}

int TDateTimeSelector::PartValue(TDatePart Part, bool &Ok) const
{
    return FBoxes[Part] ? FBoxes[Part]->text().toInt(&Ok) : (Ok = false, 0);
}

// One empty or impossible part makes the whole result EmptyDateTime. A time alone gives just the
// fraction, 18:00 being 0.75.
double TDateTimeSelector::DateTime() const
{
    bool ok[6] = {true, true, true, true, true, true};
    double result = 0;
    if (FType != dtTime) {
        const QDate date(PartValue(dpYear, ok[0]), PartValue(dpMonth, ok[1]), PartValue(dpDay, ok[2]));
        if (!ok[0] || !ok[1] || !ok[2] || !date.isValid())
            return EmptyDateTime;
        result = EncodeDateTime(date, QTime(0, 0));
    }
    if (FType != dtDate) {
        const QTime time(PartValue(dpHour, ok[3]), PartValue(dpMinute, ok[4]), PartValue(dpSecond, ok[5]));
        if (!ok[3] || !ok[4] || !ok[5] || !time.isValid())
            return EmptyDateTime;
        result += double(QTime(0, 0).msecsTo(time)) / MsPerDay;
    }
    return result;
}

void TDateTimeSelector::SetDateTime(double Value)
{
    QDate date;
    QTime time;
    // EmptyDateTime and numbers that DecodeDateTime refuses both blank the boxes; date and time
    // are not read in that case.
    const bool empty = Value == EmptyDateTime || !DecodeDateTime(Value, date, time);
    const int parts[6] = {empty ? 0 : date.year(),  empty ? 0 : date.month(),   empty ? 0 : date.day(),
                          empty ? -1 : time.hour(), empty ? -1 : time.minute(), empty ? -1 : time.second()};
    for (int p = dpYear; p <= dpSecond; ++p)
        SetPart(TDatePart(p), parts[p]);
}

void TDateTimeSelector::SetDataType(TDataType Type)
{
    if (Type == FType)
        return;
    // The boxes hold the value, so it has to be read before FType changes and CreateBoxes()
    // deletes them. Going from date and time to time alone, 42370.75 becomes 18:00:00.
    const double value = DateTime();
    // A width other than the old type's default is kept, and the new boxes are scaled to it.
    const bool defaultWidth = width() == DefaultWidth(FType);
    FType = Type;
    FCurrent = FirstPart();
    CreateBoxes();
    if (defaultWidth)
        resize(DefaultWidth(Type), height());
    // Qt puts off the resize event of a hidden widget until it is shown, so the boxes are placed
    // here for the new width.
    LayoutBoxes();
    SetDateTime(value);
}

void TDateTimeSelector::ShowPicker()
{
    TDateTimeForm picker(this);
    picker.Clear->setVisible(CanBeEmpty);
    // The panel's height must be taken off before the next line sets it to 0.
    picker.resize(picker.width(), picker.height() - picker.DataPanel->height());
    picker.DataPanel->setFixedHeight(0);
    picker.SetType(FType);
    // A part the picker reports goes straight into its box while the dialog is still open.
    for (int p = dpYear; p <= dpSecond; ++p)
        picker.OnPartChanged[p] = [this, p](int Value) { SetPart(TDatePart(p), Value); };
    picker.SetValue(DateTime());
    const QPoint corner = mapToGlobal(QPoint(0, height()));
    const QScreen *screen = window()->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
    int top = corner.y();
    if (top + picker.height() >= area.height())
        top = corner.y() - height() - picker.height();
    // The inner qMax keeps the upper bound from falling below the lower one, which qBound
    // requires, when the picker is wider than the screen.
    picker.move(qBound(area.left(), corner.x(), qMax(area.left(), area.right() - picker.width())),
                qMax(area.top(), top));
    const bool accepted = picker.exec() == QDialog::Accepted;
    SetDateTime(accepted ? picker.Value() : EmptyDateTime);
}
