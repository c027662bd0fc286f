/*
 * Edits a short printout text in which a wrapped line is wholly bold or wholly plain, and converts
 * it between the editor's blocks, RTF files and the escape-marked lines that go into packets.
 * WrapParagraph is the one rule of line breaking, and display, bold clicks and output share it.
 * PrinterTypeChange sets the width, bold scale and font size that the other steps read. A user's
 * edit passes from contentsChange to RTFChange, then through BreakLines, the length limit and
 * NormaliseLines, while the FApplying counter keeps the code's own edits from coming back in. The
 * two spec frames embed the editor and put its bytes into their state before packets are built.
 */
#include "FrameRTFEditor.h"

#include "Common.IniFile.h"
#include "Common.SaveFile.h"
#include "ConsoleControls.h"
#include "DQX210.h"
#include "DateTimeSelector.h"
#include "FileChooser.h"
#include "FrameBasic.Settings.h"
#include "FrameDescription.h"
#include "FramePrintingDeviceDetector.h"
#include "MessageBoxes.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

// ---- the pure parts ----

const QList<TPrinterTypeEntry> &PrinterTypeTable()
{
    // The order of the rows matters: a row's index is also its index in the PrinterType box, the
    // entry that Detect selects and the position tested in PrinterTypeChange. Two rows may share a
    // width and differ in the bold scale (48 comes with 1 and with 2), so a row is recognised by
    // its whole text and not by its number.
    static const QList<TPrinterTypeEntry> table{
        {"18 znaków (DP 630)", 18, 2},
        {"22 znaki (LT482 - HALVOR)", 22, 1},
        {"33 znaki (FTP634 - HERON)", 33, 1},
        {"40 znaków (DP 614)", 40, 2},
        {"48 znaków (LT286 - SMEW)", 48, 1},
        {"22 znaki (MLT288 - OUZEL MOBIL)", 22, 1},
        {"44 znaki (LT483 - PLOVER, EGRET, EGRET E)", 44, 2},
        {"48 znaków (SKUA E, VIREO E)", 48, 2},
        {"64 znaki (EIDERE, EIDER ONLINE, EIDER II ONLINE, DUNLIN)", 64, 2},
        {"44 znaki (EIDERE, EIDER ONLINE, EIDER II ONLINE, DUNLIN)", 44, 2},
        {"42 znaki (SKUA LAN E, VIREO LAN E, SKUA ONLINE, VIREO ONLINE, TOWHEE, PIPIT)", 42, 2},
    };
    return table;
}

// A table entry is matched first, without regard to case. Otherwise the digits of the text give
// the width, held within 18 to 85, and the bold scale keeps the struct's default. So "30 znaków"
// gives 30 and "100 znaków" gives 85 with the text changed to "85 znaków". A text with no digits
// returns the default width.
TPrinterWidth WidthOf(const QString &Text)
{
    TPrinterWidth w;
    w.Text = Text;
    const QList<TPrinterTypeEntry> &table = PrinterTypeTable();
    for (int i = 0; i < table.size(); ++i)
        if (QString::fromUtf8(table[i].Text).compare(Text, Qt::CaseInsensitive) == 0) {
            w.Entry = i;
            w.CharsPerLine = table[i].CharsPerLine;
            w.BoldScale = table[i].BoldScale;
            return w;
        }
    QString digits;
    // Digits are joined from anywhere in the text, so "a4b8" reads as 48. The test against 128
    // leaves out the digits of other scripts, which isDigit accepts too.
    for (const QChar c : Text)
        if (c.isDigit() && c.unicode() < 128)
            digits += c;
    if (digits.isEmpty())
        return w;
    // A long run of digits reads as more than the most, whatever its value.
    bool ok = false;
    const qlonglong n = digits.size() > 9 ? 1000000000LL : digits.toLongLong(&ok);
    w.CharsPerLine = int(std::clamp<qlonglong>(n, 18, 85));
    // Only a number that was lowered is written back; "10" counts as 18 but stays "10", so that a
    // number still being typed is not replaced. A text that starts with no digit gets the number
    // in front: "x100" becomes "85x100", which reads back as the same text, so the correction
    // settles after one pass.
    if (w.CharsPerLine < n) {
        int lead = 0;
        while (lead < Text.size() && Text[lead].isDigit())
            ++lead;
        w.Text = QString::number(w.CharsPerLine) + Text.mid(lead);
    }
    return w;
}

// Greedy wrapping in printer columns, where a bold character takes BoldScale of them. The lines
// cover the text without gaps, so each line's end is the next one's start, blanks included. With 5
// columns "ab cdef" gives {0,3} and {3,4}: the "e" no longer fits and the break falls after the
// blank. A word with no blank before it on the line is cut where the width runs out.
QList<TWrappedLine> WrapParagraph(const QString &Text, const QList<bool> &Bold, int CharsPerLine,
                                  int BoldScale)
{
    QList<TWrappedLine> lines;
    const int n = int(Text.size());
    const int width = std::max(1, CharsPerLine);
    // Bold may be shorter than the text; characters beyond its end count as not bold. The scale is
    // held to at least one column.
    auto wide = [&](int i) { return i < Bold.size() && Bold[i] ? std::max(1, BoldScale) : 1; };
    int start = 0, used = 0, afterBlank = -1;
    for (int i = 0; i < n; ++i) {
        if (Text[i] == QLatin1Char(' ')) {
            // A blank never starts a line of its own: it hangs at the end of the line it follows.
            used += wide(i);
            afterBlank = i + 1;
            continue;
        }
        // A loop, because one break may not be enough: with 5 columns and a scale of 2, " bcde"
        // followed by a bold "f" first breaks after the blank, and the remaining 4 columns plus 2
        // still do not fit, so a second break falls before the "f". The test i > start ends it and
        // lets a character wider than the whole line stand alone.
        while (used + wide(i) > width && i > start) {
            const int end = afterBlank > start ? afterBlank : i;
            lines.append({start, end - start});
            start = end;
            afterBlank = -1;
            used = 0;
            // The characters already passed since the blank move to the new line, so their columns
            // are counted again.
            for (int k = start; k < i; ++k)
                used += wide(k);
        }
        used += wide(i);
    }
    // The last line is added even when it is empty, so an empty paragraph gives one line {0,0} and
    // keeps its place in the printout.
    lines.append({start, n - start});
    return lines;
}

namespace {

// A character as the RTF writer puts it.
QByteArray RTFChar(QChar C)
{
    const ushort u = C.unicode();
    if (u == '\\' || u == '{' || u == '}')
        return QByteArray("\\") + char(u);
    if (u < 128)
        return QByteArray(1, char(u));
    const QByteArray bytes = console::ToBytes(QString(C));
    // A real question mark has already been returned above, so one found here is taken to mean
    // that the byte encoding lacks the character.
    if (bytes.size() == 1 && bytes[0] != '?')
        return "\\'" + bytes.toHex();
    return "\\u" + QByteArray::number(qint16(u)) + '?';
}

} // namespace

