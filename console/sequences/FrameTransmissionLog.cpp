/*
 * Reads the transmission log recorded by the device, shows it, keeps it in ini files and replays
 * it over the link. During a read-out the record loop uses the spec to build requests and to
 * gather raw answers in the frame state; CollectAnswers then rebuilds Log from them and ShowIn
 * prints it. Loading a file fills the same TLog, so saving and replay work alike for both sources.
 * Replay walks the items in order, sending the written ones and waiting for an answer for the
 * received ones. Playing and FPause are shared with the stop button, which can end the replay
 * during a pause.
 */
#include "FrameTransmissionLog.h"

#include "Common.Conversions.h"
#include "Common.IniFile.h"
#include "ConsoleBusy.h"
#include "ConsoleFolders.h"
#include "DQX210.h"
#include "FileChooser.h"
#include "FrameBasic.Settings.h"
#include "MessageBoxes.h"
#include "SeqUtils.h"
#include "Translation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace console {

QString rstrLogIsEmpty = u"Log jest pusty"_s;
QString rstrLogFileIsEmpty = u"Plik logu jest pusty"_s;
QString rstrInvalidRequestKind = u"Nieprawidłowy typ żądania"_s;
QString rstrChooseLog = u"Wybierz log"_s;

namespace {

const QString LogSection = u"TransmissionLogFrame"_s;
// Names the state list through which the spec's Parse hands raw answers to CollectAnswers.
const QString AnswersField = u"Answers"_s;
const QString PartialKey = u"Partial"_s;

// Blanks around the number are ignored; empty or non-numeric text gives Default, so a damaged
// field does not throw.
int NumberOr(const QByteArray &Text, int Default)
{
    bool ok = false;
    const int value = Text.trimmed().toInt(&ok);
    return ok ? value : Default;
}

QString LogFilter()
{
    return u"Pliki logu komunikacji (*.log);;Wszystkie pliki (*.*)"_s;
}

void ShowMessage(TMessageKind Kind, const QString &Text)
{
    TMessageRequest request;
    request.Kind = Kind;
    request.Text = Text;
    MessageBoxes().Show(request);
}

} // namespace

// Day 0 of the OLE Automation date count. It stands for "no readable date" but is a valid
// QDateTime, so differences and text can still be made from it.
QDateTime LogDateZero()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

// Reads the fixed layout yyyy-MM-dd HH:mm:ss:zzz by position, counted from 1: the year at 1, the
// hour at 12, the milliseconds at 21. The separators are not looked at.
QDateTime ParseLogDate(const QByteArray &Text)
{
    const auto field = [&](int From, int Length, bool &Ok) {
        bool ok = false;
        const QByteArray part = Text.mid(From - 1, Length);
        // Text that ends early gives a part shorter than Length, which counts as a failure just
        // like letters in place of digits.
        const int value = part.size() == Length ? part.toInt(&ok) : 0;
        // Ok gathers the result of all seven fields, so a single bad one is enough to give day 0.
        Ok = Ok && ok;
        return value;
    };
    bool ok = true;
    const int year = field(1, 4, ok), month = field(6, 2, ok), day = field(9, 2, ok);
    const int hour = field(12, 2, ok), minute = field(15, 2, ok), second = field(18, 2, ok);
    const int ms = field(21, 3, ok);
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, ms);
    // Digits alone are not enough: month 13 or hour 24 parses as a number and is rejected here.
    if (!ok || !date.isValid() || !time.isValid())
        return LogDateZero();
    return QDateTime(date, time);
}

// The sign is dropped because an item may carry an earlier time than the one before it: 250 ms in
// either direction gives 250. A jump between day 0 and a present date is held to MaxReplayGapMs.
qint64 ReplayGapMs(const QDateTime &Previous, const QDateTime &Next)
{
    // msecsTo is 64-bit: day 0 against today is about 4e12 ms, and its negation cannot overflow.
    return std::min(std::abs(Previous.msecsTo(Next)), MaxReplayGapMs);
}

