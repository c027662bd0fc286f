/*
 * Builds, edits, sends and reads raw control sequences, which the memos show as text with control
 * bytes written as tags such as <ESC>. The two form frames load a file into a memo, and the Build
 * function of their spec turns the memo lines into packets. The sent view compares its memo with
 * the link's SentViewContent: while they match, it works on the real bytes and their secret
 * ranges, otherwise on the typed text converted back. The received view reads up to a count or an
 * end sequence and masks secrets before showing the answer. File errors are thrown by the helpers
 * and shown as message boxes by Guarded.
 */
#include "FrameSequences.h"

#include "Common.Conversions.h"
#include "Common.SaveFile.h"
#include "DQX210.h"
#include "FileChooser.h"
#include "MessageBoxes.h"
#include "SeqUtils.h"
#include "SequencesForm.h"
#include "StdUtils.h"
#include "Translation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

using namespace Qt::StringLiterals;

namespace console {

QString rstrInvalidCharCode = u"Nieprawidłowy kod znaku."_s;

namespace {

// These two pairs frame a sequence. The check digits cover neither of them, which is why
// SequenceBody strips both before a new checksum is made.
const QByteArray SequenceStart("\x1bP");
const QByteArray SequenceEnd("\x1b\\");

QString SequenceFilter()
{
    return u"Pliki sekwencji sterujących(*.seq);;Wszystkie pliki (*.*)"_s;
}

// Body of a sequence: the frame and the old check digits dropped; Shift is where the body starts in Text.
QByteArray SequenceBody(const QByteArray &Text, qsizetype &Shift)
{
    QByteArray body = Text;
    // Stays 0 when Text has no opening pair. FixSequenceChecksumBytes relies on this to turn
    // offsets in the old sequence into offsets in the body.
    Shift = 0;
    if (body.startsWith(SequenceStart)) {
        body.remove(0, SequenceStart.size());
        Shift = SequenceStart.size();
    }
    if (body.endsWith(SequenceEnd))
        body.chop(SequenceEnd.size());
    // The last two bytes are dropped without a look at their values, so the input is expected to
    // carry check digits. "ABCDE" becomes "ABC", while a body of one or two bytes is kept whole.
    if (body.size() > 2)
        body.chop(2);
    return body;
}

// The digits are computed over Body alone and stand between it and the closing pair. Body must
// therefore come without frame and without old digits.
QByteArray FramedWithChecksum(const QByteArray &Body)
{
    return SequenceStart + Body + ChecksumHex(Body) + SequenceEnd;
}

void ShowError(const QString &Text)
{
    TMessageRequest request;
    request.Kind = TMessageKind::Error;
    request.Text = Text;
    MessageBoxes().Show(request);
}

// Runs Body at once and shows a std::exception as an error box, so that it does not travel on
// through Qt's signal dispatch. Because the call is synchronous, the lambdas passed in may capture
// locals by reference.
void Guarded(const std::function<void()> &Body)
{
    try {
        Body();
    } catch (const std::exception &e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

// Parent owns the new button; the row only lays it out. Name becomes the object name, by which the
// control can be found.
QPushButton *SmallButton(QWidget *Parent, QHBoxLayout *Row, const char *Name, const QString &Caption,
                         const QString &Hint)
{
    auto *button = new QPushButton(Caption, Parent);
    button->setObjectName(QLatin1String(Name));
    button->setToolTip(Hint);
    Row->addWidget(button);
    return button;
}

} // namespace

QByteArray FixSequenceChecksum(const QByteArray &Printable)
{
    qsizetype shift = 0;
    const QByteArray body = SequenceBody(UnescapeControlChars(Printable), shift);
    return EscapeControlChars(FramedWithChecksum(body));
}

TSequenceBytes FixSequenceChecksumBytes(const TSequenceBytes &Sequence)
{
    qsizetype shift = 0;
    const QByteArray body = SequenceBody(Sequence.Bytes, shift);
    // The secret list starts empty and is filled below with ranges that refer to the new bytes,
    // not to those of Sequence.
    TSequenceBytes result{FramedWithChecksum(body), {}};
    for (const TSecretField &field : Sequence.Secrets) {
        // Body offsets: the field moves with the body; what fell off with the frame or digits is gone.
        const qsizetype start = std::max<qsizetype>(field.Offset - shift, 0);
        // With a leading frame Shift is 2: a field at 5 of length 4 covers body bytes 3 to 7. If
        // the body has only 6 bytes, the end is cut to 6, and the field is stored at 3 + 2 = 5
        // with length 3. Without a leading frame Shift is 0, so a field at 5 moves to 7.
        const qsizetype end = std::min<qsizetype>(field.Offset + field.Length - shift, body.size());
        if (end > start)
            result.Secrets.append({start + SequenceStart.size(), end - start});
    }
    return result;
}

TPackets TextFilePackets(const QStringList &Lines)
{
    TPackets packets;
    for (QString line : Lines) {
        // The replacement is case-sensitive and covers this one spelling; <Cr> or <esc> goes on to
        // the conversion as typed. An empty line still yields a packet of its own.
        line.replace(u"<cr>"_s, u"<CR>"_s);
        packets.push_back(UnescapeControlChars(ToBytes(line)));
    }
    return packets;
}

TPackets PrintoutTransmissionPackets(int Operation, const QList<QByteArray> &Lines)
{
    TPackets packets;
    const qsizetype n = Lines.size();
    for (qsizetype i = 0; i < n; ++i) {
        // The test for the first line wins, so a printout of one line is sent with kind 0 and no
        // 9. Three lines get 0, 1 and 9, and an empty list gives no packets.
        const int kind = i == 0 ? 0 : (i == n - 1 ? 9 : 1);
        // The line index counts from 0. Operation 20 with "ABC" as the second of three lines gives
        // 20^w, five carriage returns, 1/1/1/ABC and two more carriage returns.
        packets.push_back(QByteArray::number(Operation) + "^w\r\r\r\r\r" + QByteArray::number(i) + "/1/" +
                          QByteArray::number(kind) + '/' + Lines[i] + "\r\r");
    }
    return packets;
}

namespace {

// The state holds memo lines as bytes, while TextFilePackets takes strings and converts each one
// back with ToBytes.
QStringList MemoLines(const TFrameState &State, const QString &Name)
{
    QStringList lines;
    for (const QByteArray &line : State[Name].Lines)
        lines << FromBytes(line);
    return lines;
}

FrameSpec MakeSendTextFileSpec()
{
    FrameSpec s;
    s.FrameClass = "TSendTextFileFrame";
    s.Title = u"Wysłanie sekwencji odczytanych z pliku tekstowego"_s;
    s.Flags = 1;
    s.ProtocolFlags = 0;
    s.Stretch = u"TextFile"_s;
    // The button names are compared again in TSendTextFileFrame::ButtonClicked, and the memo's
    // name is used there, in Stretch and in Build. A rename has to reach all of these places.
    s.Form = {Button(u"LoadSequenceBT"_s, u"Otwórz..."_s, u"Otwórz plik z sekwencja..."_s),
              Beside(Button(u"SaveSequenceBT"_s, u"Zapisz..."_s, u"Zapisz sekwencje do pliku..."_s)),
              Memo(u"TextFile"_s, {})};
    s.Build = [](TFrameState &S, const TBuildContext &) {
        return TextFilePackets(MemoLines(S, u"TextFile"_s));
    };
    return s;
}

FrameSpec MakePrintoutTransmissionSpec()
{
    FrameSpec s;
    s.FrameClass = "TPrintoutTransmissionFrame";
    s.Title = u"Transmisja danych wydruku"_s;
    s.Flags = 1;
    s.Stretch = u"Printout"_s;
    s.Form = {Combo(u"Operation"_s, u"Operacja"_s,
                    {u"10 – Wysłanie linii do weryfikacji nr kontrolnego"_s,
                     u"20 – Wysłanie linii do wydruku kopii na drukarce"_s,
                     u"90 – Wysłanie danych wydruku do usunięcia z drukarki"_s}),
              Button(u"OpenPrintoutBT"_s, u"Otwórz wydruk..."_s), Memo(u"Printout"_s, {})};
    s.Build = [](TFrameState &S, const TBuildContext &) {
        // The operation number is the first two characters of the combo text, so "20 – ..." gives
        // 20. Each caption must begin with two digits; other text would make toInt return 0.
        const int operation = S.Text(u"Operation"_s).left(2).toInt();
        return PrintoutTransmissionPackets(operation, S[u"Printout"_s].Lines);
    };
    return s;
}

} // namespace

// The header declares both specs extern, which gives these const objects external linkage although
// const at namespace scope is otherwise local to its file.
const FrameSpec TSendTextFileFrameSpec = MakeSendTextFileSpec();
const FrameSpec TPrintoutTransmissionFrameSpec = MakePrintoutTransmissionSpec();

namespace {

// Returns the file's lines as undecoded bytes, accepting CR LF and LF endings. One empty piece at
// the end is dropped, so "a\r\nb\r\n" gives a and b, an empty file gives no lines, and "a\n\n"
// keeps its one blank line.
QList<QByteArray> ReadTextLines(const QString &Name)
{
    QFile file(Name);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(u"Nie można otworzyć pliku "_s + Name);
    QByteArray text = file.readAll();
    text.replace("\r\n", "\n");
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

TSendTextFileFrame::TSendTextFileFrame(QWidget *Parent) : TSpecSendFrame(TSendTextFileFrameSpec, Parent) {}

void TSendTextFileFrame::ButtonClicked(const QString &Name)
{
    // Both buttons share the dialog code below and differ in kind and title. Any other button
    // belongs to the base class.
    const bool save = Name == QLatin1String("SaveSequenceBT");
    if (!save && Name != QLatin1String("LoadSequenceBT")) {
        TSpecSendFrame::ButtonClicked(Name);
        return;
    }
    TFileDialogRequest request;
    request.Kind = save ? TFileDialogKind::Save : TFileDialogKind::Open;
    request.Title =
        TranslateText(save ? u"Do jakiego pliku zapisać dane?"_s : u"Z jakiego pliku odczytać dane?"_s);
    request.Filter = u"Pliki tekstowe (*.txt);;Wszystkie pliki (*.*)"_s;
    request.DefaultExt = u"txt"_s;
    const QString name = ChooseFile(request);
    if (name.isEmpty())
        return;
    Guarded([&] {
        TFrameState s = State();
        if (save) {
            // The last line gets an ending too, which ReadTextLines drops again, so saving the
            // lines a and b and loading the file gives the same two lines.
            if (!SaveWholeFile(name, s[u"TextFile"_s].Lines.join("\r\n") + "\r\n"))
                throw Exception(u"Nie można zapisać pliku "_s + name);
            return;
        }
        // The new lines go into a copy of the state. If reading throws, SetState is not reached
        // and the memo keeps its text.
        s[u"TextFile"_s].Lines = ReadTextLines(name);
        SetState(s);
    });
}

TPrintoutTransmissionFrame::TPrintoutTransmissionFrame(QWidget *Parent)
    : TSpecSendFrame(TPrintoutTransmissionFrameSpec, Parent)
{
}

void TPrintoutTransmissionFrame::ButtonClicked(const QString &Name)
{
    if (Name != QLatin1String("OpenPrintoutBT")) {
        TSpecSendFrame::ButtonClicked(Name);
        return;
    }
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::Open;
    request.Filter = u"Pliki wydruków (*.txt);;Wszystkie pliki (*.*)"_s;
    request.DefaultExt = u"txt"_s;
    const QString name = ChooseFile(request);
    if (name.isEmpty())
        return;
    // As with the text file, the form changes only after the whole file has been read; a failure
    // ends in a message box.
    Guarded([&] {
        TFrameState s = State();
        s[u"Printout"_s].Lines = ReadTextLines(name);
        SetState(s);
    });
}

// ---- the sent sequence ----

TSentSequenceFrame::TSentSequenceFrame(QWidget *Parent) : TSequenceViewFrame(u"Sekwencja wysłana"_s, Parent)
{
    Sequence->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves on to the buttons: a tab byte is typed as its tag.
    Sequence->setTabChangesFocus(true);
    auto *insert = new QGroupBox(u" Wstaw "_s, this);
    auto *row = new QHBoxLayout(insert);
    struct TInsert {
        QPushButton **Button;
        const char *Name;
        const char *Caption;
        unsigned char Byte;
    };
    // Each row ties the member pointer to fill to its object name, caption and byte. The caption
    // doubles as the text shown in the hint.
    const TInsert inserts[] = {
        {&InsertESC, "InsertESC", "<ESC>", 27}, {&InsertCR, "InsertCR", "<CR>", 13},
        {&InsertENQ, "InsertENQ", "<ENQ>", 5},  {&InsertDLE, "InsertDLE", "<DLE>", 16},
        {&InsertBEL, "InsertBEL", "<BEL>", 7},  {&InsertCAN, "InsertCAN", "<CAN>", 24}};
    for (const TInsert &i : inserts) {
        const QString caption = QLatin1String(i.Caption);
        *i.Button =
            SmallButton(insert, row, i.Name, caption, u"Wstaw znak "_s + caption + u" do sekwencji..."_s);
        (*i.Button)->setProperty("Tag", int(i.Byte));
        // The byte is copied into the lambda, because the table and the loop variable are gone
        // once the constructor returns.
        connect(*i.Button, &QPushButton::clicked, this, [this, b = i.Byte] { SpecialCharClick(b); });
    }
    InsertChar = SmallButton(insert, row, "InsertChar", u"®"_s,
                             u"Wstaw znak o podanym kodzie obok kodzie do sekwencji..."_s);
    Code = new QLineEdit(insert);
    Code->setObjectName(u"Code"_s);
    // The mask asks for two alphanumeric characters, so letters beyond F can be typed too.
    // InsertCharClick does the check for hexadecimal digits.
    Code->setInputMask(u"NN; "_s);
    Code->setText(u"FF"_s);
    Code->setMaximumWidth(40);
    row->addWidget(Code);
    row->addStretch(1);
    // The insert box takes place 0 and the tool row place 1 of Content, which puts both above what
    // the base class laid out there.
    Content->insertWidget(0, insert);

    auto *tools = new QHBoxLayout;
    CRC = SmallButton(this, tools, "CRC", u"CRC"_s, u"Wylicz i uaktualnij sumę kontrolną"_s);
    LoadSequenceBT =
        SmallButton(this, tools, "LoadSequenceBT", u"Otwórz..."_s, u"Otwórz plik z sekwencja..."_s);
    SaveSequenceBT =
        SmallButton(this, tools, "SaveSequenceBT", u"Zapisz..."_s, u"Zapisz sekwencje do pliku..."_s);
    ClearSequence = SmallButton(this, tools, "ClearSequence", u"Wyczyść"_s, u"Wyczyść sekwencję"_s);
    Reveal = new QCheckBox(TranslateText(rstrRevealSecrets), this);
    Reveal->setObjectName(u"Reveal"_s);
    tools->addWidget(Reveal);
    tools->addStretch(1);
    Content->insertLayout(1, tools);

    ButtonSend = AddSendButton(false, [this] { Execute(); });
    connect(InsertChar, &QPushButton::clicked, this, &TSentSequenceFrame::InsertCharClick);
    connect(CRC, &QPushButton::clicked, this, &TSentSequenceFrame::CRCClick);
    connect(ClearSequence, &QPushButton::clicked, this, &TSentSequenceFrame::ClearSequenceClick);
    // Opening and saving can throw on file errors, hence the Guarded wrapper, which the other
    // click handlers are connected without.
    connect(LoadSequenceBT, &QPushButton::clicked, this,
            [this] { Guarded([this] { LoadSequenceBTClick(); }); });
    connect(SaveSequenceBT, &QPushButton::clicked, this,
            [this] { Guarded([this] { SaveSequenceBTClick(); }); });
    connect(Reveal, &QCheckBox::toggled, this, [this] { UpdateMasking(); });
    // Text set by UpdateMasking and ShowSequence also fires this signal. FUpdating keeps those
    // changes from starting another masking pass halfway through.
    connect(Sequence, &QPlainTextEdit::textChanged, this, [this] {
        if (!FUpdating)
            UpdateMasking();
    });
    UpdateMasking();
}

void TSentSequenceFrame::SetCommunicationObject(TQX210 *Link)
{
    TSequenceViewFrame::SetCommunicationObject(Link);
    UpdateMasking();
}

// Tells only whether the link's content has something to hide. Whether the memo still shows that
// content is for Unedited to say, and masking needs both.
bool TSentSequenceFrame::Masked() const
{
    return CommunicationObject && !CommunicationObject->SentViewContent.Secrets.isEmpty() &&
           !CommunicationObject->SentViewContent.Bytes.isEmpty();
}

bool TSentSequenceFrame::Unedited() const
{
    // An empty Shown means that the link has put nothing here. Without this test an empty memo
    // would match it and count as the link's packet.
    if (!CommunicationObject || CommunicationObject->SentViewContent.Shown.isEmpty())
        return false;
    const TQX210::TSentViewContent &content = CommunicationObject->SentViewContent;
    const QString text = Sequence->toPlainText();
    // Both forms count as unedited: the masked text and the real bytes with tags. An edit that is
    // undone by hand therefore makes the memo stand for the link's packet again.
    return text == content.Shown || text == TConverter::AnsiToStr(EscapeControlChars(content.Bytes));
}

TSequenceBytes TSentSequenceFrame::CurrentSequence() const
{
    // Masked text must not be converted back, since the mask characters would then take the place
    // of the data. The real bytes come from the link's content instead.
    if (Unedited())
        return {CommunicationObject->SentViewContent.Bytes, CommunicationObject->SentViewContent.Secrets};
    return {UnescapeControlChars(ToBytes(Sequence->toPlainText())), {}};
}

void TSentSequenceFrame::UpdateMasking()
{
    // A packet with secrets shows its mask; the reveal box shows the real bytes and lets them be edited.
    const bool secrets = Masked() && Unedited();
    Reveal->setVisible(secrets);
    if (!secrets) {
        // Unticking the box would emit toggled and call this method again. The branch is also
        // reached when revealed text is edited: the box disappears, and the user's text stays and
        // remains editable.
        const QSignalBlocker block(Reveal);
        Reveal->setChecked(false);
        Sequence->setReadOnly(false);
        return;
    }
    const TQX210::TSentViewContent &content = CommunicationObject->SentViewContent;
    const QString wanted =
        Reveal->isChecked() ? TConverter::AnsiToStr(EscapeControlChars(content.Bytes)) : content.Shown;
    // Setting the same text again would move the cursor and discard the undo history, so the memo
    // is touched only when it differs.
    if (Sequence->toPlainText() != wanted) {
        FUpdating = true;
        Sequence->setPlainText(wanted);
        FUpdating = false;
    }
    // While the mask is shown, typing is blocked, because an edited mask would no longer match and
    // would be taken as the sequence itself.
    Sequence->setReadOnly(!Reveal->isChecked());
}

void TSentSequenceFrame::ShowSequence(const TSequenceBytes &Value)
{
    // The link's content and the memo change one after the other. The flag stops the textChanged
    // handler from judging the pair in between; UpdateMasking then runs once at the end.
    FUpdating = true;
    if (CommunicationObject) {
        CommunicationObject->SentViewContent = {
            Value.Bytes, Value.Secrets,
            TConverter::AnsiToStr(qx210::MaskedPrintable(Value.Bytes, Value.Secrets))};
        // The reveal box keeps its state, so after a checksum update revealed text stays revealed
        // and masked text stays masked.
        Sequence->setPlainText(Reveal->isChecked() ? TConverter::AnsiToStr(EscapeControlChars(Value.Bytes))
                                                   : CommunicationObject->SentViewContent.Shown);
    } else {
        Sequence->setPlainText(TConverter::AnsiToStr(EscapeControlChars(Value.Bytes)));
    }
    FUpdating = false;
    UpdateMasking();
}

void TSentSequenceFrame::InsertText(const QString &Text)
{
    // This test is needed because inserting through a text cursor changes the document even when
    // the widget is read-only.
    if (Sequence->isReadOnly())
        return;
    Sequence->setFocus();
    Sequence->textCursor().insertText(Text);
}

void TSentSequenceFrame::SpecialCharClick(unsigned char Byte)
{
    // The byte passes through the same escaping as whole sequences, so the memo receives a tag
    // that CurrentSequence can convert back.
    InsertText(TConverter::AnsiToStr(EscapeControlChars(QByteArray(1, char(Byte)))));
}

void TSentSequenceFrame::InsertCharClick()
{
    int64_t value = 0;
    const QByteArray digits = Code->text().trimmed().toLatin1();
    // Trimming removes the blank that the input mask leaves for a missing character, so a single
    // digit is accepted.
    if (!TryHexToInt64(digits, value) || value < 0) {
        ShowError(TranslateText(rstrInvalidCharCode));
        return;
    }
    // Always inserts the numeric tag, even for printable characters: 1B gives <#$1B>, A gives
    // <#$0A> and 41 gives <#$41>.
    InsertText(u"<#$"_s + QString::asprintf("%02X", unsigned(value & 0xFF)) + u">"_s);
}

void TSentSequenceFrame::CRCClick()
{
    // For the link's own packet the checksum is made over the real bytes and the secret ranges
    // move along. Going through the memo text would compute it over the mask.
    if (Unedited()) {
        ShowSequence(FixSequenceChecksumBytes(CurrentSequence()));
        return;
    }
    // Edited text has no ranges to keep. FUpdating is off here, so the textChanged handler brings
    // the reveal box up to date.
    Sequence->setPlainText(TConverter::AnsiToStr(FixSequenceChecksum(ToBytes(Sequence->toPlainText()))));
}

void TSentSequenceFrame::ClearSequenceClick()
{
    // The link's content goes first, so that the handler fired by clear() finds nothing to compare
    // the empty memo with.
    if (CommunicationObject)
        CommunicationObject->SentViewContent = {};
    Sequence->clear();
    UpdateMasking();
}

void TSentSequenceFrame::LoadSequenceBTClick()
{
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::Open;
    request.Title = TranslateText(u"Z jakiego pliku odczytać sekwencję sterującą?"_s);
    request.Filter = SequenceFilter();
    request.DefaultExt = u"seq"_s;
    const QString name = ChooseFile(request);
    if (name.isEmpty())
        return;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(u"Nie można otworzyć pliku "_s + name);
    // The file is read before the link's content is dropped, so a file that cannot be opened
    // leaves both memo and link as they were.
    const QByteArray bytes = file.readAll();
    if (CommunicationObject)
        CommunicationObject->SentViewContent = {};
    Sequence->setPlainText(TConverter::AnsiToStr(EscapeControlChars(bytes)));
}

void TSentSequenceFrame::SaveSequenceBTClick()
{
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::Save;
    request.Title = TranslateText(u"Do jakiego pliku zapisać sekwencję sterującą?"_s);
    request.Filter = SequenceFilter();
    request.DefaultExt = u"seq"_s;
    const QString name = ChooseFile(request);
    if (name.isEmpty())
        return;
    // Writes the real bytes rather than the text on screen, so a packet shown masked is saved with
    // its actual content and can be loaded and sent again.
    if (!SaveWholeFile(name, CurrentSequence().Bytes))
        throw Exception(u"Nie można zapisać pliku "_s + name);
}

void TSentSequenceFrame::Execute()
{
    Run([this] {
        // The sequence goes out as it stands: frame and check digits are put right only by
        // CRCClick. The ranges travel with the bytes, so the link still learns which parts are
        // secret.
        const TSequenceBytes sequence = CurrentSequence();
        CommunicationObject->SendSequence(sequence.Bytes, sequence.Secrets);
    });
}

// ---- the received sequence ----

TReadSequenceFrame::TReadSequenceFrame(QWidget *Parent) : TSequenceViewFrame(u"Sekwencja odebrana"_s, Parent)
{
    Sequence->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves on to the buttons: a tab byte is typed as its tag.
    Sequence->setTabChangesFocus(true);
    auto *row = new QHBoxLayout;
    EndType = new QComboBox(this);
    EndType->setObjectName(u"EndType"_s);
    EndType->addItems({u"Ilość bajtów, po odebraniu których odczyt jest kończony"_s,
                       u"Znak, po odebraniu którego odczyt jest kończony"_s});
    EndType->setCurrentIndex(1);
    Count = new QLineEdit(u"256"_s, this);
    Count->setObjectName(u"Count"_s);
    Char = new QLineEdit(u"<ESC>\\"_s, this);
    Char->setObjectName(u"Char"_s);
    row->addWidget(EndType, 1);
    row->addWidget(Count);
    row->addWidget(Char);
    Content->insertLayout(0, row);
    ButtonRead = AddRunButton(u"Odbierz"_s, false, [this] { ButtonReadClick(); });
    ButtonRead->setObjectName(u"ButtonRead"_s);
    connect(EndType, &QComboBox::currentIndexChanged, this, &TReadSequenceFrame::EndTypeChange);
    // The index was set before the signal was connected, so the matching edit field has to be
    // switched on by hand once.
    EndTypeChange();
}

void TReadSequenceFrame::EndTypeChange()
{
    // The item order carries the meaning: 0 is the byte count, 1 the end sequence. ButtonReadClick
    // relies on the same order.
    const bool count = EndType->currentIndex() == 0;
    SetControlState(Count, count, count, false);
    SetControlState(Char, !count, !count, false);
}

void TReadSequenceFrame::ButtonReadClick()
{
    // When reading up to an end sequence this is the upper limit on length; in count mode the
    // number typed replaces it and the terminator stays empty.
    int length = 65535;
    QByteArray terminator;
    if (EndType->currentIndex() == 0) {
        bool ok = false;
        // Parsed before Run, so a bad number throws before any read begins, also for protocols 1
        // and 2, which do not use the count.
        length = Count->text().trimmed().toInt(&ok);
        if (!ok)
            throw EConvertError(u"'"_s + Count->text() + u"' is not a valid integer value"_s);
    } else {
        terminator = PrintableToStr(ToBytes(Char->text()));
    }
    Run([&] {
        TQX210 &link = *CommunicationObject;
        const int protocol = link.GetProtocolVersion();
        QByteArray answer;
        if (protocol == 1 || protocol == 2) {
            // These variants end their answers with their own characters.
            answer = QByteArray(1, protocol == 1 ? '\x04' : '\x03');
            // Neither the count nor the end characters from the form are used in this branch.
            link.Read(answer, 1024, 0, true);
        } else {
            // The variable serves both ways: it carries the end sequence into Read and the
            // received bytes out of it.
            answer = terminator;
            link.Read(answer, length, 0, true);
        }
        ProcessAnswer(answer);
    });
}

void TReadSequenceFrame::ProcessAnswer(const QByteArray &Answer)
{
    // Secrets the link's rules find stay masked here as in the link's own view.
    const QList<TSecretField> secrets =
        CommunicationObject ? CommunicationObject->AnswerSecrets(Answer) : QList<TSecretField>();
    // The ranges are byte offsets, so masking has to come before the conversion to text, where one
    // byte can grow into a tag of several characters.
    Sequence->setPlainText(TConverter::AnsiToStr(StrToPrintable(MaskSecretFields(Answer, secrets))));
}

} // namespace console