// Paragraphs are written with their own alignment and with bold switched only where it changes.
// What it writes stays within what ReadRTF understands, so a saved text can be opened again. An
// empty list gives the header and the closing brace alone.
QByteArray WriteRTF(const QList<TRTFParagraph> &Paragraphs)
{
    QByteArray out =
        "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fmodern\\fcharset238 Courier New;}}\r\n"
        "\\viewkind4\\uc1";
    for (qsizetype p = 0; p < Paragraphs.size(); ++p) {
        const TRTFParagraph &para = Paragraphs[p];
        out += "\\pard";
        if (para.Align & Qt::AlignHCenter)
            out += "\\qc";
        else if (para.Align & (Qt::AlignRight | Qt::AlignTrailing))
            out += "\\qr";
        // The blank at the end closes the control word. Without it a paragraph starting with "5"
        // would turn "\fs20" into "\fs205" and lose its first character.
        out += "\\f0\\fs20 ";
        bool bold = false;
        for (qsizetype i = 0; i < para.Text.size(); ++i) {
            const bool b = i < para.Bold.size() && para.Bold[i];
            if (b != bold) {
                out += b ? "\\b " : "\\b0 ";
                bold = b;
            }
            out += RTFChar(para.Text[i]);
        }
        // Bold outlasts "\par" and "\pard" when read, while the next paragraph starts here with
        // bold taken as off. Without this it would run on into that paragraph. No blank is needed,
        // as the backslash of "\par" ends the word.
        if (bold)
            out += "\\b0";
        // Every paragraph ends with "\par", as the Windows control writes it: an empty last paragraph is
        // then still read back.
        out += "\\par\r\n";
    }
    out += "}\r\n";
    return out;
}

// Reads the RTF in one pass, keeping text, bold and alignment and passing over control words it
// does not know. It returns false, with the list emptied, when the data does not begin with the
// RTF mark; OpenRTFClick then takes it as plain text. On true the list holds at least one
// paragraph. Surplus or missing closing braces do not stop it.
bool ReadRTF(const QByteArray &Data, QList<TRTFParagraph> &Paragraphs)
{
    Paragraphs.clear();
    if (!Data.trimmed().startsWith("{\\rtf"))
        return false;
    struct TGroupState {
        bool Bold = false;
        bool Skip = false;
        int Uc = 1;
    };
    // The bottom entry is not popped, so back() stays valid even after too many closing braces. A
    // size of 2 means the document's own group, and larger sizes mean groups within it.
    QList<TGroupState> stack{TGroupState{}};
    TRTFParagraph para;
    Qt::Alignment align = Qt::AlignLeft;
    // Characters after a \uN that stand in for it; a control word or a group's end ends them.
    qint64 skipChars = 0;
    // A destination that opens its own group skips that group. One written bare, after other words of its
    // group, skips only the groups that follow it there, never the rest of the document.
    bool groupStart = false;
    // The stack size at which a bare destination was met, or -1 when none is in force.
    qsizetype bareDepth = -1;
    // Called with one character at a time, since one call uses up one unit of a fallback. The
    // count comes before the filter of control characters, so a dropped character is still
    // counted, while text in a skipped group is not.
    auto put = [&](const QString &Text) {
        if (stack.back().Skip)
            return;
        if (skipChars > 0) {
            --skipChars;
            return;
        }
        // No control character reaches the editor (a NUL, a printer escape, C1 codes), nor half a pair.
        for (const QChar ch : Text) {
            const char16_t u = ch.unicode();
            if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || ch.isSurrogate())
                continue;
            para.Text += ch;
            para.Bold.append(stack.back().Bold);
        }
    };
    // A token of the group's own level: the group no longer starts, and a bare destination's skip ends.
    auto token = [&] {
        groupStart = false;
        if (bareDepth == stack.size())
            bareDepth = -1;
    };
    // The alignment is kept outside the paragraph and outside the group stack, so it carries on
    // into the following paragraphs, and past a closing brace, until another word sets it.
    auto endParagraph = [&] {
        para.Align = align;
        Paragraphs.append(para);
        para = TRTFParagraph();
    };
    const qsizetype n = Data.size();
    for (qsizetype i = 0; i < n;) {
        const char c = Data[i];
        if (c == '{') {
            skipChars = 0;
            // The new group starts with a copy of its parent's state. Groups inside a skipped one
            // are therefore skipped too, and the closing brace brings back the bold and fallback
            // length that held before.
            stack.append(stack.back());
            groupStart = true;
            ++i;
            // "{\*\dest ...}" is a destination to skip, and so is a group after a bare destination.
            if (Data.mid(i, 2) == "\\*" || bareDepth == stack.size() - 1)
                stack.back().Skip = true;
            continue;
        }
        if (c == '}') {
            skipChars = 0;
            if (stack.size() > 1)
                stack.removeLast();
            // Closing the group in which the bare destination stood ends its skip. Closing a group
            // inside it leaves the sizes equal, so a further group directly after it is skipped as
            // well.
            if (bareDepth > stack.size())
                bareDepth = -1;
            groupStart = false;
            ++i;
            continue;
        }
        // Raw line breaks are not text in RTF. They do not count as a token either, so a
        // destination may follow its brace on the next line.
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            token();
            put(console::FromBytes(QByteArray(1, c)));
            ++i;
            continue;
        }
        // A control word, symbol or escape.
        ++i;
        // A lone backslash at the end of the data stops the reading; the text gathered so far is
        // still added below.
        if (i >= n)
            break;
        const char d = Data[i];
        if (d == '\\' || d == '{' || d == '}') {
            token();
            put(QString(QLatin1Char(d)));
            ++i;
            continue;
        }
        if (d == '\'') {
            token();
            // Two hex digits make a byte of code page 1250; anything else is no character (but still one
            // that a \uN's fallback counts).
            const QByteArray hex = Data.mid(i + 1, 2);
            const bool digits = hex.size() == 2 && std::isxdigit(static_cast<unsigned char>(hex[0])) &&
                                std::isxdigit(static_cast<unsigned char>(hex[1]));
            put(digits ? console::FromBytes(QByteArray::fromHex(hex)) : QString(QChar(0)));
            // With bad digits only the apostrophe is passed over, so the two characters after it
            // are read as ordinary text: "\'zz" leaves "zz".
            i += digits ? 3 : 1;
            continue;
        }
        // Symbols other than the escapes above give no character. The asterisk leaves groupStart
        // set, because the destination's name comes after it.
        if (!std::isalpha(static_cast<unsigned char>(d))) {
            if (d != '*')
                token();
            ++i; // "\~", "\-", "\*" and the like
            continue;
        }
        qsizetype j = i;
        while (j < n && std::isalpha(static_cast<unsigned char>(Data[j])))
            ++j;
        const QByteArray word = Data.mid(i, j - i);
        qsizetype k = j;
        if (k < n && (Data[k] == '-' || std::isdigit(static_cast<unsigned char>(Data[k])))) {
            ++k;
            while (k < n && std::isdigit(static_cast<unsigned char>(Data[k])))
                ++k;
        }
        const bool hasParam = k > j;
        bool paramOk = false;
        const qint64 wide = hasParam ? Data.mid(j, k - j).toLongLong(&paramOk) : 0;
        // A missing number, a lone minus sign or a number beyond the int range reads as 0. The
        // word "u" tests the wide value itself, so there an unusable number is not taken for
        // character 0.
        const int param = paramOk && wide >= INT_MIN && wide <= INT_MAX ? int(wide) : 0;
        // One blank belongs to the control word as its end; a second one is text.
        if (k < n && Data[k] == ' ')
            ++k;
        i = k;
        static const QList<QByteArray> destinations{
            "fonttbl",   "colortbl",          "stylesheet", "info",    "pict",     "header",   "footer",
            "listtable", "listoverridetable", "generator",  "rsidtbl", "xmlnstbl", "themedata"};
        // A control word ends the fallback of a \uN before it.
        skipChars = 0;
        // Taken before token() clears it, as the word itself is also a token of the group.
        const bool opensGroup = groupStart;
        token();
        // "{\fonttbl{\f0 X;}}" inside the document sets Skip on its own group and so on the inner
        // one. In "{\rtf1\fonttbl{\f0 X;}Hello" the destination is bare: the group after it is
        // skipped, and the "H" ends the skip, so "Hello" is kept. The depth is set after token(),
        // which would otherwise clear it at once.
        if (destinations.contains(word)) {
            // The document's own group is never skipped whole: a destination there is bare.
            if (opensGroup && stack.size() > 2)
                stack.back().Skip = true;
            else
                bareDepth = stack.size();
        } else if (word == "par" || word == "line") {
            if (!stack.back().Skip)
                endParagraph();
        } else if (word == "pard") {
            align = Qt::AlignLeft;
        } else if (word == "ql") {
            align = Qt::AlignLeft;
        } else if (word == "qc") {
            align = Qt::AlignHCenter;
        } else if (word == "qr") {
            align = Qt::AlignRight;
        } else if (word == "b") {
            // "\b" and "\b1" turn bold on and "\b0" turns it off, until the end of the group.
            stack.back().Bold = !hasParam || param != 0;
        } else if (word == "plain") {
            stack.back().Bold = false;
        } else if (word == "uc") {
            stack.back().Uc = std::max(param, 0);
        } else if (word == "u") {
            // A signed 16-bit value; one beyond it (or no number) is no character. Its fallback is skipped
            // either way.
            if (hasParam && paramOk && wide >= -32768 && wide <= 65535)
                put(QString(QChar(char16_t(wide < 0 ? wide + 65536 : wide))));
            skipChars = stack.back().Uc;
        } else if (word == "tab") {
            put(QStringLiteral(" "));
        }
    }
    // The text after the last "\par" is a paragraph when it holds anything.
    if (!para.Text.isEmpty() || Paragraphs.isEmpty()) {
        para.Align = align;
        Paragraphs.append(para);
    }
    return true;
}