// Writes the very layout that ParseLogDate takes apart by position, so the two have to change
// together.
QByteArray LogDateText(const QDateTime &Date)
{
    return Date.toString(u"yyyy-MM-dd HH:mm:ss:zzz"_s).toLatin1();
}

// ---- items ----

TLogItem::TLogItem(int APort, int ADirection, const QByteArray &DataHex, const QDateTime &ADate)
    : Port(APort), Direction(ADirection == 0 ? 0 : 1), Date(ADate), Data(HexDigitsToStr(DataHex))
{
}

TLogItem::TLogItem(const TIniFile &IniFile, const QString &Section, int Index)
{
    LoadFromIni(IniFile, Section, Index);
}

QByteArray TLogItem::DataHex() const
{
    return StrToHexDigits(Data);
}

// A heading line with date, port, W or R and size, then the data on a line of its own. Control
// bytes become tags, so a carriage return in the data does not break the line.
QString TLogItem::DisplayText() const
{
    return QString::fromLatin1(DateText()) + u' ' + PortName() + u' ' + (Direction == 0 ? u'W' : u'R') +
           u" Size="_s + QString::number(Size()) + u"\r\n"_s +
           TConverter::AnsiToStr(EscapeControlChars(Data));
}

// The index is part of each key, so item 0 is stored as Date0, Port0, Size0, Direction0 and Log0.
// The data is written in hex, because raw control bytes would not fit a line-based ini file.
void TLogItem::SaveToIni(TIniFile &IniFile, const QString &Section, int Index) const
{
    const QString i = QString::number(Index);
    IniFile.WriteString(Section, u"Date"_s + i, QString::fromLatin1(DateText()));
    IniFile.WriteInteger(Section, u"Port"_s + i, Port);
    IniFile.WriteInteger(Section, u"Size"_s + i, Size());
    IniFile.WriteInteger(Section, u"Direction"_s + i, Direction);
    IniFile.WriteString(Section, u"Log"_s + i, QString::fromLatin1(DataHex()));
}

// Each field's present value serves as the default, so a missing key leaves that field as it was.
// The Size key is not read; the bytes come from the Log key alone.
void TLogItem::LoadFromIni(const TIniFile &IniFile, const QString &Section, int Index)
{
    const QString i = QString::number(Index);
    Date =
        ParseLogDate(IniFile.ReadString(Section, u"Date"_s + i, QString::fromLatin1(DateText())).toLatin1());
    Port = IniFile.ReadInteger(Section, u"Port"_s + i, Port);
    Direction = IniFile.ReadInteger(Section, u"Direction"_s + i, Direction) == 0 ? 0 : 1;
    Data =
        HexDigitsToStr(IniFile.ReadString(Section, u"Log"_s + i, QString::fromLatin1(DataHex())).toLatin1());
}

void TLogItem::Append(int APort, int ADirection, const QByteArray &DataHex, const QDateTime &ADate)
{
    // Decoded before any field changes, so if the conversion throws, the item stays whole.
    const QByteArray more = HexDigitsToStr(DataHex);
    // The joined item takes port, direction and date from the latest part; only the data
    // accumulates.
    Port = APort;
    Direction = ADirection == 0 ? 0 : 1;
    Date = ADate;
    Data += more;
}

// ---- the log ----

void TLog::Clear()
{
    // Resets Partial too, so a caller that wants the log marked as incomplete must set the flag
    // after this call.
    Items.clear();
    LastShown = -1;
    Partial = false;
}

void TLog::Add(int Port, int Direction, const QByteArray &DataHex, const QDateTime &Date)
{
    Items.push_back(std::make_unique<TLogItem>(Port, Direction, DataHex, Date));
}

void TLog::AppendToLast(int Port, int Direction, const QByteArray &DataHex, const QDateTime &Date)
{
    // A continuation can arrive with nothing before it, for instance as the first answer. It then
    // starts an item of its own.
    if (Items.empty())
        Add(Port, Direction, DataHex, Date);
    else
        Items.back()->Append(Port, Direction, DataHex, Date);
}

