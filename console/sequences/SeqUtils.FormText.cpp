// The form-description text of a control: the textual form the frames' state takes inside recorded
// operations.
//
//   object NameEdit: TEdit
//     Text = 'Zam'#243'wienie '#39'A'#39
//     Items.Strings = (
//       'one'
//       'two')
//   end
//
// Strings are runs of quoted characters ('' for a quote) and #nnn code points, joined by "+" across lines.
// Only a fixed set of properties is written and read; the reader skips every other property and nested
// objects, and creates nothing.

#include "SeqUtils.FormText.h"

#include "Common.Conversions.h"
#include "ConsoleControls.h"
#include "DateTimeSelector.h"
#include "EditAdmits.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>
#include <QVariant>
#include <cmath>
#include <optional>

namespace {

// Day 0 of the framework's date-time numbers.
const QDate DateZero(1899, 12, 30);

// ---- writing ----

QByteArray QuotedText(const QString &Text)
{
    if (Text.isEmpty())
        return "''";
    QByteArray out;
    bool inQuote = false;
    for (const char32_t c : Text.toUcs4()) {
        if (c >= 32 && c < 127) {
            if (!inQuote) {
                out += '\'';
                inQuote = true;
            }
            if (c == '\'')
                out += "''";
            else
                out += static_cast<char>(c);
        } else {
            if (inQuote) {
                out += '\'';
                inQuote = false;
            }
            out += '#' + QByteArray::number(static_cast<uint>(c));
        }
    }
    if (inQuote)
        out += '\'';
    return out;
}

QByteArray FloatText(double Value)
{
    return QByteArray::number(Value, 'f', 18);
}

class TFormWriter {
public:
    void Property(const char *Name, const QByteArray &Value)
    {
        FText += QByteArray("  ") + Name + " = " + Value + "\r\n";
    }
    void Strings(const char *Name, const QStringList &Lines)
    {
        FText += QByteArray("  ") + Name + " = (";
        for (const QString &line : Lines)
            FText += "\r\n    " + QuotedText(line);
        FText += ")\r\n";
    }
    QByteArray FText;
};

const char *ClassNameOf(const QWidget *Control)
{
    if (qobject_cast<const TDateTimeSelector *>(Control))
        return "TDateTimeSelector";
    if (qobject_cast<const TRadioGroup *>(Control))
        return "TRadioGroup";
    if (qobject_cast<const QCheckBox *>(Control))
        return "TCheckBox";
    if (qobject_cast<const QAbstractButton *>(Control))
        return Control->inherits("QRadioButton") ? "TRadioButton" : "TButton";
    if (qobject_cast<const QLineEdit *>(Control))
        return "TEdit";
    if (qobject_cast<const QComboBox *>(Control))
        return "TComboBox";
    if (qobject_cast<const QListWidget *>(Control))
        return "TListBox";
    if (qobject_cast<const QPlainTextEdit *>(Control) || qobject_cast<const QTextEdit *>(Control))
        return "TMemo";
    if (qobject_cast<const QDateTimeEdit *>(Control))
        return "TDateTimePicker";
    if (qobject_cast<const QSpinBox *>(Control) || qobject_cast<const QDoubleSpinBox *>(Control))
        return "TSpinEdit";
    if (qobject_cast<const QAbstractSlider *>(Control))
        return "TTrackBar";
    if (qobject_cast<const QProgressBar *>(Control))
        return "TProgressBar";
    if (qobject_cast<const QTableView *>(Control))
        return "TStringGrid";
    return "TControl";
}

QStringList ItemsOf(const QComboBox *Combo)
{
    QStringList items;
    for (int i = 0; i < Combo->count(); ++i)
        items << Combo->itemText(i);
    return items;
}

QStringList ItemsOf(const QListWidget *List)
{
    QStringList items;
    for (int i = 0; i < List->count(); ++i)
        items << List->item(i)->text();
    return items;
}

// ---- reading ----

struct TFormToken {
    enum Kind { End, Ident, Number, String, Symbol } Kind = End;
    QByteArray Text; // identifier, number or symbol
    QString Value;   // string value
};

[[noreturn]] void Malformed(const QString &What)
{
    throw EConvertError(QStringLiteral("Invalid form text: ") + What);
}

class TFormLexer {
public:
    explicit TFormLexer(const QByteArray &Text) : FText(Text) {}