// ---- the editor ----

namespace {

const QString EditorFontFamily = QStringLiteral("Liberation Mono");
// Compared with the document's characterCount less one, so a paragraph break counts as one
// character.
const int MaxEditorChars = 450;

// Sizes in whole pixels: a point size is rounded to pixels by the font engine, so a bold line at twice the
// point size would not be exactly twice as wide.
QFont EditorFont(int PixelSize)
{
    QFont font(EditorFontFamily);
    font.setStyleHint(QFont::TypeWriter);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setPixelSize(PixelSize);
    return font;
}

// The width of one column. The digit stands for other characters because the font is asked for as
// a fixed-width one.
double Advance(int PixelSize)
{
    return QFontMetricsF(EditorFont(PixelSize)).horizontalAdvance(QLatin1Char('0'));
}

// The whole format of a character of the editor: the font, its weight and its size.
QTextCharFormat LineFormat(bool Bold, int PixelSize)
{
    // Family, hinting and pixel size must agree with EditorFont, or the widths measured by Advance
    // would not be those of the text on screen.
    QTextCharFormat format;
    format.setFontFamilies({EditorFontFamily});
    format.setFontStyleHint(QFont::TypeWriter);
    format.setFontHintingPreference(QFont::PreferNoHinting);
    format.setFontWeight(Bold ? QFont::Bold : QFont::Normal);
    // QTextCharFormat has a setter for the point size but none for the pixel size, so the property
    // is set directly.
    format.setProperty(QTextFormat::FontPixelSize, PixelSize);
    return format;
}

// One flag for each character of the block, in the order of block.text(), so positions in both can
// be used together. An empty block gives an empty list, and callers therefore read it with value()
// or a length test.
QList<bool> BoldOf(const QTextBlock &Block)
{
    QList<bool> bold;
    for (QTextBlock::iterator it = Block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        const bool b = f.charFormat().fontWeight() >= QFont::Bold;
        for (int i = 0; i < f.length(); ++i)
            bold.append(b);
    }
    return bold;
}

// The hint also serves as the accessible name, because the faces of several buttons are mere
// symbols.
QToolButton *SpeedButton(QWidget *Parent, const QString &Name, const QString &Text, const QString &Hint)
{
    auto *b = new QToolButton(Parent);
    b->setObjectName(Name);
    b->setText(Text);
    b->setToolTip(Hint);
    b->setAccessibleName(Hint);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

} // namespace

TRTFEditorFrame::TRTFEditorFrame(QWidget *Parent) : TSendAndReadFrame(Parent)
{
    setObjectName(QStringLiteral("RTFEditorFrame"));
    Title->setText(QStringLiteral("Ilość znaków (typ mechanizmu drukującego)"));
    Title->hide();
    TFormBuilder form(this, Content);
    PrinterType =
        form.Combo(QStringLiteral("PrinterType"), QStringLiteral("Szerokość linii"), PrinterTypeNames(), 8);
    PrinterType->setToolTip(QStringLiteral("Ilość znaków w linii"));
    // The entries name many models: the box need not be as wide as the longest (its list still is).
    PrinterType->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    PrinterType->setMinimumContentsLength(20);

    auto *tools = new QWidget(this);
    tools->setObjectName(QStringLiteral("RTFTools"));
    auto *row = new QHBoxLayout(tools);
    row->setContentsMargins(0, 0, 0, 0);
    Bold = SpeedButton(tools, QStringLiteral("Bold"), QStringLiteral("B"), QStringLiteral("Pogrubienie"));
    Bold->setCheckable(true);
    QFont boldFont = Bold->font();
    boldFont.setBold(true);
    Bold->setFont(boldFont);
    LeftJustify = SpeedButton(tools, QStringLiteral("LeftJustify"), QStringLiteral("⇤"),
                              QStringLiteral("Wyrównanie do lewej"));
    Center =
        SpeedButton(tools, QStringLiteral("Center"), QStringLiteral("↔"), QStringLiteral("Wysrodkowanie"));
    RightJustify = SpeedButton(tools, QStringLiteral("RightJustify"), QStringLiteral("⇥"),
                               QStringLiteral("Wyrównanie do prawej"));
    for (QToolButton *b : {LeftJustify, Center, RightJustify})
        b->setCheckable(true);
    // The exclusive group unchecks the other two alignment buttons when one is checked, so
    // ShowButtonStates needs to check just one.
    auto *group = new QButtonGroup(tools);
    group->setExclusive(true);
    group->addButton(LeftJustify);
    group->addButton(Center);
    group->addButton(RightJustify);
    LeftJustify->setChecked(true);
    OpenRTF = SpeedButton(tools, QStringLiteral("OpenRTF"), QStringLiteral("Otwórz"),
                          QStringLiteral("Otwórz plik z naglówkiem..."));
    SaveRTF = SpeedButton(tools, QStringLiteral("SaveRTF"), QStringLiteral("Zapisz"),
                          QStringLiteral("Zapisz naglówek do pliku..."));
    for (QToolButton *b : {Bold, LeftJustify, Center, RightJustify, OpenRTF, SaveRTF})
        row->addWidget(b);
    row->addStretch(1);
    form.Layout()->addRow(tools);

    Ruler = form.Memo(QStringLiteral("Ruler"), QString());
    Ruler->setReadOnly(true);
    Ruler->setEnabled(false);
    Ruler->setLineWrapMode(QPlainTextEdit::NoWrap);
    Ruler->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Ruler->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Ruler->setFocusPolicy(Qt::NoFocus);
    RTF = new QTextEdit(this);
    RTF->setObjectName(QStringLiteral("RTF"));
    RTF->setAcceptRichText(true);
    // The view wraps at a width that PrinterTypeChange sets to CharsPerLine columns, not at the
    // edge of the window. The wrap mode below also cuts a word longer than a line, as
    // WrapParagraph does.
    RTF->setLineWrapMode(QTextEdit::FixedPixelWidth);
    RTF->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Tab leads on to the next control: a tab character means nothing in a printout line.
    RTF->setTabChangesFocus(true);
    Ruler->setTabChangesFocus(true);
    auto *label = new QLabel(QStringLiteral("Tekst"), this);
    label->setObjectName(QStringLiteral("RTFLabel"));
    label->setBuddy(RTF);
    form.Layout()->addRow(label);
    form.Layout()->addRow(RTF);
    LengthNotice = new QLabel(this);
    LengthNotice->setObjectName(QStringLiteral("LengthNotice"));
    LengthNotice->setWordWrap(true);
    LengthNotice->hide();
    form.Layout()->addRow(LengthNotice);

    // Starting the timer again restarts its 20 ms, so a burst of resize events ends in a single
    // recalculation.
    Refresher = new QTimer(this);
    Refresher->setObjectName(QStringLiteral("Refresher"));
    Refresher->setSingleShot(true);
    Refresher->setInterval(20);
    connect(Refresher, &QTimer::timeout, this, [this] { PrinterTypeChange(); });
    connect(PrinterType, &QComboBox::currentIndexChanged, this, [this] { PrinterTypeChange(); });
    // textChanged does not say what changed, so position and counts are stored here for RTFChange,
    // which runs on the signal that follows. Edits made by the code itself are ignored, or they
    // would overwrite the figures of the user's edit.
    connect(RTF->document(), &QTextDocument::contentsChange, this, [this](int At, int Removed, int Added) {
        if (FApplying)
            return;
        FChangeAt = At;
        FChangeRemoved = Removed;
        FChangeAdded = Added;
    });
    connect(RTF, &QTextEdit::textChanged, this, [this] { RTFChange(); });
    connect(RTF, &QTextEdit::cursorPositionChanged, this, [this] { ShowButtonStates(); });
    // The buttons are tied to clicked and not to toggled: setChecked in ShowButtonStates emits no
    // click, so moving the caret does not change the text.
    connect(Bold, &QToolButton::clicked, this, [this] { BoldClick(); });
    connect(LeftJustify, &QToolButton::clicked, this, [this] { AlignClick(Qt::AlignLeft); });
    connect(Center, &QToolButton::clicked, this, [this] { AlignClick(Qt::AlignHCenter); });
    connect(RightJustify, &QToolButton::clicked, this, [this] { AlignClick(Qt::AlignRight); });
    connect(OpenRTF, &QToolButton::clicked, this, [this] { OpenRTFClick(); });
    connect(SaveRTF, &QToolButton::clicked, this, [this] { SaveRTFClick(); });
    // Comes last because it uses the box, the ruler, the editor and the Bold button, and sets the
    // width and font size before the first edit.
    PrinterTypeChange();
}

QStringList TRTFEditorFrame::PrinterTypeNames()
{
    QStringList names;
    for (const TPrinterTypeEntry &entry : PrinterTypeTable())
        names << QString::fromUtf8(entry.Text);
    return names;
}

// Takes over the width of the chosen or typed type, then fits font, ruler, wrap width and text to
// it. It also runs after a resize, since the font size depends on the view's width.
void TRTFEditorFrame::PrinterTypeChange()
{
    const TPrinterWidth width = WidthOf(PrinterType->currentText());
    CharsPerLine = width.CharsPerLine;
    BoldScale = width.BoldScale;
    if (width.Text != PrinterType->currentText() && PrinterType->isEditable()) {
        PrinterType->setEditText(width.Text);
        if (PrinterType->lineEdit())
            PrinterType->lineEdit()->end(false);
    }
    // The row at index 1 has a bold scale of 1 and gets the button by its position alone; other
    // rows need a scale other than 1.
    Bold->setEnabled(PrinterType->currentIndex() == 1 || BoldScale != 1);

    // The largest size up to 10 points (13 pixels) in which CharsPerLine characters fit the editor's width
    // (a quarter character spare).
    const int room = RTF->viewport()->width() - 2 * int(RTF->document()->documentMargin());
    // If a character were 0.6 of the pixel size wide, 40 characters in 280 pixels would need
    // 313.95 at 13, 289.8 at 12 and 265.65 at 11, so 11 is taken. The search stops at 5, where a
    // long line may still be wider than the view.
    FFontSize = 13;
    while (FFontSize > 5 && Advance(FFontSize) * (CharsPerLine + 0.25) > room)
        --FFontSize;
    const double advance = Advance(FFontSize);
    const QFont font = EditorFont(FFontSize);

    QString ruler;
    const QString pattern = console::FromBytes("\xb7\xb7\xb7\xb7\x95");
    // The fifth mark of the pattern differs from the other four, so columns 5, 10, 15 and so on
    // stand out. For 18 characters four patterns make 20, and the last two marks are cut off.
    while (ruler.size() < CharsPerLine)
        ruler += pattern;
    ruler.truncate(CharsPerLine);
    Ruler->setFont(font);
    Ruler->setPlainText(ruler);
    Ruler->setFixedHeight(QFontMetrics(font).lineSpacing() + 2 * Ruler->frameWidth() +
                          2 * int(Ruler->document()->documentMargin()));

    // A counter and not a flag, because NormaliseLines raises it again inside. Without it the
    // formatting below would come back through textChanged as if it were typed.
    ++FApplying;
    RTF->setFont(font);
    // The wrap width includes both document margins, and the quarter character absorbs rounding
    // that could push the last character of a full line down.
    RTF->setLineWrapColumnOrWidth(
        int(std::ceil(advance * (CharsPerLine + 0.25) + 2 * RTF->document()->documentMargin())));
    NormaliseLines();
    --FApplying;
    ShowButtonStates();
}

// Makes each wrapped line bold or plain throughout, after its first character, because the output
// has one bold mark per line. Callers hold FApplying while it formats. New bold takes more columns
// and moves the breaks, so it repeats: with 4 columns, a scale of 2 and only the "a" of "abcdef"
// bold, "abc" turns bold first, then "ab" and "cde", and at last "ab", "cd" and "ef". Eight rounds
// are the limit.
void TRTFEditorFrame::NormaliseLines()
{
    QTextDocument *doc = RTF->document();
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    for (int round = 0; round < 8; ++round) {
        bool changed = false;
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            // The flags are read before the block's formats change, and the lines are worked out
            // from them once. Formatting moves no characters, so the positions stay valid through
            // the inner loop.
            const QList<bool> bold = BoldOf(block);
            for (const TWrappedLine &line : WrapParagraph(block.text(), bold, CharsPerLine, BoldScale)) {
                if (line.Length == 0)
                    continue;
                const bool b = bold.value(line.Start);
                for (int i = line.Start; i < line.Start + line.Length; ++i)
                    if (bold.value(i) != b)
                        changed = true;
                cursor.setPosition(block.position() + line.Start);
                cursor.setPosition(block.position() + line.Start + line.Length, QTextCursor::KeepAnchor);
                cursor.setCharFormat(LineFormat(b, b ? FFontSize * BoldScale : FFontSize));
            }
        }
        // A round that finds no mixed line has still written the formats, so a new font size
        // reaches the text even when no weight changes.
        if (!changed)
            break;
    }
    cursor.endEditBlock();
    // What is typed next takes the size of the caret's line.
    const bool bold = RTF->textCursor().charFormat().fontWeight() >= QFont::Bold;
    ++FApplying;
    RTF->setCurrentCharFormat(LineFormat(bold, bold ? FFontSize * BoldScale : FFontSize));
    --FApplying;
}