void TLog::AddFromIni(const TIniFile &IniFile, const QString &Section, int Index)
{
    Items.push_back(std::make_unique<TLogItem>(IniFile, Section, Index));
}

// Prints only what has been added since the last call. With five items and LastShown at 2, items 3
// and 4 are appended and LastShown becomes 4; a value of -1 clears the memo and prints everything.
void TLog::ShowIn(QPlainTextEdit *Memo)
{
    if (LastShown < 0)
        Memo->clear();
    for (int i = LastShown + 1; i < Count(); ++i)
        Memo->appendPlainText(Items[i]->DisplayText().replace(u"\r\n"_s, u"\n"_s));
    // For an empty log this gives -1 again, so the next call also starts from a cleared memo.
    LastShown = Count() - 1;
    if (Partial)
        Memo->appendPlainText(TranslateText(rstrReadOutIncomplete));
}

// The section is named after the first item's date and port, so one file can hold several logs and
// saving the same log again writes to the same section. An empty log has no name, and SaveLogClick
// turns it away beforehand.
QString TLog::SectionName() const
{
    return Items.empty() ? QString()
                         : QString::fromLatin1(Items.front()->DateText()) + u' ' + Items.front()->PortName();
}

void TLog::SaveToFile(const QString &FileName) const
{
    TIniFile ini(FileName);
    const QString section = SectionName();
    // All writes lie between BeginUpdate and EndUpdate. On an exception CancelUpdate takes the
    // place of EndUpdate and the error goes on to the caller.
    ini.BeginUpdate();
    try {
        ini.WriteInteger(section, u"Count"_s, Count());
        for (int i = 0; i < Count(); ++i)
            Items[i]->SaveToIni(ini, section, i);
        // The key is removed for a complete log, because the section may already exist from a save
        // made when the same log was still partial.
        if (Partial)
            ini.WriteInteger(section, PartialKey, 1);
        else
            ini.DeleteKey(section, PartialKey);
    } catch (...) {
        ini.CancelUpdate();
        throw;
    }
    ini.EndUpdate();
}

bool TLog::LoadFromFile(const QString &FileName)
{
    TIniFile ini(FileName);
    const QStringList sections = ini.ReadSections();
    if (sections.isEmpty()) {
        ShowMessage(TMessageKind::Error, TranslateText(rstrLogFileIsEmpty));
        return false;
    }
    QString section = sections.front();
    if (sections.size() > 1) {
        // With several sections the user picks one. Cancelling returns false before anything in
        // this log has changed.
        const int chosen = TListDialogForm::Execute(TranslateText(rstrChooseLog), sections);
        if (chosen < 0)
            return false;
        section = sections[chosen];
    }
    // Read apart first: a bad value leaves the log as it was.
    TLog loaded;
    // A count edited by hand reads no further than the last item the section holds (a gap before it is a
    // default item) and no further than a read-out could have recorded.
    const int promised = ini.ReadInteger(section, u"Count"_s, -1);
    bool more = false;
    const int n =
        PresentIndexedCount(ini, section, {u"Date"_s, u"Port"_s, u"Size"_s, u"Direction"_s, u"Log"_s},
                            promised, kMaxMemoryRecords, &more);
    for (int i = 0; i < n; ++i)
        loaded.AddFromIni(ini, section, i);
    // A count larger than what can be read is only a warning; the items that were found are still
    // loaded.
    if (more)
        ShowMessage(TMessageKind::Warning, CountPromisedMoreText(FileName, u"Count"_s, promised, n));
    loaded.Partial = ini.ReadInteger(section, PartialKey, 0) == 1;
    Items = std::move(loaded.Items);
    Partial = loaded.Partial;
    // The memo still shows the old log, so the next ShowIn has to start from the beginning.
    LastShown = -1;
    return true;
}

// ---- answers and requests ----