    TFormToken Next()
    {
        SkipBlanks();
        TFormToken t;
        if (FPos >= FText.size())
            return t;
        const char c = FText[FPos];
        if (IsIdentStart(c)) {
            const qsizetype start = FPos;
            while (FPos < FText.size() &&
                   (IsIdentStart(FText[FPos]) || IsDigit(FText[FPos]) || FText[FPos] == '.'))
                ++FPos;
            t.Kind = TFormToken::Ident;
            t.Text = FText.mid(start, FPos - start);
        } else if (IsDigit(c) ||
                   ((c == '-' || c == '+') && FPos + 1 < FText.size() && IsDigit(FText[FPos + 1]))) {
            const qsizetype start = FPos++;
            while (FPos < FText.size() &&
                   (IsDigit(FText[FPos]) || FText[FPos] == '.' || FText[FPos] == 'e' || FText[FPos] == 'E' ||
                    ((FText[FPos] == '-' || FText[FPos] == '+') &&
                     (FText[FPos - 1] == 'e' || FText[FPos - 1] == 'E'))))
                ++FPos;
            t.Kind = TFormToken::Number;
            t.Text = FText.mid(start, FPos - start);
        } else if (c == '\'' || c == '#') {
            t.Kind = TFormToken::String;
            t.Value = StringValue();
        } else {
            ++FPos;
            t.Kind = TFormToken::Symbol;
            t.Text = QByteArray(1, c);
        }
        return t;
    }

    // The bytes of a binary value "{ ... }", skipped.
    void SkipBinary()
    {
        const qsizetype close = FText.indexOf('}', FPos);
        if (close < 0)
            Malformed(QStringLiteral("unterminated binary value"));
        FPos = close + 1;
    }

private:
    static bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    void SkipBlanks()
    {
        while (FPos < FText.size() && static_cast<unsigned char>(FText[FPos]) <= ' ')
            ++FPos;
    }

    // Quoted runs and #nnn code points, joined by "+" (possibly across lines).
    QString StringValue()
    {
        QString value;
        for (;;) {
            if (FPos < FText.size() && FText[FPos] == '\'') {
                ++FPos;
                QByteArray run;
                for (;;) {
                    if (FPos >= FText.size() || FText[FPos] == '\r' || FText[FPos] == '\n')
                        Malformed(QStringLiteral("unterminated string"));
                    if (FText[FPos] == '\'') {
                        if (FPos + 1 < FText.size() && FText[FPos + 1] == '\'') {
                            run += '\'';
                            FPos += 2;
                            continue;
                        }
                        ++FPos;
                        break;
                    }
                    run += FText[FPos++];
                }
                value += TConverter::AnsiToStr(run);
            } else if (FPos < FText.size() && FText[FPos] == '#') {
                const qsizetype start = ++FPos;
                while (FPos < FText.size() && IsDigit(FText[FPos]))
                    ++FPos;
                bool ok = false;
                const uint code = FText.mid(start, FPos - start).toUInt(&ok);
                if (!ok || code > 0x10FFFF)
                    Malformed(QStringLiteral("bad character code"));
                const char32_t ch = code;
                value += QString::fromUcs4(&ch, 1);
            } else {
                break;
            }
            // "+" continues the string on the next line.
            const qsizetype save = FPos;
            SkipBlanks();
            if (FPos < FText.size() && FText[FPos] == '+') {
                ++FPos;
                SkipBlanks();
                if (FPos >= FText.size() || (FText[FPos] != '\'' && FText[FPos] != '#'))
                    Malformed(QStringLiteral("\"+\" without a string after it"));
            } else {
                FPos = save;
                if (FPos >= FText.size() || (FText[FPos] != '\'' && FText[FPos] != '#'))
                    break;
            }
        }
        return value;
    }

    QByteArray FText;
    qsizetype FPos = 0;
};

struct TFormValue {
    enum Kind { Ident, Number, String, List, Other } Kind = Other;
    QByteArray Text;
    QString Value;
    QStringList Lines; // a list of strings
};

class TFormParser {
public:
    explicit TFormParser(const QByteArray &Text) : FLexer(Text) { Advance(); }

    // The properties of the top object; nested objects are read and dropped.
    QMap<QByteArray, TFormValue> TopObject()
    {
        QMap<QByteArray, TFormValue> properties;
        Object(&properties);
        if (FToken.Kind != TFormToken::End)
            Malformed(QStringLiteral("text after the last \"end\""));
        return properties;
    }

private:
    void Advance() { FToken = FLexer.Next(); }
    bool IsIdent(const char *Word) const
    {
        return FToken.Kind == TFormToken::Ident && FToken.Text.compare(Word, Qt::CaseInsensitive) == 0;
    }
    bool IsSymbol(char C) const
    {
        return FToken.Kind == TFormToken::Symbol && FToken.Text == QByteArray(1, C);
    }
    void Expect(char C)
    {
        if (!IsSymbol(C))
            Malformed(QStringLiteral("\"%1\" expected").arg(QLatin1Char(C)));
        Advance();
    }