// Completes one edit by the user. Line breaks are settled first, because the count and the
// wrapping rest on the resulting blocks, then the excess is removed, and the lines are made
// uniform last.
void TRTFEditorFrame::RTFChange()
{
    if (FApplying)
        return;
    ++FApplying;
    const int added = FChangeAdded, removed = FChangeRemoved, at = FChangeAt;
    FChangeAdded = FChangeRemoved = 0;
    // The bound is the end of what came in. Characters dropped before it move that end to the
    // left, while a break replaced by a block is one character for one and does not.
    const int refused = BreakLines(at + added);
    // At most 450 characters typed: what was just typed or pasted over the limit is taken back from the end
    // of what came in; a longer text set from outside stays whole.
    const int count = RTF->document()->characterCount() - 1;
    const int grown = added - removed;
    if (count > MaxEditorChars && grown > 0) {
        // Ten characters pasted at 100 into a text of 445 give 455: the last five of them, 105 to
        // 110, are removed. In a text of 500 set from outside, one typed character makes 501, and
        // the limit by the growth takes back that one alone.
        const int extra = std::min(count - MaxEditorChars, grown);
        const int end = std::min(at + added - refused, count);
        QTextCursor c(RTF->document());
        c.setPosition(std::max(0, end - extra));
        c.setPosition(end, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    NormaliseLines();
    FChangeAdded = FChangeRemoved = 0;
    --FApplying;
    ShowLengthNotice();
}

// Turns line-breaking characters into real paragraphs and removes other control characters. The
// result is the number removed before Bound, with which RTFChange corrects its end position.
int TRTFEditorFrame::BreakLines(int Bound)
{
    QTextDocument *doc = RTF->document();
    // Positions of the characters to replace, then replaced from the last on, so that the earlier stay.
    QList<QPair<int, bool>> found; // position, becomes a break
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        for (int i = 0; i < text.size(); ++i) {
            const char16_t ch = text[i].unicode();
            // A CR directly before an LF, or at the end of the block, adds no break of its own:
            // "a\r\nb" becomes two paragraphs, not three. A CR between other characters does
            // break.
            const bool lastOfLine = i + 1 == text.size() || text[i + 1] == QChar(u'\n');
            if (ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator || ch == u'\n' || ch == u'\v' ||
                ch == u'\f' || (ch == u'\r' && !lastOfLine))
                found.append({block.position() + i, true});
            else if (ch < 0x20 || ch == 0x7f)
                found.append({block.position() + i, false}); // a tab, the CR of a CR LF, any other control
        }
    }
    int refused = 0;
    for (qsizetype i = found.size() - 1; i >= 0; --i) {
        if (!found[i].second && found[i].first < Bound)
            ++refused;
        QTextCursor c(doc);
        c.setPosition(found[i].first);
        c.setPosition(found[i].first + 1, QTextCursor::KeepAnchor);
        const QTextCharFormat format = c.charFormat();
        c.removeSelectedText();
        // insertBlock takes over the format of the current block, so both halves of a split
        // paragraph keep its alignment.
        if (found[i].second) {
            c.insertBlock();
            c.setCharFormat(format);
        }
    }
    return refused;
}

void TRTFEditorFrame::ShowLengthNotice()
{
    const int count = RTF->document()->characterCount() - 1;
    // The state is compared below with isHidden and not isVisible, because the latter is false for
    // a label whose window is not yet shown.
    const bool tooLong = count > MaxEditorChars;
    if (tooLong)
        LengthNotice->setText(
            QStringLiteral("Tekst ma %1 znaków, więcej niż %2: zostaje cały, ale nic nie można do "
                           "niego dopisać, dopóki nie zostanie skrócony.")
                .arg(count)
                .arg(MaxEditorChars));
    // Hidden and shown only on a change, so that a text within the limit never lays the frame out again.
    if (tooLong != !LengthNotice->isHidden())
        LengthNotice->setVisible(tooLong);
}

void TRTFEditorFrame::FrameResize()
{
    Refresher->start();
}

void TRTFEditorFrame::resizeEvent(QResizeEvent *Event)
{
    TSendAndReadFrame::resizeEvent(Event);
    FrameResize();
}

// Shows the weight and alignment at the caret. An alignment that is neither centred nor right,
// such as justified, is shown as left.
void TRTFEditorFrame::ShowButtonStates()
{
    const QTextCursor c = RTF->textCursor();
    Bold->setChecked(c.charFormat().fontWeight() >= QFont::Bold);
    const Qt::Alignment align = c.blockFormat().alignment();
    if (align & Qt::AlignHCenter)
        Center->setChecked(true);
    else if (align & (Qt::AlignRight | Qt::AlignTrailing))
        RightJustify->setChecked(true);
    else
        LeftJustify->setChecked(true);
}

// Bold applies to the wrapped line that holds the caret, not to the selection. A caret on the
// border of two wrapped lines belongs to the lower one: with {0,3} and {3,4}, offset 3 picks the
// second. Offset 7, the paragraph's end, lies past the last character and picks it through the
// second half of the test.
void TRTFEditorFrame::BoldClick()
{
    const QTextCursor caret = RTF->textCursor();
    const QTextBlock block = caret.block();
    const int offset = caret.position() - block.position();
    for (const TWrappedLine &line : WrapParagraph(block.text(), BoldOf(block), CharsPerLine, BoldScale))
        if (offset >= line.Start &&
            (offset < line.Start + line.Length || line.Start + line.Length == block.text().size())) {
            QTextCursor c(RTF->document());
            c.setPosition(block.position() + line.Start);
            c.setPosition(block.position() + line.Start + line.Length, QTextCursor::KeepAnchor);
            // The click has already switched the button, so its state is the wanted new weight.
            const bool bold = Bold->isChecked();
            const QTextCharFormat format = LineFormat(bold, bold ? FFontSize * BoldScale : FFontSize);
            ++FApplying;
            c.setCharFormat(format);
            // An empty line has no characters to hold the format, so it is given to the editor's
            // caret for what is typed next.
            if (line.Length == 0)
                RTF->setCurrentCharFormat(format);
            --FApplying;
            break;
        }
    ++FApplying;
    // Bold may push characters on to the next line. Standing first there they make that line bold
    // too, so the whole paragraph has to be settled again.
    NormaliseLines();
    --FApplying;
}

void TRTFEditorFrame::AlignClick(Qt::Alignment Align)
{
    // Alignment belongs to the paragraph, so it covers the lines wrapped from it; with a selection
    // it applies to the paragraphs touched.
    RTF->setAlignment(Align);
    ShowButtonStates();
}

// Gives one output line for each wrapped line, with its marks in front: ESC + for bold, ESC | for
// centred and ESC > for right. Centred "ab cdef" in 5 columns gives ESC | "ab " and ESC | "cdef".
// The lines are joined by LF with none at the end, and an empty editor gives no bytes. Wrapped
// lines become separate paragraphs if the result is passed to SetRTFText.
QByteArray TRTFEditorFrame::GetRTFText() const
{
    const QTextDocument *doc = RTF->document();
    if (doc->isEmpty())
        return {};
    QByteArrayList lines;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        const QList<bool> bold = BoldOf(block);
        const Qt::Alignment align = block.blockFormat().alignment();
        for (const TWrappedLine &wrapped : WrapParagraph(text, bold, CharsPerLine, BoldScale)) {
            QByteArray line;
            // An empty line has no first character to be bold.
            if (wrapped.Length > 0 && bold.value(wrapped.Start))
                line += "\x1b+";
            if (align & Qt::AlignHCenter)
                line += "\x1b|";
            else if (align & (Qt::AlignRight | Qt::AlignTrailing))
                line += "\x1b>";
            line += console::ToBytes(text.mid(wrapped.Start, wrapped.Length));
            lines.append(line);
        }
    }
    return lines.join('\n');
}