TLogAnswer DecodeLogAnswer(const QByteArray &Answer)
{
    // Takes the text after ?m apart: port/direction/date, CR, flag/continuation/length/data, CR.
    // With 3/0/date, CR, 1/0/2/1B40, CR the result is port 3, direction 0, flag 1, continuation 0,
    // length 2 and data 1B40. Without ?m all fields fall back to their defaults, and flag 0 marks
    // the answer as holding no record.
    TLogAnswer a;
    QByteArray rest = Answer;
    const qsizetype at = rest.indexOf("?m");
    rest = at < 0 ? QByteArray() : rest.mid(at + 2);
    // Cuts the next field off the front of rest. If End is not found, the field is everything that
    // remains and rest becomes empty, so later fields get their defaults.
    const auto take = [&](char End) {
        const qsizetype end = rest.indexOf(End);
        const QByteArray field = end < 0 ? rest : rest.left(end);
        rest = end < 0 ? QByteArray() : rest.mid(end + 1);
        return field;
    };
    a.Port = NumberOr(take('/'), -1);
    a.Direction = NumberOr(take('/'), 1) == 0 ? 0 : 1;
    a.Date = ParseLogDate(take('\r'));
    a.RecordFlag = NumberOr(take('/'), 0);
    a.Continuation = NumberOr(take('/'), 0);
    a.Length = NumberOr(take('/'), 0);
    // Data is taken only when a positive length is announced; the length is not compared with the
    // digits that follow.
    if (a.Length > 0)
        a.DataHex = take('\r');
    return a;
}

// Returns false for an answer without a record and leaves Log alone. A nonzero continuation joins
// the data to the last item instead of starting a new one.
bool StoreLogAnswer(TLog &Log, const QByteArray &Answer)
{
    const TLogAnswer a = DecodeLogAnswer(Answer);
    if (a.RecordFlag <= 0)
        return false;
    if (a.Continuation != 0)
        Log.AppendToLast(a.Port, a.Direction, a.DataHex, a.Date);
    else
        Log.Add(a.Port, a.Direction, a.DataHex, a.Date);
    return true;
}

// Kinds 1 to 3 go out as 0 to 2: kind 1 for port 4 gives 0;4?m, and kind 3, which DeleteLogClick
// uses, gives 2;4?m. PortNumber is passed on unchecked.
QByteArray LogRequest(int RequestKind, int PortNumber)
{
    if (RequestKind < 1 || RequestKind > 3)
        throw Exception(TranslateText(rstrInvalidRequestKind));
    return QByteArray::number(RequestKind - 1) + ';' + QByteArray::number(PortNumber) + "?m";
}

// ---- the description ----

namespace {

FrameSpec MakeTransmissionLogSpec()
{
    FrameSpec s;
    s.FrameClass = "TTransmissionLogFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = u"Transmisja zalogowana przez urządzenie"_s;
    s.AnswerCheck = TAnswerCheck::None;
    s.Stretch = u"Data"_s;
    QStringList ports;
    // The list begins at COM1, so the port number is the item index plus 1. LoadSettings accepts
    // indexes below 16 to match this loop.
    for (int i = 1; i <= 16; ++i)
        ports << u"COM"_s + QString::number(i);
    TFormLine data = Memo(u"Data"_s, {});
    data.ReadOnly = true;
    s.Form = {Combo(u"LoggedPort"_s, u"Log z"_s, ports, 0),
              CheckBox(u"UsePC2"_s, u"Odczyt po PC2"_s, true),
              Beside(CheckBox(u"PlaySentOnly"_s, u"Tylko zapis"_s)),
              Beside(CheckBox(u"PlayWithoutDelays"_s, u"Pomiń odstępy czasowe"_s)),
              Button(u"PlayLog"_s, u"Odtwórz"_s, u"Odtwarzaj zarejestrowane operacje"_s),
              Beside(Button(u"StopPlayingLog"_s, u"Zakończ"_s, u"Zakoncz odtwarzanie"_s)),
              Beside(Button(u"SaveLog"_s, u"Zapisz..."_s, u"Zapisz zarejestrowane operacje do pliku..."_s)),
              Beside(Button(u"LoadLog"_s, u"Wczytaj..."_s, u"Odczytaj zarejestrowane operacje z pliku..."_s)),
              Beside(Button(u"DeleteLog"_s, u"Wyczyść log"_s, u"Wyczyść log w drukarce"_s)),
              data};
    // BuildRequest passes the phase straight to LogRequest, so it must stay within 1 to 3. The
    // read state starts as rsContinue and is set anew by Parse for each answer.
    s.Ints = {{RequestPhaseField, 1}, {ReadStateField, rsContinue}};
    s.Lists = {{AnswersField, {}}};
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        return TPackets{LogRequest(S.Ints.value(RequestPhaseField), S.Index(u"LoggedPort"_s) + 1)};
    };
    // An answer without a record sets rsEnd and is not stored. The others are kept raw and decoded
    // later by CollectAnswers, so the record loop needs to know nothing about TLog.
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        if (DecodeLogAnswer(Answer).RecordFlag <= 0) {
            S.Ints[ReadStateField] = rsEnd;
            return;
        }
        S.Ints[ReadStateField] = rsContinue;
        S.Lists[AnswersField].append(Answer);
    };
    return s;
}

} // namespace