    void Object(QMap<QByteArray, TFormValue> *Properties)
    {
        if (!IsIdent("object") && !IsIdent("inherited") && !IsIdent("inline"))
            Malformed(QStringLiteral("\"object\" expected"));
        Advance();
        if (FToken.Kind != TFormToken::Ident)
            Malformed(QStringLiteral("object name expected"));
        Advance();
        if (IsSymbol(':')) {
            Advance();
            if (FToken.Kind != TFormToken::Ident)
                Malformed(QStringLiteral("class name expected"));
            Advance();
        }
        if (IsSymbol('[')) {
            while (!IsSymbol(']') && FToken.Kind != TFormToken::End)
                Advance();
            Expect(']');
        }
        for (;;) {
            if (IsIdent("end")) {
                Advance();
                return;
            }
            if (IsIdent("object") || IsIdent("inherited") || IsIdent("inline")) {
                Object(nullptr);
                continue;
            }
            if (FToken.Kind != TFormToken::Ident)
                Malformed(QStringLiteral("property name or \"end\" expected"));
            const QByteArray name = FToken.Text;
            Advance();
            Expect('=');
            TFormValue value = Value();
            if (Properties)
                Properties->insert(name.toLower(), value);
        }
    }

    TFormValue Value()
    {
        TFormValue v;
        switch (FToken.Kind) {
        case TFormToken::Ident:
            v.Kind = TFormValue::Ident;
            v.Text = FToken.Text;
            Advance();
            return v;
        case TFormToken::Number:
            v.Kind = TFormValue::Number;
            v.Text = FToken.Text;
            Advance();
            return v;
        case TFormToken::String:
            v.Kind = TFormValue::String;
            v.Value = FToken.Value;
            Advance();
            return v;
        case TFormToken::End:
            Malformed(QStringLiteral("value expected"));
        case TFormToken::Symbol:
            break;
        }
        if (IsSymbol('(')) {
            Advance();
            v.Kind = TFormValue::List;
            while (!IsSymbol(')')) {
                if (FToken.Kind == TFormToken::End)
                    Malformed(QStringLiteral("\")\" expected"));
                const TFormValue item = Value();
                v.Lines << (item.Kind == TFormValue::String ? item.Value : QString::fromLatin1(item.Text));
            }
            Advance();
        } else if (IsSymbol('[')) {
            Advance();
            while (!IsSymbol(']')) {
                if (FToken.Kind != TFormToken::Ident && !IsSymbol(','))
                    Malformed(QStringLiteral("\"]\" expected"));
                Advance();
            }
            Advance();
        } else if (IsSymbol('{')) {
            FLexer.SkipBinary();
            Advance();
        } else if (IsSymbol('<')) {
            Advance();
            while (!IsSymbol('>')) {
                if (!IsIdent("item"))
                    Malformed(QStringLiteral("\"item\" or \">\" expected"));
                Advance();
                while (!IsIdent("end")) {
                    if (FToken.Kind != TFormToken::Ident)
                        Malformed(QStringLiteral("property name or \"end\" expected"));
                    Advance();
                    Expect('=');
                    Value();
                }
                Advance();
            }
            Advance();
        } else {
            Malformed(QStringLiteral("value expected"));
        }
        return v;
    }