// The reverse of GetRTFText: a line becomes a paragraph, with its leading marks turned into bold
// and alignment. CR LF endings are accepted as well as LF. An empty value clears the editor.
void TRTFEditorFrame::SetRTFText(const QByteArray &Value)
{
    QList<TRTFParagraph> paragraphs;
    if (!Value.isEmpty())
        for (QByteArray line : Value.split('\n')) {
            if (line.endsWith('\r'))
                line.chop(1);
            TRTFParagraph p;
            bool bold = false;
            // The marks may come in either order, and the last alignment wins. After an ESC with
            // another character only the ESC is dropped and the character stays as text; each turn
            // removes at least one byte, so the loop ends.
            while (line.startsWith('\x1b')) {
                line.remove(0, 1);
                if (line.startsWith('+')) {
                    line.remove(0, 1);
                    bold = true;
                } else if (line.startsWith('>')) {
                    line.remove(0, 1);
                    p.Align = Qt::AlignRight;
                } else if (line.startsWith('|')) {
                    line.remove(0, 1);
                    p.Align = Qt::AlignHCenter;
                }
            }
            p.Text = console::FromBytes(line);
            p.Bold = QList<bool>(p.Text.size(), bold);
            paragraphs.append(p);
        }
    SetParagraphs(paragraphs);
}