const FrameSpec TTransmissionLogFrameSpec = MakeTransmissionLogSpec();

// ---- the chooser ----

TListDialogForm::TListDialogForm(QWidget *Owner) : QDialog(Owner)
{
    setObjectName(u"ListDialogForm"_s);
    setWindowFlag(Qt::Tool);
    auto *layout = new QVBoxLayout(this);
    ItemLB = new QListWidget(this);
    ItemLB->setObjectName(u"ItemLB"_s);
    layout->addWidget(ItemLB);
    OKBT = new QPushButton(u"&Wczytaj"_s, this);
    OKBT->setObjectName(u"OKBT"_s);
    OKBT->setDefault(true);
    layout->addWidget(OKBT);
    connect(OKBT, &QPushButton::clicked, this, &QDialog::accept);
    // A double click on an item does the same as selecting it and pressing the button.
    connect(ItemLB, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    TranslateControls(this);
}

// Returns the chosen row, or -1 when the list is empty or the dialog is cancelled. The first row
// is selected beforehand, so accepting at once gives 0.
int TListDialogForm::Execute(const QString &Caption, const QStringList &Items, QWidget *Owner)
{
    if (Items.isEmpty())
        return -1;
    TListDialogForm form(Owner);
    form.setWindowTitle(Caption);
    form.ItemLB->addItems(Items);
    form.ItemLB->setCurrentRow(0);
    if (form.exec() != QDialog::Accepted)
        return -1;
    return form.ItemLB->currentRow();
}

// ---- the frame ----

TTransmissionLogFrame::TTransmissionLogFrame(QWidget *Parent, int MaxRecords)
    : TRecordLoopFrame(TTransmissionLogFrameSpec, TRecordLoopOptions{MaxRecords, {}, {}}, Parent)
{
    DataMemo()->setLineWrapMode(QPlainTextEdit::NoWrap);
    UpdateButtons();
}

QPlainTextEdit *TTransmissionLogFrame::DataMemo() const
{
    return qobject_cast<QPlainTextEdit *>(Control(u"Data"_s));
}

// Depends on the memo's text and on Playing, and has to be called after either changes. During
// replay only the stop button stays enabled among the controls set here.
void TTransmissionLogFrame::UpdateButtons()
{
    const bool shown = !DataMemo()->toPlainText().isEmpty();
    for (const QString &name : {u"PlaySentOnly"_s, u"PlayWithoutDelays"_s, u"PlayLog"_s, u"SaveLog"_s})
        Control(name)->setEnabled(shown && !Playing);
    Control(u"StopPlayingLog"_s)->setEnabled(Playing);
    Control(u"LoadLog"_s)->setEnabled(!Playing);
    Control(u"DeleteLog"_s)->setEnabled(!Playing);
    ButtonRead->setEnabled(!Playing);
}

void TTransmissionLogFrame::ButtonClicked(const QString &Name)
{
    // Maps button names from the spec to handlers; a new button of this frame needs a row here, or
    // its click goes to the base class.
    const std::pair<const char *, void (TTransmissionLogFrame::*)()> handlers[] = {
        {"PlayLog", &TTransmissionLogFrame::PlayLogClick},
        {"StopPlayingLog", &TTransmissionLogFrame::StopPlayingLogClick},
        {"SaveLog", &TTransmissionLogFrame::SaveLogClick},
        {"LoadLog", &TTransmissionLogFrame::LoadLogClick},
        {"DeleteLog", &TTransmissionLogFrame::DeleteLogClick}};
    for (const auto &[name, handler] : handlers)
        if (Name == QLatin1String(name)) {
            // Handlers may simply throw, as PlayLogClick does after a failed replay; the message
            // is shown here.
            try {
                (this->*handler)();
            } catch (const std::exception &e) {
                ShowMessage(TMessageKind::Error, QString::fromUtf8(e.what()));
            }
            return;
        }
    TRecordLoopFrame::ButtonClicked(Name);
}

void TTransmissionLogFrame::ShowLog(bool Rebuild)
{
    if (Rebuild)
        Log.LastShown = -1;
    Log.ShowIn(DataMemo());
    UpdateButtons();
}

void TTransmissionLogFrame::CollectAnswers()
{
    const TFrameState state = State();
    // Starting from an empty log means that a repeated call does not double the items.
    Log.Clear();
    for (const QByteArray &answer : state.Lists.value(AnswersField))
        StoreLogAnswer(Log, answer);
}

void TTransmissionLogFrame::PortSetup()
{
    // Has to come first, because the lines below use CommunicationObject without testing it.
    RequireLink();
    CommunicationObject->RequirePort();
    // Port 1 is used when the PC2 box is ticked, otherwise port 0. Execute makes the same choice
    // for its read-out.
    SendPort = State().Checked(u"UsePC2"_s) ? 1 : 0;
    if (!CommunicationObject->StatusCheck)
        CommunicationObject->ClearInput();
}

void TTransmissionLogFrame::Execute()
{
    Run([this] {
        SendPort = State().Checked(u"UsePC2"_s) ? 1 : 0;
        TFrameState state = State();
        // Parse only appends, so answers of an earlier read-out would otherwise stand in front of
        // the new ones.
        state.Lists[AnswersField].clear();
        SetState(state);
        Log.Clear();
        ShowLog(true);
        try {
            RunRecordLoopOnFrame(*this, *this, Options(), Capturing());
        } catch (...) {
            // What came stays shown, marked as not the whole record.
            CollectAnswers();
            // Must follow CollectAnswers, whose Clear resets the flag.
            Log.Partial = true;
            ShowLog(true);
            throw;
        }
        CollectAnswers();
        ShowLog(true);
    });
}

void TTransmissionLogFrame::DeleteLogClick()
{
    PortSetup();
    // Only the device is told to clear its log; the items already read stay in Log and in the
    // memo.
    SendPacket(LogRequest(3, State().Index(u"LoggedPort"_s) + 1));
}

void TTransmissionLogFrame::SaveLogClick()
{
    if (Log.Count() == 0) {
        ShowMessage(TMessageKind::Error, TranslateText(rstrLogIsEmpty));
        return;
    }
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::Save;
    request.Title = TranslateText(u"Zapisz"_s);
    request.Filter = LogFilter();
    request.DefaultExt = u"log"_s;
    const QString name = ChooseFile(request);
    if (!name.isEmpty())
        Log.SaveToFile(name);
}

void TTransmissionLogFrame::LoadLogClick()
{
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::Open;
    request.Title = TranslateText(u"Otwórz"_s);
    request.Filter = LogFilter();
    request.DefaultExt = u"log"_s;
    const QString name = ChooseFile(request);
    if (name.isEmpty())
        return;
    // After a cancelled choice or an empty file the memo keeps the log it was showing.
    if (Log.LoadFromFile(name))
        ShowLog(true);
    UpdateButtons();
}

void TTransmissionLogFrame::Pause(qint64 Milliseconds)
{
    // Hands over the address of FPause, the pointer through which StopPlayingLogClick can quit the
    // wait.
    CommunicationObject->Pause(Milliseconds, &FPause);
}

void TTransmissionLogFrame::PlayLogClick()
{
    PortSetup();
    // The guard is held for the whole replay. If it is not obtained, the method returns before
    // Playing or the buttons change.
    TBusyGuard guard;
    if (!guard)
        return;
    const TFrameState state = State();
    const bool sentOnly = state.Checked(u"PlaySentOnly"_s);
    const bool noDelays = state.Checked(u"PlayWithoutDelays"_s);
    TQX210 &link = *CommunicationObject;
    Playing = true;
    // Also switches off reading and loading, which would replace the items that the loop below
    // refers to.
    UpdateButtons();
    try {
        for (int i = 0; i < Log.Count(); ++i) {
            const TLogItem &item = Log[i];
            // These are the log requests and answers themselves, recorded along with the other
            // traffic; sending them again would ask for the log in the middle of the replay.
            if (item.Data.contains("?m"))
                continue;
            // The gap is measured from the preceding item even if that one was skipped: with items
            // at 0, 100 and 250 ms and the middle one skipped, the wait is 150 ms.
            Pause(noDelays || i == 0 ? 0 : ReplayGapMs(Log[i - 1].Date, item.Date));
            // The stop button can be clicked during the pause, so the flag is tested before
            // anything is sent or read.
            if (!Playing)
                break;
            if (item.Direction == 1) {
                // The pause has already run, so with delays on, the sent items keep the spacing
                // they had with the received ones in between.
                if (sentOnly)
                    continue;
                QByteArray answer;
                const qsizetype end = item.Data.indexOf("\x1b\\");
                if (end >= 0 && end == item.Data.size() - 2) {
                    answer = "\x1b\\";
                    link.Read(answer, 65535, 0, true);
                } else {
                    link.Read(answer, item.Size(), 0, true);
                }
            } else {
                // Sends the recorded bytes as they are. What a read returns is not compared with
                // the log; it only keeps the replay in step.
                link.Send(item.Data, 0, 0);
            }
        }
    } catch (...) {
        // Without this reset a failed replay would leave the buttons disabled. The exception goes
        // on to ButtonClicked, which shows it.
        Playing = false;
        UpdateButtons();
        throw;
    }
    Playing = false;
    UpdateButtons();
}

void TTransmissionLogFrame::StopPlayingLogClick()
{
    // Set before the wait is ended, so that the loop finds it false as soon as Pause returns.
    // Outside a pause FPause may be null, and the flag alone then stops the loop at its next
    // check.
    Playing = false;
    if (FPause)
        FPause->quit();
    UpdateButtons();
}

// Stores the port and the three check boxes; the log itself is written only by SaveLogClick.
void TTransmissionLogFrame::SaveSettings()
{
    TIniFile ini(GetSettingsFileName());
    const TFrameState s = State();
    ini.WriteInteger(LogSection, u"LoggedPortItemIndex"_s, s.Index(u"LoggedPort"_s));
    ini.WriteBool(LogSection, u"UsePC2"_s, s.Checked(u"UsePC2"_s));
    ini.WriteBool(LogSection, u"PlaySentOnly"_s, s.Checked(u"PlaySentOnly"_s));
    ini.WriteBool(LogSection, u"PlayWithoutDelays"_s, s.Checked(u"PlayWithoutDelays"_s));
}

void TTransmissionLogFrame::LoadSettings()
{
    TIniFile ini(GetSettingsFileName());
    TFrameState s = State();
    const int index = ini.ReadInteger(LogSection, u"LoggedPortItemIndex"_s, s.Index(u"LoggedPort"_s));
    // An index outside 0 to 15, as a hand-edited file may hold, leaves the present choice in
    // place.
    if (index >= 0 && index < 16)
        s[u"LoggedPort"_s].Index = index;
    // The control's name doubles as the ini key, as in SaveSettings, and a missing key keeps the
    // box as it is.
    for (const QString &box : {u"UsePC2"_s, u"PlaySentOnly"_s, u"PlayWithoutDelays"_s})
        s[box].Checked = ini.ReadBool(LogSection, box, s.Checked(box));
    SetState(s);
}

} // namespace console
