#include "FrameRTFEditor.h"

#include "Common.IniFile.h"
#include "ConsoleControls.h"
#include "DateTimeSelector.h"
#include "FrameBasic.Settings.h"
#include "FrameDescription.h"
#include "MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

TRTFEditorFrame::TRTFEditorFrame(QWidget *Parent) : TSendAndReadFrame(Parent)
{
    setObjectName(QStringLiteral("RTFEditorFrame"));
    Title->hide();
    TFormBuilder form(this, Content);
    PrinterType =
        form.Combo(QStringLiteral("PrinterType"), QStringLiteral("Szerokość linii"), PrinterTypeNames(), 8);
    // The entries name many models: the box need not be as wide as the longest (its list still is).
    PrinterType->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    PrinterType->setMinimumContentsLength(20);
    Ruler = form.Memo(QStringLiteral("Ruler"), QString());
    Ruler->setReadOnly(true);
    Ruler->setMaximumHeight(Ruler->fontMetrics().height() * 2 + 8);
    RTF = new QTextEdit(this);
    RTF->setObjectName(QStringLiteral("RTF"));
    RTF->setAcceptRichText(true);
    // Tab leads on to the next control: a tab character means nothing in a printout line.
    RTF->setTabChangesFocus(true);
    Ruler->setTabChangesFocus(true);
    form.Layout()->addRow(RTF);
}

QByteArray TRTFEditorFrame::GetRTFText() const
{
    const QTextDocument *doc = RTF->document();
    if (doc->isEmpty())
        return {};
    QByteArrayList lines;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        QByteArray line;
        // An empty line has no first character to be bold.
        const QTextBlock::iterator first = block.begin();
        if (!first.atEnd() && first.fragment().charFormat().fontWeight() >= QFont::Bold)
            line += "\x1b+";
        const Qt::Alignment align = block.blockFormat().alignment();
        if (align & Qt::AlignHCenter)
            line += "\x1b|";
        else if (align & (Qt::AlignRight | Qt::AlignTrailing))
            line += "\x1b>";
        line += console::ToBytes(block.text());
        lines.append(line);
    }
    return lines.join('\n');
}

const QStringList &TRTFEditorFrame::PrinterTypeNames()
{
    static const QStringList names{
        QStringLiteral("18 znaków (DP 630)"),
        QStringLiteral("22 znaki (LT482 - HALVOR)"),
        QStringLiteral("33 znaki (FTP634 - HERON)"),
        QStringLiteral("40 znaków (DP 614)"),
        QStringLiteral("48 znaków (LT286 - SMEW)"),
        QStringLiteral("22 znaki (MLT288 - OUZEL MOBIL)"),
        QStringLiteral("44 znaki (LT483 - PLOVER, EGRET, EGRET E)"),
        QStringLiteral("48 znaków (SKUA E, VIREO E)"),
        QStringLiteral("64 znaki (EIDERE, EIDER ONLINE, EIDER II ONLINE, DUNLIN)"),
        QStringLiteral("44 znaki (EIDERE, EIDER ONLINE, EIDER II ONLINE, DUNLIN)"),
        QStringLiteral("42 znaki (SKUA LAN E, VIREO LAN E, SKUA ONLINE, VIREO ONLINE, TOWHEE, PIPIT)"),
    };
    return names;
}

void TRTFEditorFrame::SetRTFText(const QByteArray &Value)
{
    RTF->clear();
    QTextCursor cursor(RTF->document());
    QByteArray text = Value;
    text.replace("\n", "\r\n");
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        Qt::Alignment align = Qt::AlignLeft;
        bool bold = false;
        while (line.startsWith('\x1b')) {
            line.remove(0, 1);
            if (line.startsWith('+')) {
                line.remove(0, 1);
                bold = true;
            } else if (line.startsWith('>')) {
                line.remove(0, 1);
                align = Qt::AlignRight;
            } else if (line.startsWith('|')) {
                line.remove(0, 1);
                align = Qt::AlignHCenter;
            }
        }
        if (i > 0)
            cursor.insertBlock();
        QTextBlockFormat block;
        block.setAlignment(align);
        cursor.setBlockFormat(block);
        QTextCharFormat format;
        format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
        cursor.setCharFormat(format);
        cursor.insertText(console::FromBytes(line));
    }
}

void TRTFEditorFrame::SaveToIni(TIniFile &Ini)
{
    const QString section = objectName();
    Ini.BeginUpdate();
    Ini.EraseSection(section);
    WriteComboToIni(Ini, section, PrinterType);
    WriteMemoToIni(Ini, section, Ruler);
    WriteRichEditToIni(Ini, section, RTF);
    Ini.EndUpdate();
}

void TRTFEditorFrame::LoadFromIni(TIniFile &Ini)
{
    const QString section = objectName();
    ReadComboFromIni(Ini, section, PrinterType);
    Ruler->clear();
    ReadMemoFromIni(Ini, section, Ruler);
    RTF->clear();
    ReadRichEditFromIni(Ini, section, RTF);
}

void TRTFEditorFrame::ResetControls()
{
    RTF->clear();
}

TRTFEditorFrame *EmbedRTFEditor(console::TSpecFrameCore &Core, const QString &Placeholder,
                                const QString &Name)
{
    QWidget *label = Core.Control(Placeholder);
    QWidget *host = label->parentWidget();
    auto *editor = new TRTFEditorFrame(host);
    editor->setObjectName(Name);
    for (QFormLayout *form : host->findChildren<QFormLayout *>()) {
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

TSpecSendFrameWithEditor::TSpecSendFrameWithEditor(const console::FrameSpec &Spec, const QString &Placeholder,
                                                   const QString &EditorName, QWidget *Parent)
    : TSpecSendFrame(Spec, Parent), FEditor(EmbedRTFEditor(*this, Placeholder, EditorName))
{
}

void TSpecSendFrameWithEditor::BuildPackets(TPackets &Packets)
{
    TSendFrame::BuildPackets(Packets);
    console::TFrameState s = State();
    s.Texts[FEditor->objectName()] = FEditor->GetRTFText();
    for (const QByteArray &packet : Spec().Build(s, Context()))
        AddPacket(Packets, packet);
    SetState(s);
}

void TSpecSendFrameWithEditor::SetCommunicationObject(TQX210 *Link)
{
    TSpecSendFrame::SetCommunicationObject(Link);
    FEditor->SetCommunicationObject(Link);
}

// ---- control files ----

void WriteControlsToIni(TIniFile &Ini, const QString &Section, const console::TSpecFrameCore &Core,
                        const QStringList &Names)
{
    Ini.BeginUpdate();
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

void ReadControlsFromIni(const TIniFile &Ini, const QString &Section, const console::TSpecFrameCore &Core,
                         const QStringList &Names)
{
    for (const QString &name : Names) {
        QWidget *w = Core.Control(name);
        if (auto *memo = qobject_cast<QPlainTextEdit *>(w)) {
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

bool WithIniFile(const QString &FileName, const QString &ErrorText,
                 const std::function<void(TIniFile &)> &Body)
{
    try {
        TIniFile ini(FileName);
        Body(ini);
        return true;
    } catch (const std::exception &) {
        console::TMessageRequest request;
        request.Kind = console::TMessageKind::Error;
        request.Text = ErrorText;
        console::MessageBoxes().Show(request);
        return false;
    }
}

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
    s.Build = [Command](TFrameState &S, const TBuildContext &C) {
        return TPackets{
            TPacketWriter(C).Command(Command).Text(S.Texts.value("AdditionalInformations")).Packet()};
    };
    return s;
}