// Gives whole paragraphs without the wrapping, so a saved file can be wrapped anew at another
// width. An empty editor gives an empty list.
QList<TRTFParagraph> TRTFEditorFrame::Paragraphs() const
{
    QList<TRTFParagraph> paragraphs;
    const QTextDocument *doc = RTF->document();
    if (doc->isEmpty())
        return paragraphs;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        paragraphs.append({block.text(), BoldOf(block), block.blockFormat().alignment()});
    return paragraphs;
}

// Replaces the whole text. FApplying is held throughout, so RTFChange does not run and the length
// limit cuts nothing; ShowLengthNotice tells the user of an excess instead.
void TRTFEditorFrame::SetParagraphs(const QList<TRTFParagraph> &Paragraphs)
{
    ++FApplying;
    RTF->clear();
    QTextCursor cursor(RTF->document());
    // One edit block, the text inserted in runs of one weight: the document is laid out once, and a long
    // text costs its length (a character a time made the document lay itself out per character).
    cursor.beginEditBlock();
    for (qsizetype i = 0; i < Paragraphs.size(); ++i) {
        const TRTFParagraph &p = Paragraphs[i];
        // A cleared document already has one block, so the first paragraph uses it. A new block
        // takes over the format of the one before, which is why the alignment is set for
        // left-aligned paragraphs too.
        if (i > 0)
            cursor.insertBlock();
        QTextBlockFormat block;
        block.setAlignment(p.Align);
        cursor.setBlockFormat(block);
        const auto boldAt = [&p](qsizetype k) { return k < p.Bold.size() && p.Bold[k]; };
        for (qsizetype k = 0; k < p.Text.size();) {
            const bool bold = boldAt(k);
            qsizetype end = k + 1;
            while (end < p.Text.size() && boldAt(end) == bold)
                ++end;
            // Only the weight is needed here; NormaliseLines reads it and then writes the full
            // format with font and size.
            QTextCharFormat format;
            format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
            cursor.insertText(p.Text.mid(k, end - k), format);
            k = end;
        }
    }
    cursor.endEditBlock();
    // The insertion point goes back to left, not bold, normal size.
    RTF->moveCursor(QTextCursor::Start);
    // The breaks must be made before the lines are normalised, because wrapping works within one
    // block.
    BreakLines();
    NormaliseLines();
    --FApplying;
    ShowButtonStates();
    ShowLengthNotice();
}

