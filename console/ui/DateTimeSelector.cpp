#include "DateTimeSelector.h"

#include "FormDateTime.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QLabel>
#include <QScreen>
#include <QToolButton>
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

double EncodeDateTime(const QDate &Date, const QTime &Time)
{
    const double days = double(DayZero.daysTo(Date));
    const double fraction = double(QTime(0, 0).msecsTo(Time)) / MsPerDay;
    return days < 0 ? days - fraction : days + fraction;
}

bool DecodeDateTime(double Value, QDate &Date, QTime &Time)
{
    if (!std::isfinite(Value) || std::fabs(Value) > 3e6)
        return false;
    const double whole = std::trunc(Value);
    const int ms = Rounded(std::fabs(Value - whole) * MsPerDay);
    Date = DayZero.addDays(qint64(whole));
    Time = QTime(0, 0).addMSecs(qMin(ms, MsPerDay - 1));
    return Date.isValid();
}

QString FormatDateTime(double Value, const QString &Format)
{
    QDate date;
    QTime time;
    if (!DecodeDateTime(Value, date, time))
        return {};
    return QDateTime(date, time, Qt::UTC).toString(Format);
}

// ---- the selector ----

TDateTimeSelector::TDateTimeSelector(QWidget *Parent) : QFrame(Parent)
{
    setFrameShape(QFrame::NoFrame);
    resize(113, 24);
    CreateBoxes();
    SetDateTime(EncodeDateTime(QDate(2016, 1, 1), QTime(0, 0)));
}

int TDateTimeSelector::DefaultWidth(TDataType Type)
{
    return Type == dtDate ? 113 : Type == dtTime ? 97 : 214;
}

void TDateTimeSelector::CreateBoxes()
{
    for (QLabel *&box : FBoxes) {
        delete box;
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
        box->installEventFilter(this);
        box->show();
        FBoxes[p] = box;
    }
    ColorBoxes();
    LayoutBoxes();
}

void TDateTimeSelector::LayoutBoxes()
{
    const double k = double(width()) / DefaultWidth(FType);
    const int h = height();
    int right = 0; // the right edge of the previous box
    auto place = [&](TDatePart p, int w, bool lastOfRow, int left) {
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
    for (QLabel *box : FBoxes) {
        if (!box)
            continue;
        QPalette p = box->palette();
        p.setColor(QPalette::Window,
                   isEnabled() ? QPalette().color(QPalette::Base) : QPalette().color(QPalette::Light));
        p.setColor(QPalette::WindowText, isEnabled() ? QPalette().color(QPalette::Text) : QColor(Qt::gray));
        box->setPalette(p);
    }
}

void TDateTimeSelector::changeEvent(QEvent *Event)
{
    QFrame::changeEvent(Event);
    if (Event->type() == QEvent::EnabledChange)
        ColorBoxes();
}

bool TDateTimeSelector::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::MouseButtonRelease && isEnabled() &&
        std::find(FBoxes.begin(), FBoxes.end(), Watched) != FBoxes.end()) {
        ShowPicker();
        return true;
    }
    return QFrame::eventFilter(Watched, Event);
}

QColor TDateTimeSelector::Color() const
{
    const QLabel *box = FBoxes[FType == dtTime ? dpHour : dpYear];
    return box->palette().color(QPalette::Window);
}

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
    if (!box)
        return;
    const bool empty = Part <= dpDay ? Value <= 0 : Value < 0;
    box->setText(empty ? QString() : QString::number(Value).rightJustified(Part == dpYear ? 4 : 2, '0'));
    if (OnChange)
        OnChange();
}

int TDateTimeSelector::PartValue(TDatePart Part, bool &Ok) const
{
    return FBoxes[Part] ? FBoxes[Part]->text().toInt(&Ok) : (Ok = false, 0);
}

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
    const double value = DateTime();
    const bool defaultWidth = width() == DefaultWidth(FType);
    FType = Type;
    CreateBoxes();
    if (defaultWidth)
        resize(DefaultWidth(Type), height());
    LayoutBoxes();
    SetDateTime(value);
}

void TDateTimeSelector::ShowPicker()
{
    TDateTimeForm picker(this);
    picker.Clear->setVisible(CanBeEmpty);
    picker.resize(picker.width(), picker.height() - picker.DataPanel->height());
    picker.DataPanel->setFixedHeight(0);
    picker.SetType(FType);
    for (int p = dpYear; p <= dpSecond; ++p)
        picker.OnPartChanged[p] = [this, p](int Value) { SetPart(TDatePart(p), Value); };
    picker.SetValue(DateTime());
    const QPoint corner = mapToGlobal(QPoint(0, height()));
    const QScreen *screen = window()->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
    int top = corner.y();
    if (top + picker.height() >= area.height())
        top = corner.y() - height() - picker.height();
    picker.move(qBound(area.left(), corner.x(), qMax(area.left(), area.right() - picker.width())),
                qMax(area.top(), top));
    const bool accepted = picker.exec() == QDialog::Accepted;
    SetDateTime(accepted ? picker.Value() : EmptyDateTime);
}