    TFormLexer FLexer;
    TFormToken FToken;
};

std::optional<TFormValue> Take(const QMap<QByteArray, TFormValue> &Properties, const char *Name)
{
    const auto it = Properties.find(QByteArray(Name).toLower());
    if (it == Properties.end())
        return std::nullopt;
    return *it;
}

QString StringOf(const TFormValue &V, const char *Name)
{
    if (V.Kind != TFormValue::String)
        Malformed(QStringLiteral("%1 must be a string").arg(QLatin1String(Name)));
    return V.Value;
}

QStringList LinesOf(const TFormValue &V, const char *Name)
{
    if (V.Kind != TFormValue::List)
        Malformed(QStringLiteral("%1 must be a list").arg(QLatin1String(Name)));
    return V.Lines;
}

bool BoolOf(const TFormValue &V, const char *Name)
{
    if (V.Kind == TFormValue::Ident && V.Text.compare("True", Qt::CaseInsensitive) == 0)
        return true;
    if (V.Kind == TFormValue::Ident && V.Text.compare("False", Qt::CaseInsensitive) == 0)
        return false;
    Malformed(QStringLiteral("%1 must be True or False").arg(QLatin1String(Name)));
}

double NumberOf(const TFormValue &V, const char *Name)
{
    bool ok = false;
    const double value = V.Kind == TFormValue::Number ? V.Text.toDouble(&ok) : 0;
    if (!ok)
        Malformed(QStringLiteral("%1 must be a number").arg(QLatin1String(Name)));
    return value;
}

int IntegerOf(const TFormValue &V, const char *Name)
{
    bool ok = false;
    const int value = V.Kind == TFormValue::Number ? V.Text.toInt(&ok) : 0;
    if (!ok)
        Malformed(QStringLiteral("%1 must be an integer").arg(QLatin1String(Name)));
    return value;
}

void ApplyProperties(const QMap<QByteArray, TFormValue> &P, QWidget *Control)
{
    if (auto *selector = qobject_cast<TDateTimeSelector *>(Control)) {
        if (const auto v = Take(P, "DateTime"))
            selector->SetDateTime(NumberOf(*v, "DateTime"));
    }
    if (auto *group = qobject_cast<TRadioGroup *>(Control)) {
        if (const auto v = Take(P, "ItemIndex"))
            group->SetItemIndex(IntegerOf(*v, "ItemIndex"));
    }
    if (auto *edit = qobject_cast<QLineEdit *>(Control)) {
        // A recorded text the edit could not take by typing leaves the edit as it is.
        if (const auto v = Take(P, "Text"))
            SetAdmittedText(edit, StringOf(*v, "Text"));
    }
    if (auto *combo = qobject_cast<QComboBox *>(Control)) {
        if (const auto v = Take(P, "Items.Strings")) {
            combo->clear();
            combo->addItems(LinesOf(*v, "Items.Strings"));
        }
        if (const auto v = Take(P, "ItemIndex"))
            combo->setCurrentIndex(IntegerOf(*v, "ItemIndex"));
        if (const auto v = Take(P, "Text"); v && combo->isEditable())
            combo->setEditText(StringOf(*v, "Text"));
    }
    if (auto *list = qobject_cast<QListWidget *>(Control)) {
        if (const auto v = Take(P, "Items.Strings")) {
            list->clear();
            list->addItems(LinesOf(*v, "Items.Strings"));
        }
        if (const auto v = Take(P, "ItemIndex"))
            list->setCurrentRow(IntegerOf(*v, "ItemIndex"));
    }
    if (auto *button = qobject_cast<QAbstractButton *>(Control); button && button->isCheckable()) {
        if (const auto v = Take(P, "Checked"))
            button->setChecked(BoolOf(*v, "Checked"));
        auto *check = qobject_cast<QCheckBox *>(Control);
        if (const auto v = Take(P, "State"); v && check) {
            static const QMap<QByteArray, Qt::CheckState> states{{"cbunchecked", Qt::Unchecked},
                                                                 {"cbchecked", Qt::Checked},
                                                                 {"cbgrayed", Qt::PartiallyChecked}};
            if (v->Kind != TFormValue::Ident || !states.contains(v->Text.toLower()))
                Malformed(QStringLiteral("State must be cbUnchecked, cbChecked or cbGrayed"));
            const Qt::CheckState state = states.value(v->Text.toLower());
            if (state == Qt::PartiallyChecked)
                check->setTristate(true);
            check->setCheckState(state);
        }
    }
    if (auto *plain = qobject_cast<QPlainTextEdit *>(Control)) {
        if (const auto v = Take(P, "Lines.Strings"))
            plain->setPlainText(LinesOf(*v, "Lines.Strings").join(QLatin1Char('\n')));
    }
    if (auto *rich = qobject_cast<QTextEdit *>(Control)) {
        if (const auto v = Take(P, "Lines.Strings"))
            rich->setPlainText(LinesOf(*v, "Lines.Strings").join(QLatin1Char('\n')));
    }
    if (auto *picker = qobject_cast<QDateTimeEdit *>(Control)) {
        if (const auto v = Take(P, "Date")) {
            // A day number far outside the dates a picker holds is no date (and no 64-bit day count).
            const double day = std::floor(NumberOf(*v, "Date"));
            if (!(std::fabs(day) <= 3e6))
                Malformed(QStringLiteral("Date out of range"));
            picker->setDate(DateZero.addDays(static_cast<qint64>(day)));
        }
        if (const auto v = Take(P, "Time")) {
            const double day = NumberOf(*v, "Time");
            if (!std::isfinite(day))
                Malformed(QStringLiteral("Time out of range"));
            const double fraction = day - std::floor(day);
            picker->setTime(QTime(0, 0).addMSecs(static_cast<int>(std::nearbyint(fraction * 86400000.0))));
        }
    }
    if (auto *spin = qobject_cast<QSpinBox *>(Control)) {
        if (const auto v = Take(P, "Value"))
            spin->setValue(IntegerOf(*v, "Value"));
    }
    if (auto *spin = qobject_cast<QDoubleSpinBox *>(Control)) {
        if (const auto v = Take(P, "Value"))
            spin->setValue(NumberOf(*v, "Value"));
    }
    if (auto *slider = qobject_cast<QAbstractSlider *>(Control)) {
        if (const auto v = Take(P, "Position"))
            slider->setValue(IntegerOf(*v, "Position"));
    }
    if (auto *bar = qobject_cast<QProgressBar *>(Control)) {
        if (const auto v = Take(P, "Position"))
            bar->setValue(IntegerOf(*v, "Position"));
    }
}

bool IsGrid(const QWidget *Control)
{
    return qobject_cast<const QTableView *>(Control) != nullptr;
}

} // namespace