void TRTFEditorFrame::OpenRTFClick()
{
    const QString file =
        console::ChooseFile({console::TFileDialogKind::Open,
                             QStringLiteral("Otwórz"),
                             QStringLiteral("Pliki nagłówków (*.vhd);;Wszystkie pliki (*.*)"),
                             QStringLiteral("vhd"),
                             {}});
    if (file.isEmpty())
        return;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        console::TMessageRequest request;
        request.Kind = console::TMessageKind::Error;
        request.Text = QStringLiteral("Nie można otworzyć pliku %1.").arg(QDir::toNativeSeparators(file));
        console::MessageBoxes().Show(request);
        return;
    }
    const QByteArray data = f.readAll();
    QList<TRTFParagraph> paragraphs;
    if (!ReadRTF(data, paragraphs)) {
        // Plain text: its lines, neither bold nor aligned.
        QByteArray text = data;
        text.replace("\r\n", "\n");
        // The last line break ends a line and starts no new one: "a\r\nb\r\n" gives two
        // paragraphs. Further empty lines at the end are kept.
        if (text.endsWith('\n'))
            text.chop(1);
        for (const QByteArray &line : text.split('\n'))
            paragraphs.append({console::FromBytes(line), {}, Qt::AlignLeft});
    }
    SetParagraphs(paragraphs);
    PrinterTypeChange();
}

void TRTFEditorFrame::SaveRTFClick()
{
    const QString file =
        console::ChooseFile({console::TFileDialogKind::Save,
                             QStringLiteral("Zapisz"),
                             QStringLiteral("Pliki nagłówków (*.vhd);;Wszystkie pliki (*.*)"),
                             QStringLiteral("vhd"),
                             {}});
    if (file.isEmpty())
        return;
    // What is saved comes from Paragraphs and not from GetRTFText, so the file holds RTF with no
    // printer marks or wrapped breaks.
    if (!SaveWholeFile(file, WriteRTF(Paragraphs()))) {
        console::TMessageRequest request;
        request.Kind = console::TMessageKind::Error;
        request.Text = QStringLiteral("Nie można zapisać pliku %1.").arg(QDir::toNativeSeparators(file));
        console::MessageBoxes().Show(request);
    }
}

void TRTFEditorFrame::Execute()
{
    Run([this] { Detect(); });
}

// Asks the connected device for its mechanism and selects the matching row of the box. A kind with
// no row leaves the present choice as it is and is reported.
void TRTFEditorFrame::Detect()
{
    using namespace console;
    RequireLink();
    // Reset before the device is asked, so that a detection that breaks off with an exception
    // leaves no kind from an earlier run.
    MechanismKind = UnknownMechanismKind;
    const TMechanismDetection d = DetectMechanismOnLink(*CommunicationObject, TNameTestOrder::Editor);
    MechanismKind = d.Kind;
    // The reading is passed as a function, so the device is asked for this information only if the
    // choice of the entry calls for it.
    const int entry = EditorEntryOfKind(d.Kind, [this] {
        QStringList items;
        CommunicationObject->ReadInfo(3, items);
        return items;
    });
    if (entry < 0) {
        ShowUnknownMechanism();
        return;
    }
    // Setting the index it already has emits no currentIndexChanged, so the refresh is called
    // directly in that case.
    if (PrinterType->currentIndex() == entry)
        PrinterTypeChange();
    else
        PrinterType->setCurrentIndex(entry);
}

void TRTFEditorFrame::SaveToIni(TIniFile &Ini)
{
    const QString section = objectName();
    Ini.BeginUpdate();
    // The section bears the object name, so editors with different names keep apart. It is erased
    // first, so no keys of an earlier, longer text remain beside the new ones.
    Ini.EraseSection(section);
    WriteComboToIni(Ini, section, PrinterType);
    WriteMemoToIni(Ini, section, Ruler);
    WriteRichEditToIni(Ini, section, RTF);
    Ini.EndUpdate();
}

void TRTFEditorFrame::LoadFromIni(TIniFile &Ini)
{
    const QString section = objectName();
    // The type comes first: a changed index runs PrinterTypeChange, which sets the width that
    // NormaliseLines uses below. That call also rewrites the ruler, so the stored ruler has to be
    // read after it.
    ReadComboFromIni(Ini, section, PrinterType);
    Ruler->clear();
    ReadMemoFromIni(Ini, section, Ruler);
    // Set whole: the limit is for what is typed.
    ++FApplying;
    RTF->clear();
    ReadRichEditFromIni(Ini, section, RTF);
    BreakLines();
    NormaliseLines();
    --FApplying;
    ShowLengthNotice();
}

void TRTFEditorFrame::ResetControls()
{
    // Clears the text and leaves the printer type alone. FApplying is not raised, so the change
    // passes through RTFChange, which also updates the length notice.
    RTF->clear();
}

// Creates the editor beside the placeholder control, in the form row just below it. If no form
// under the placeholder's parent holds it, the editor goes to the end of the parent's layout. The
// parent widget owns the editor, so the returned pointer must not outlive it.
TRTFEditorFrame *EmbedRTFEditor(console::TSpecFrameCore &Core, const QString &Placeholder,
                                const QString &Name)
{
    QWidget *label = Core.Control(Placeholder);
    QWidget *host = label->parentWidget();
    auto *editor = new TRTFEditorFrame(host);
    // Replaces the name given by the constructor. The name is also the ini section and the key
    // under which the editor's text stands in the frame state.
    editor->setObjectName(Name);
    for (QFormLayout *form : host->findChildren<QFormLayout *>()) {
        // getWidgetPosition gives row -1 for a form that does not hold the placeholder, and the
        // search goes on to the next one.
        int row = -1;
        QFormLayout::ItemRole role;
        form->getWidgetPosition(label, &row, &role);
        if (row >= 0) {
            form->insertRow(row + 1, editor);
            return editor;
        }
    }
    if (QLayout *layout = host->layout())
        layout->addWidget(editor);
    return editor;
}

// The base class is built before FEditor, which the helper needs, as it looks up the placeholder
// among the frame's controls.
TSpecSendFrameWithEditor::TSpecSendFrameWithEditor(const console::FrameSpec &Spec, const QString &Placeholder,
                                                   const QString &EditorName, QWidget *Parent)
    : TSpecSendFrame(Spec, Parent), FEditor(EmbedRTFEditor(*this, Placeholder, EditorName))
{
}