QByteArray ComponentToText(const QWidget *Control)
{
    if (!Control)
        return {};
    TFormWriter w;
    if (!IsGrid(Control)) {
        if (auto *edit = qobject_cast<const QLineEdit *>(Control))
            w.Property("Text", QuotedText(edit->text()));
        if (auto *selector = qobject_cast<const TDateTimeSelector *>(Control))
            w.Property("DateTime", FloatText(selector->DateTime()));
        if (auto *group = qobject_cast<const TRadioGroup *>(Control))
            w.Property("ItemIndex", QByteArray::number(group->ItemIndex()));
        if (auto *button = qobject_cast<const QAbstractButton *>(Control); button && button->isCheckable()) {
            w.Property("Checked", button->isChecked() ? "True" : "False");
            if (auto *check = qobject_cast<const QCheckBox *>(Control)) {
                const Qt::CheckState s = check->checkState();
                w.Property("State", s == Qt::Checked     ? "cbChecked"
                                    : s == Qt::Unchecked ? "cbUnchecked"
                                                         : "cbGrayed");
            }
        }
        if (auto *combo = qobject_cast<const QComboBox *>(Control)) {
            w.Property("Text", QuotedText(combo->currentText()));
            w.Property("ItemIndex", QByteArray::number(combo->currentIndex()));
            w.Strings("Items.Strings", ItemsOf(combo));
        }
        if (auto *list = qobject_cast<const QListWidget *>(Control)) {
            w.Property("ItemIndex", QByteArray::number(list->currentRow()));
            w.Strings("Items.Strings", ItemsOf(list));
        }
        if (auto *plain = qobject_cast<const QPlainTextEdit *>(Control))
            w.Strings("Lines.Strings", plain->toPlainText().split(QLatin1Char('\n')));
        if (auto *rich = qobject_cast<const QTextEdit *>(Control))
            w.Strings("Lines.Strings", rich->toPlainText().split(QLatin1Char('\n')));
        if (auto *picker = qobject_cast<const QDateTimeEdit *>(Control)) {
            w.Property("Date", FloatText(static_cast<double>(DateZero.daysTo(picker->date()))));
            w.Property("Time", FloatText(picker->time().msecsSinceStartOfDay() / 86400000.0));
        }
        if (auto *spin = qobject_cast<const QSpinBox *>(Control))
            w.Property("Value", QByteArray::number(spin->value()));
        if (auto *spin = qobject_cast<const QDoubleSpinBox *>(Control))
            w.Property("Value", QByteArray::number(spin->value(), 'g', 17));
        if (auto *slider = qobject_cast<const QAbstractSlider *>(Control))
            w.Property("Position", QByteArray::number(slider->value()));
        if (auto *bar = qobject_cast<const QProgressBar *>(Control))
            w.Property("Position", QByteArray::number(bar->value()));
    }
    const QByteArray name = Control->objectName().toLatin1();
    return "object " + (name.isEmpty() ? QByteArray("Control") : name) + ": " + ClassNameOf(Control) +
           "\r\n" + w.FText + "end\r\n";
}

QWidget *TextToComponent(const QByteArray &Text, QWidget *Control)
{
    if (!Control || IsGrid(Control))
        return Control;
    TFormParser parser(Text);
    const QMap<QByteArray, TFormValue> properties = parser.TopObject();
    ApplyProperties(properties, Control);
    return Control;
}