// Calls TSendFrame's version, past the direct base, and runs the spec's Build here once the
// editor's bytes are in the state.
void TSpecSendFrameWithEditor::BuildPackets(TPackets &Packets)
{
    TSendFrame::BuildPackets(Packets);
    console::TFrameState s = State();
    s.Texts[FEditor->objectName()] = FEditor->GetRTFText();
    for (const QByteArray &packet : Spec().Build(s, Context()))
        AddPacket(Packets, packet);
    // Build receives the state by reference and may change it, so the state is stored back after
    // the packets are made.
    SetState(s);
}

// The editor is a frame of its own, and its Detect works on its own link, so a new link has to be
// passed on to it.
void TSpecSendFrameWithEditor::SetCommunicationObject(TQX210 *Link)
{
    TSpecSendFrame::SetCommunicationObject(Link);
    FEditor->SetCommunicationObject(Link);
}

TSpecSendOrReadFrameWithEditor::TSpecSendOrReadFrameWithEditor(const console::FrameSpec &Spec,
                                                               const QString &Placeholder,
                                                               const QString &EditorName, QWidget *Parent)
    : TSpecSendOrReadFrame(Spec, Parent), FEditor(EmbedRTFEditor(*this, Placeholder, EditorName))
{
}

// The same path as in the send-only frame: the text is taken from the editor at the moment of
// sending, so the state need not follow the typing.
void TSpecSendOrReadFrameWithEditor::BuildSendPackets(TPackets &Packets)
{
    TSendOrReadFrame::BuildSendPackets(Packets);
    console::TFrameState s = State();
    s.Texts[FEditor->objectName()] = FEditor->GetRTFText();
    for (const QByteArray &packet : Spec().Build(s, Context()))
        AddPacket(Packets, packet);
    SetState(s);
}

// The spec leaves a text it has read under the editor's name with "Read" added. From there it is
// moved into the editor, decoded by the link when there is one and otherwise taken as it came.
void TSpecSendOrReadFrameWithEditor::ProcessAnswer(const QByteArray &Answer)
{
    const QString read = FEditor->objectName() + QStringLiteral("Read");
    console::TFrameState before = State();
    // Removed before the answer is processed, so a text found afterwards comes from this answer
    // and an old one cannot overwrite what the user has typed since.
    before.Texts.remove(read);
    SetState(before);
    TSpecSendOrReadFrame::ProcessAnswer(Answer);
    console::TFrameState s = State();
    if (s.Texts.contains(read)) {
        // take() also removes the entry, and the state is stored without it.
        const QByteArray bytes = s.Texts.take(read);
        FEditor->SetRTFText(CommunicationObject ? CommunicationObject->DecodeText(bytes) : bytes);
        SetState(s);
    }
}

void TSpecSendOrReadFrameWithEditor::SetCommunicationObject(TQX210 *Link)
{
    TSpecSendOrReadFrame::SetCommunicationObject(Link);
    FEditor->SetCommunicationObject(Link);
}

// ---- control files ----

void WriteControlsToIni(TIniFile &Ini, const QString &Section, const console::TSpecFrameCore &Core,
                        const QStringList &Names)
{
    Ini.BeginUpdate();
    // The first matching type decides how a control is written, and a widget of no listed type is
    // saved as text. A name without a control gives null, which fails the casts and the last test,
    // and is skipped.
    for (const QString &name : Names) {
        QWidget *w = Core.Control(name);
        if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
            WriteMemoToIni(Ini, Section, memo);
        else if (auto *combo = qobject_cast<QComboBox *>(w))
            WriteComboToIni(Ini, Section, combo);
        else if (auto *box = qobject_cast<QCheckBox *>(w))
            WriteCheckBoxToIni(Ini, Section, box);
        else if (auto *list = qobject_cast<TCheckListBox *>(w))
            WriteCheckListToIni(Ini, Section, list);
        else if (auto *date = qobject_cast<TDateTimeSelector *>(w))
            WriteDateTimeToIni(Ini, Section, date);
        else if (auto *grid = qobject_cast<TStringGrid *>(w))
            WriteGridToIni(Ini, Section, grid);
        else if (w)
            WriteTextToIni(Ini, Section, w);
    }
    Ini.EndUpdate();
}

// Tests the types in the same order as WriteControlsToIni. The two must stay in step, so that a
// control is read in the form in which it was written.
void ReadControlsFromIni(const TIniFile &Ini, const QString &Section, const console::TSpecFrameCore &Core,
                         const QStringList &Names)
{
    for (const QString &name : Names) {
        QWidget *w = Core.Control(name);
        if (auto *memo = qobject_cast<QPlainTextEdit *>(w)) {
            // Cleared before reading, so that no line of its former content remains.
            memo->clear();
            ReadMemoFromIni(Ini, Section, memo);
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            ReadComboFromIni(Ini, Section, combo);
        } else if (auto *box = qobject_cast<QCheckBox *>(w)) {
            ReadCheckBoxFromIni(Ini, Section, box);
        } else if (auto *list = qobject_cast<TCheckListBox *>(w)) {
            ReadCheckListFromIni(Ini, Section, list);
        } else if (auto *date = qobject_cast<TDateTimeSelector *>(w)) {
            ReadDateTimeFromIni(Ini, Section, date);
        } else if (auto *grid = qobject_cast<TStringGrid *>(w)) {
            ReadGridFromIni(Ini, Section, grid);
        } else if (w) {
            ReadTextFromIni(Ini, Section, w);
        }
    }
}

// Opens the ini file, runs Body on it and returns true when both finish. A std::exception from
// either is turned into one error message and false; exceptions of other types pass through. When
// Body fails midway, what it has already done to the controls stays.
bool WithIniFile(const QString &FileName, const QString &ErrorText,
                 const std::function<void(TIniFile &)> &Body)
{
    try {
        TIniFile ini(FileName);
        Body(ini);
        return true;
    } catch (const std::exception &) {
        // The ini object has already been destroyed when this point is reached, so the file object
        // is not kept alive while the message is shown.
        console::TMessageRequest request;
        request.Kind = console::TMessageKind::Error;
        request.Text = ErrorText;
        console::MessageBoxes().Show(request);
        return false;
    }
}

// Describes a frame that sends one packet with a command and a text. Build looks for the text
// under "AdditionalInformations", so the editor added to the frame must bear that name; under
// another name the packet would carry the empty default.
console::FrameSpec EditorTextFrameSpec(const char *FrameClass, const QString &Title,
                                       const QByteArray &Command)
{
    using namespace console;
    FrameSpec s;
    s.FrameClass = FrameClass;
    s.Title = Title;
    s.Flags = 2;
    s.Form = {Label("AdditionalInformationsLabel", QStringLiteral("Dodatkowe informacje"))};
    s.Texts = {{"AdditionalInformations", QByteArray()}};
    // The command is captured by value, because the spec and its Build function are used after
    // this call has returned.
    s.Build = [Command](TFrameState &S, const TBuildContext &C) {
        return TPackets{
            TPacketWriter(C).Command(Command).Text(S.Texts.value("AdditionalInformations")).Packet()};
    };
    return s;
}
