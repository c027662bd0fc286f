/*
 * Reads a periodical report from the device in portions and shows it as a picture or as JSON.
 * Execute sends the start request, polls until the device has finished generating, then asks for
 * portion after portion. Each answer goes through ParseReportAnswer to ProcessAnswer, which sets
 * ReadState, the member that steers the loop in Execute, and appends the Base64 text to
 * ReportData. The last portion leads to ShowDocument, which decodes the collected text as a whole.
 * RequestPhase has to be set before each exchange, because the request is built from it.
 */
#include "FrameReadPeriodicalReport.h"

#include "Common.Conversions.h"
#include "Common.SaveFile.h"
#include "ConsoleBusy.h"
#include "ConsoleText.Shared.h"
#include "DQX210.h"
#include "DateTimeSelector.h"
#include "FileChooser.h"
#include "FiscalPrinter.ErrorList.h"
#include "FrameAnswer.h"
#include "FramePeriodicalReports.h"
#include "JsonText.h"
#include "MessageBoxes.h"
#include "PDFPrinter.h"
#include "StdUtils.h"
#include "Translation.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QLibrary>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace console {

QString rstrReportNotGenerated = QStringLiteral("Urządzenie nie wygenerowało raportu w wyznaczonym czasie.");
// FormatMessage fills the %s after translation, so a translated text has to keep the placeholder.
QString rstrReportTransferEnded =
    QStringLiteral("Urządzenie zakończyło przesyłanie raportu (status %s); raport nie został pokazany.");
QString rstrRenderingLibraryMissing = QStringLiteral("Brak biblioteki %s.");
QString rstrReportNotDrawn = QStringLiteral("Biblioteka %s nie narysowała raportu.");
QString rstrReportPictureInvalid = QStringLiteral("Odebrany raport nie jest poprawnym obrazem PNG.");
QString rstrSaveReportJsonTitle = QStringLiteral("Do jakiego pliku zapisać dane JSON?");
QString rstrReportJsonFilter = QStringLiteral("Pliki JSON (*.json);;Wszystkie pliki (*.*)");
QString rstrReportJsonNotSaved = QStringLiteral("Nie udało się zapisać pliku %s.");

namespace periodicalreport {

namespace {

const QStringList ReportTypeItems{
    QStringLiteral("Pełny fiskalny"),
    QStringLiteral("Podsumowanie sprzedaży"),
    QStringLiteral("Miesięczny"),
    QStringLiteral("Miesięczne podsumowanie sprzedaży"),
    QStringLiteral("Rozliczeniowy pełny"),
    QStringLiteral("Rozliczeniowy podsumowanie"),
    QStringLiteral("Zdarzeń"),
    QStringLiteral("Zapisów w pamięci fiskalnej pełny"),
    QStringLiteral("Zapisów w pamięci fiskalnej podsumowanie"),
};
// The dividing index of the report list: reports below it send no extra parameter, this one sends
// an event type, and those above it send a mask of record types.
constexpr int EventsReport = 6;

// The position in this list is the number sent to the device, so items must not be reordered or
// merged. The two equal texts at 2 and 3 are separate choices.
const QStringList EventTypeItems{
    QStringLiteral("Wszystkie"),
    QStringLiteral("Zerowanie bazy schodka"),
    QStringLiteral("Zerowanie RAM"),
    QStringLiteral("Zerowanie RAM"),
    QStringLiteral("Stawki VAT"),
    QStringLiteral("Zmiana waluty"),
    QStringLiteral("Fiskalizacja"),
    QStringLiteral("Zamknięcie trybu fiskalnego"),
    QStringLiteral("Zmiana daty/czasu"),
    QStringLiteral("Adres repozytorium"),
    QStringLiteral("Interwencja serwisowa"),
    QStringLiteral("Zmiana pamięci chronionej"),
    QStringLiteral("Adres źródła aktualizacji"),
    QStringLiteral("Klucz publiczny kasy"),
    QStringLiteral("Zmiana aplikacji"),
    QStringLiteral("Przegląd techniczny"),
    QStringLiteral("Adres punktu sprzedaży"),
    QStringLiteral("Błąd pamięci chronionej"),
    QStringLiteral("Awaria zasilania"),
    QStringLiteral("Blokada sprzedaży"),
    QStringLiteral("Błąd aktualizacji aplikacji"),
    QStringLiteral("Błąd licznika wydruków"),
    QStringLiteral("Fiskalizacja (wersja 2)"),
};

// Item i stands for bit i of the mask in ReportRequest, so the order matters.
const QStringList RecordTypeItems{QStringLiteral("Paragony"), QStringLiteral("Faktury"),
                                  QStringLiteral("Raporty dobowe"), QStringLiteral("Zmiany stawek VAT")};

// The position is sent as the format number. JSON has to stay last, since the reports without it
// get the list cut to its first two items.
const QStringList DataFormatItems{QStringLiteral("Wizualizacja w formacie PNG"),
                                  QStringLiteral("Wizualizacja w postaci danych tekstowych"),
                                  QStringLiteral("Dane w formacie JSON")};

const QString RecordsCaption = QStringLiteral("Rodzaj odczytywanych zapisów");

QByteArray RequestDate(const TFrameState &S, const QString &Name)
{
    return SelectedMomentText(S, Name, QStringLiteral("yyyy-MM-dd"));
}

// A decimal field; Default when it is missing or no number.
qint64 NumberField(const QByteArray &Text, qint64 Default)
{
    bool ok = false;
    const qint64 value = Text.toLongLong(&ok);
    return ok ? value : Default;
}

// A decimal field of the range of int; Default when it is missing, no number or outside that range (so a
// status "4294967297" is no status 1).
int IntField(const QByteArray &Text, int Default)
{
    bool ok = false;
    const int value = Text.toInt(&ok);
    return ok ? value : Default;
}

// The single byte WaitForGeneration sends to poll the device.
const QByteArray SUB(1, '\x1a');

} // namespace

// Puts the report number and its parameter before "!r", then the phase, format, range kind and
// range. Full report, start phase, PNG and the default numbers give "0!r0/0/1/0", CR, "10000", CR.
QByteArray ReportRequest(const TFrameState &S, int Phase)
{
    const int report = S.Index("ReportType");
    QByteArray packet = QByteArray::number(report);
    if (report == EventsReport) {
        packet += ';' + QByteArray::number(S.Index("EventType"));
    } else if (report > EventsReport) {
        // Receipts and daily reports ticked (items 0 and 2) give 1 + 4 = 5. With nothing ticked
        // the parameter is still sent, as 0.
        int mask = 0;
        const QList<bool> &checks = S["RecordTypes"].Checks;
        for (int i = 0; i < checks.size(); ++i)
            if (checks[i])
                mask += 1 << i;
        packet += ';' + QByteArray::number(mask);
    }
    packet += "!r";
    packet += Phase == rpStart ? "0" : Phase == rpRepeat ? "2" : "1";
    packet += '/' + QByteArray::number(S.Index("DataFormat")) + '/';
    const int range = S.Index("RangeType");
    packet += QByteArray::number(range) + '/';
    if (range == 0)
        packet += RequestDate(S, QStringLiteral("FromDate")) + '\r' +
                  RequestDate(S, QStringLiteral("ToDate")) + '\r';
    else
        packet += S.Text("FromNumber") + '\r' + S.Text("ToNumber") + '\r';
    return packet;
}

// Sorts an answer into bad frame, bad check digits or decoded, without throwing, so that
// ProcessAnswer can decide whether to ask again. The frame is tested first, because the check
// digits are looked for inside it.
TReportAnswer ParseReportAnswer(const QByteArray &Answer)
{
    TReportAnswer a;
    if (!IsFramed(Answer)) {
        a.Kind = TReportAnswer::BadFrame;
        return a;
    }
    QByteArray body = Answer;
    RemoveFrame(body);
    if (!ChecksumIsValid(Answer)) {
        a.Kind = TReportAnswer::BadChecksum;
        return a;
    }
    TTokenBuffer t;
    t.Take(UnframedAnswer(Answer), "!r");
    // A missing or unreadable status becomes 9, which ProcessAnswer treats like any other status
    // that ends the transfer.
    a.Status = IntField(t.Take("/"), 9);
    // Only these two statuses carry a portion; for the others the remaining members keep their
    // defaults.
    if (a.Status == 0 || a.Status == 1) {
        a.Format = IntField(t.Take("/"), -1);
        a.Total = NumberField(t.Take("/"), 0x7FFFFFFF);
        a.Position = NumberField(t.Take("/"), 0);
        // The field between the position and the data is taken only to step over it.
        t.Take("/");
        a.Data = t.Take("\r");
    }
    return a;
}

// Fills the text up to a multiple of four: 6 characters get two "=", while 8 characters or none
// stay as they are.
QByteArray PadBase64(const QByteArray &Text)
{
    QByteArray padded = Text;
    while (padded.size() % 4 != 0)
        padded += '=';
    return padded;
}

// Tells from a status answer whether the device is still generating the report. Silence counts as
// still generating and leaves the decision to the time limit in WaitForGeneration; a damaged
// answer throws and so ends the read.
bool SubAnswerGenerating(const QByteArray &Answer)
{
    if (Answer.isEmpty())
        return true;
    // One read may bring several packets; the last one holds the newest state.
    const QByteArray packet = LastPacket(Answer);
    if (!IsFramed(packet))
        throw EInvalidPacketFrame(
            FormatMessage(TranslateText(rstrInvalidPacketFrame), {ShortPacketText(Answer)}));
    QByteArray body = packet;
    RemoveFrame(body);
    if (!ChecksumIsValid(packet))
        throw EInvalidPacketCRC(
            FormatMessage(TranslateText(rstrInvalidPacketCRC), {ShortPacketText(packet)}));
    TTokenBuffer t;
    t.Take(UnframedAnswer(packet), "@s");
    for (int i = 0; i < 3; ++i)
        t.Take(";");
    // The fourth field is hexadecimal and its bit 17 is the flag: 20000 gives true, 1FFFF gives
    // false.
    return (HexToInt64(t.Take(";")) >> 17 & 1) != 0;
}

// Loads the library for this one call and lets it draw the text as a PNG. Png is cleared first, so
// it holds data only after a successful drawing. A result of Rendered can still come with an empty
// Png, which ShowPicture then rejects.
TRenderResult RenderWithLibrary(const QString &Path, const QByteArray &Text, QByteArray &Png)
{
    using TRenderPNG = int32_t (*)(const uint8_t *, int32_t, uint8_t **, int32_t *, int32_t);
    using TFreeAndNilOutput = void (*)(uint8_t **);
    Png.clear();
    QLibrary library(Path);
    if (!library.load())
        return TRenderResult::LibraryMissing;
    // Declared before the input buffer, so on return the buffer is freed first and the library
    // unloaded last.
    const auto unload = qScopeGuard([&] { library.unload(); });
    const auto render = reinterpret_cast<TRenderPNG>(library.resolve("RenderPNG"));
    const auto release = reinterpret_cast<TFreeAndNilOutput>(library.resolve("FreeAndNilOutput"));
    if (!render || !release)
        return TRenderResult::ExportMissing;
    // The library gets a buffer of its own, freed however the call ends.
    const std::unique_ptr<uint8_t, decltype(&std::free)> input(
        static_cast<uint8_t *>(std::malloc(std::max<qsizetype>(Text.size(), 1))), &std::free);
    // The size above is at least 1 because malloc(0) may return null, which would make an empty
    // text look like a lack of memory.
    if (!input)
        return TRenderResult::Failed;
    std::memcpy(input.get(), Text.constData(), static_cast<size_t>(Text.size()));
    uint8_t *output = nullptr;
    int32_t outputSize = 0;
    if (render(input.get(), static_cast<int32_t>(Text.size()), &output, &outputSize, 82) != 0)
        return TRenderResult::Failed;
    // QByteArray takes a copy here; this has to happen before the library frees its buffer in the
    // next step.
    if (output && outputSize > 0)
        Png = QByteArray(reinterpret_cast<const char *>(output), outputSize);
    // The output was allocated by the library, so its own function has to free it, while the
    // library is still loaded.
    release(&output);
    return TRenderResult::Rendered;
}

} // namespace periodicalreport

using namespace periodicalreport;

const FrameSpec TReadPeriodicalReportFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TReadPeriodicalReportFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Odczyt raportu okresowego");
    // The frame and check digits are judged in ParseReportAnswer instead, which lets ProcessAnswer
    // request a damaged portion again.
    s.AnswerCheck = TAnswerCheck::None;
    s.Form = {
        Combo("ReportType", QStringLiteral("Rodzaj raportu"), ReportTypeItems),
        Combo("RangeType", QStringLiteral("Zakres określony"),
              {QStringLiteral("Datami raportów dobowych"), QStringLiteral("Numerami raportów dobowych")}),
        DateLine("FromDate", QStringLiteral("Od"), dtDate),
        DateLine("ToDate", QStringLiteral("Do"), dtDate),
        Edit("FromNumber", QStringLiteral("Od"), QStringLiteral("0")),
        Edit("ToNumber", QStringLiteral("Do"), QStringLiteral("10000")),
        Combo("EventType", RecordsCaption, EventTypeItems),
        Combo("RecordTypes", RecordsCaption, RecordTypeItems),
        Combo("DataFormat", QStringLiteral("Rodzaj odczytywanych danych"), DataFormatItems),
        ProgressBar("ProgressBar", {}),
    };
    // Serves the spec's own BuildRequest. The frame's BuildRequestPackets passes its RequestPhase
    // member instead.
    s.Ints = {{"RequestPhase", 0}};
    s.React = [](TFrameState &S, const QString &Changed) {
        if (Changed.isEmpty())
            periodicalreports::SetDefaultReportDates(S);
        // Of the two combos with the same caption exactly one is visible. For the reports before
        // the events report that is "EventType", shown but disabled.
        if (Changed.isEmpty() || Changed == QLatin1String("ReportType")) {
            const int report = S.Index("ReportType");
            const bool records = report > EventsReport;
            S["EventType"].Visible = !records;
            S.Enable("EventType", report == EventsReport);
            S["RecordTypes"].Visible = records;
            S.Enable("RecordTypes", records);
            // JSON only for the reports 0 to 5; the format chosen stays where it still exists.
            S.Refill("DataFormat", report < EventsReport ? DataFormatItems : DataFormatItems.mid(0, 2));
        }
        periodicalreports::ShowReportRange(S);
    };
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        return TPackets{ReportRequest(S, S.Ints.value("RequestPhase"))};
    };
    return s;
}();

// Adds to the generated form what its description cannot express: the two views below it, their
// shared menu and the check boxes of the record types.
TReadPeriodicalReportFrame::TReadPeriodicalReportFrame(QWidget *Parent)
    : TSpecSendAndReadFrame(TReadPeriodicalReportFrameSpec, Parent)
{
    ProgressBar = qobject_cast<QProgressBar *>(Control(QStringLiteral("ProgressBar")));
    if (ProgressBar)
        ProgressBar->setTextVisible(false);

    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setBackgroundRole(QPalette::Base);
    Image = new QLabel(ScrollBox);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBox->setWidget(Image);
    ScrollBox->setWidgetResizable(true);
    JSON = new TJsonView(this);
    JSON->setObjectName(QStringLiteral("JSON"));
    // The views take the frame's free height below the form, which keeps the height its lines need.
    auto *form = findChild<QScrollArea *>(QStringLiteral("FormScroll"));
    // Looks for the layout that holds the form and inserts the views right after it. If none is
    // found, they go to the end of Content.
    bool placed = false;
    for (QBoxLayout *box : findChildren<QBoxLayout *>()) {
        const int at = form ? box->indexOf(form) : -1;
        if (at < 0)
            continue;
        box->setStretch(at, 0);
        // Both views get stretch 1, but AfterReact shows only one at a time, so that one receives
        // all the free height.
        box->insertWidget(at + 1, ScrollBox, 1);
        box->insertWidget(at + 2, JSON, 1);
        placed = true;
        break;
    }
    if (!placed) {
        Content->addWidget(ScrollBox, 1);
        Content->addWidget(JSON, 1);
    }

    // The pop-up menu of both views.
    for (QWidget *view : {static_cast<QWidget *>(ScrollBox), static_cast<QWidget *>(JSON)}) {
        view->setContextMenuPolicy(Qt::ActionsContextMenu);
        auto *copy = new QAction(QStringLiteral("Skopiuj do schowka"), view);
        copy->setObjectName(QStringLiteral("CopyToClipboard"));
        // Both views call the same two methods, which pick the content by whether JSON is hidden.
        connect(copy, &QAction::triggered, this, [this] { CopyToClipboardClick(); });
        auto *save = new QAction(QStringLiteral("Zapisz do pliku..."), view);
        save->setObjectName(QStringLiteral("SaveToFile"));
        connect(save, &QAction::triggered, this, [this] { SaveToFileClick(); });
        view->addAction(copy);
        view->addAction(save);
    }

    // The long report and format names do not widen the form: the lists open wide enough to read them.
    for (const char *name : {"ReportType", "RangeType", "EventType", "RecordTypes", "DataFormat"})
        if (auto *combo = qobject_cast<QComboBox *>(Control(QLatin1String(name)))) {
            combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            combo->setMinimumContentsLength(16);
            combo->view()->setMinimumWidth(combo->view()->sizeHintForColumn(0) + 24);
        }

    // The record types are a drop-down list of check boxes, with the select-all and clear commands in its
    // pop-up menu.
    if (auto *combo = qobject_cast<QComboBox *>(Control(QStringLiteral("RecordTypes")))) {
        if (auto *model = qobject_cast<QStandardItemModel *>(combo->model()))
            for (int i = 0; i < model->rowCount(); ++i) {
                QStandardItem *item = model->item(i);
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
                // Qt draws a check box only for an item that has check state data, so each item is
                // given one at the start.
                item->setData(Qt::Unchecked, Qt::CheckStateRole);
            }
        combo->setContextMenuPolicy(Qt::ActionsContextMenu);
        for (const auto &[name, caption, state] :
             {std::tuple{"SelectAll", "&Zaznacz wszystkie", Qt::Checked},
              std::tuple{"DeselectAll", "&Usuń zaznaczenie", Qt::Unchecked}}) {
            auto *action = new QAction(QString::fromUtf8(caption), combo);
            action->setObjectName(QLatin1String(name));
            // The init-capture makes a plain variable of the structured binding, which C++17 does
            // not allow a lambda to capture directly.
            connect(action, &QAction::triggered, combo, [combo, state = state] {
                for (int i = 0; i < combo->count(); ++i)
                    combo->setItemData(i, state, Qt::CheckStateRole);
            });
            combo->addAction(action);
        }
    }
    // The views exist only now, so this call with an empty name makes the first choice between
    // them.
    AfterReact({});
}

QString TReadPeriodicalReportFrame::RenderingLibraryPath() const
{
    // A path set in LibraryPath takes precedence over the library next to the program.
    return LibraryPath.isEmpty() ? QCoreApplication::applicationDirPath() + '/' + RenderingLibraryName
                                 : LibraryPath;
}

// Reads the ticks in item order, which is the bit order of the mask. Without the combo the list is
// empty and the mask becomes 0.
QList<bool> TReadPeriodicalReportFrame::RecordTypeChecks() const
{
    QList<bool> checks;
    if (auto *combo = qobject_cast<QComboBox *>(Control(QStringLiteral("RecordTypes"))))
        for (int i = 0; i < combo->count(); ++i)
            checks.append(combo->itemData(i, Qt::CheckStateRole).toInt() == Qt::Checked);
    return checks;
}

void TReadPeriodicalReportFrame::AfterReact(const QString &Changed)
{
    // The reaction may arrive before the views are built; the constructor repeats the call once
    // they are.
    if (!JSON)
        return;
    if (Changed.isEmpty() || Changed == QLatin1String("ReportType") ||
        Changed == QLatin1String("DataFormat")) {
        // The JSON view lies over the picture exactly for the JSON format.
        const bool json = State().Index("DataFormat") == dfJSON;
        JSON->setVisible(json);
        JSON->setEnabled(json);
        ScrollBox->setVisible(!json);
    }
}

void TReadPeriodicalReportFrame::resizeEvent(QResizeEvent *Event)
{
    TSpecSendAndReadFrame::resizeEvent(Event);
    // The form keeps the height its lines need (up to half the frame), the views take the rest.
    if (auto *form = findChild<QScrollArea *>(QStringLiteral("FormScroll")); form && form->widget()) {
        // Content height, both frame borders and room for a horizontal scroll bar. In a frame 600
        // high, a need of 380 is cut to 300, and the form scrolls.
        const int needed = form->widget()->sizeHint().height() + 2 * form->frameWidth() +
                           form->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        form->setMinimumHeight(std::min(needed, height() / 2));
    }
    QWidget *events = Control(QStringLiteral("EventType"));
    QWidget *records = Control(QStringLiteral("RecordTypes"));
    // The two combos replace each other on the form; the shared width keeps the place from
    // changing size when they swap.
    if (events && records)
        records->setMinimumWidth(events->width());
}

void TReadPeriodicalReportFrame::wheelEvent(QWheelEvent *Event)
{
    // isHidden tells which view was switched off even while the frame itself is not on screen,
    // where isVisible would be false for both.
    QScrollBar *bar = !JSON->isHidden() ? JSON->verticalScrollBar() : ScrollBox->verticalScrollBar();
    // Each event moves one single step whatever the size of its delta; a negative delta scrolls
    // down.
    bar->setValue(bar->value() + (Event->angleDelta().y() < 0 ? bar->singleStep() : -bar->singleStep()));
    Event->accept();
}

void TReadPeriodicalReportFrame::BuildRequestPackets(TPackets &Packets)
{
    StartPackets(Packets);
    // Works on a copy of the state: the ticks live in the combo's items and have to be put into
    // "RecordTypes" before the mask can be computed.
    TFrameState s = State();
    s["RecordTypes"].Checks = RecordTypeChecks();
    Packets.append(ReportRequest(s, RequestPhase));
}

void TReadPeriodicalReportFrame::StepProgress()
{
    if (!ProgressBar)
        return;
    // Starts again from the minimum after the maximum, because during generation the bar only
    // shows activity and no real share.
    ProgressBar->setValue(ProgressBar->value() >= ProgressBar->maximum() ? ProgressBar->minimum()
                                                                         : ProgressBar->value() + 1);
}

void TReadPeriodicalReportFrame::Pause()
{
    // The window paints and takes Esc while it waits; whatever else starts in here meets the busy guard.
    CommunicationObject->Pause(PauseMs);
}

// Counts "still working" answers in a row, since ProcessAnswer sets the counter back with each
// portion. With a limit of 3 the third such answer throws.
void TReadPeriodicalReportFrame::WorkingRound()
{
    if (++FWorkingRounds >= MaxGenerationRounds)
        throw Exception(TranslateText(rstrReportNotGenerated));
    StepProgress();
    Pause();
}

// One request and its answer. While capturing, the packet is sent but nothing is read, so
// ReadState stays as it was.
void TReadPeriodicalReportFrame::Exchange()
{
    TPackets packets;
    BuildRequestPackets(packets);
    SendPacket(packets.front());
    if (Capturing())
        return;
    QByteArray answer;
    ReadAnswer(answer);
    ProcessAnswer(answer);
}

// Polls until the device reports that generation is over. Two limits apply: the number of rounds
// stops a device that always answers "generating", and the time since the last answer stops a
// silent link.
void TReadPeriodicalReportFrame::WaitForGeneration()
{
    TQX210 &link = *CommunicationObject;
    qint64 heard = Clock();
    int rounds = 0;
    for (;;) {
        link.Send(SUB, 0, 0);
        QByteArray answer;
        ReadAnswer(answer);
        // Only a non-empty answer restarts the silence period, so a slow device that keeps
        // answering is held back by the round limit alone.
        if (!answer.isEmpty())
            heard = Clock();
        Generating = SubAnswerGenerating(answer);
        if (!Generating)
            return;
        // A device that never ends the generation, or a link that brings no answer, ends the wait.
        if (++rounds >= MaxGenerationRounds || Clock() - heard >= kGenerationSilenceMs)
            throw Exception(TranslateText(rstrReportNotGenerated));
        StepProgress();
        Pause();
    }
}

// Runs the whole read. The counters, the collected data and both views are reset before the first
// exchange, so a repeated read does not mix with the one before.
void TReadPeriodicalReportFrame::Execute()
{
    Run([this] {
        TQX210 &link = *CommunicationObject;
        const bool capture = Capturing();
        // Bytes left over from an earlier exchange would otherwise be read as the answer to the
        // start request.
        if (!link.StatusCheck && !capture)
            link.ClearInput();
        // A clock that is already set is kept. The default one is shared and started at first use,
        // which is enough because only differences between its readings are used.
        if (!Clock) {
            Clock = [] {
                static QElapsedTimer clock;
                if (!clock.isValid())
                    clock.start();
                return clock.elapsed();
            };
        }
        const int timeout = link.GetReadTimeout();
        ButtonRead->setEnabled(false);
        // Restores the timeout and the button on each way out, including the early return and
        // exceptions.
        const auto restore = qScopeGuard([this, &link, timeout] {
            link.SetReadTimeout(timeout);
            ButtonRead->setEnabled(true);
        });
        Image->setPixmap(QPixmap());
        Image->adjustSize();
        JSON->clear();
        if (ProgressBar) {
            ProgressBar->setRange(0, 100);
            ProgressBar->setValue(0);
        }
        // The start request and the polling use the shorter timeout; the portions get 10000 after
        // generation has ended.
        link.SetReadTimeout(1000);
        FailedAnswers = 0;
        FWorkingRounds = 0;
        FPortions = 0;
        // Lies below any proper total, so the first portion's total replaces it in std::max.
        AnnouncedTotal = -1;
        ReportData.clear();
        RequestPhase = rpStart;
        Exchange();
        // A short report may be complete with the first answer, and then there is nothing to poll
        // for. A damaged first answer does not get this far, as ProcessAnswer throws in the start
        // phase.
        if (capture || ReadState != rsMore)
            return;
        WaitForGeneration();
        link.SetReadTimeout(10000);
        RequestPhase = rpNext;
        do {
            Exchange();
            // A damaged portion is requested again with the repeat phase; after a readable answer
            // the request goes on to the next portion.
            RequestPhase = ReadState == rsDamaged ? rpRepeat : rpNext;
        } while (ReadState == rsMore || ReadState == rsDamaged);
    });
}

// Acts on one answer: collects a portion, waits a round, or ends the read by throwing. On a normal
// return ReadState tells the loop in Execute what to do next. Where the read breaks off inside the
// status switch because of a limit or the device's status, the partial data is dropped.
void TReadPeriodicalReportFrame::ProcessAnswer(const QByteArray &Answer)
{
    const TReportAnswer a = ParseReportAnswer(Answer);
    if (a.Kind != TReportAnswer::Decoded) {
        // The start is not asked for again: a damaged first answer ends the read, saying why.
        if (FailedAnswers >= kMaxDamagedReportAnswers || RequestPhase == rpStart) {
            const QString shown = ShortPacketText(Answer);
            if (a.Kind == TReportAnswer::BadFrame)
                throw EInvalidPacketFrame(FormatMessage(TranslateText(rstrInvalidPacketFrame), {shown}));
            throw EInvalidPacketCRC(FormatMessage(TranslateText(rstrInvalidPacketCRC), {shown}));
        }
        ReadState = rsDamaged;
        ++FailedAnswers;
        return;
    }
    // Only damaged answers in a row count towards the limit; a readable one starts the count
    // again.
    FailedAnswers = 0;
    switch (a.Status) {
    case 0:
    case 1:
        // A device that keeps sending portions must not keep the console reading for ever.
        if (++FPortions > MaxPortions) {
            ReportData.clear();
            throw Exception(
                FormatMessage(TranslateText(rstrReadLimitReached), {QString::number(MaxPortions)}));
        }
        // Progress was made, so the count of working rounds begins anew.
        FWorkingRounds = 0;
        ReadState = a.Status == 0 ? rsMore : rsFinished;
        ReportData += a.Data;
        // Nor may it send more than it announced: the data stays within its total and a margin.
        AnnouncedTotal = std::max(AnnouncedTotal, a.Total);
        try {
            CheckCollectedBytes(ReportData.size(), AnnouncedTotal, MaxReportBytes);
        } catch (...) {
            ReportData.clear();
            throw;
        }
        if (ProgressBar) {
            // The bar takes int while the fields are read as 64 bits, hence the clamps. The range
            // is set before the value, because the position is limited to the new maximum.
            ProgressBar->setRange(0, static_cast<int>(std::clamp<qint64>(a.Total, 0, 0x7FFFFFFF)));
            ProgressBar->setValue(
                static_cast<int>(std::clamp<qint64>(a.Position, 0, ProgressBar->maximum())));
        }
        if (a.Status == 1)
            ShowDocument(a.Format);
        return;
    // The device is not ready with a portion yet. rsMore makes the loop ask again after the pause
    // in WorkingRound.
    case 3:
        ReadState = rsMore;
        WorkingRound();
        return;
    default:
        // The device ended the transfer: what came so far is not the report.
        ReadState = rsFinished;
        ReportData.clear();
        throw Exception(FormatMessage(TranslateText(rstrReportTransferEnded), {QString::number(a.Status)}));
    }
}

// Loads the bytes strictly as PNG, so another image format, broken data or an empty array throws
// and the label is left as it was.
void TReadPeriodicalReportFrame::ShowPicture(const QByteArray &Png)
{
    QImage picture;
    if (!picture.loadFromData(Png, "PNG"))
        throw Exception(TranslateText(rstrReportPictureInvalid));
    Image->setPixmap(QPixmap::fromImage(picture));
    Image->adjustSize();
}

void TReadPeriodicalReportFrame::ShowDocument(int Format)
{
    // Decoding waits until all portions are joined, because a portion may end inside a Base64
    // group of four characters, and padding is right only at the very end.
    const QByteArray bytes = TConverter::Base64BytesToBytes(PadBase64(ReportData));
    switch (Format) {
    case dfPNG:
        ShowPicture(bytes);
        return;
    // The text format is not shown as text: the external library draws it, and the result takes
    // the same way as a received PNG.
    case dfText: {
        const QString path = RenderingLibraryPath();
        QByteArray png;
        switch (RenderWithLibrary(path, bytes, png)) {
        case TRenderResult::LibraryMissing:
            ShowPlainMessage(FormatMessage(TranslateText(rstrRenderingLibraryMissing), {path}));
            return;
        case TRenderResult::ExportMissing:
            return;
        case TRenderResult::Failed:
            // The library refused (a report too large for it, say): the frame says so rather than showing
            // nothing.
            ShowPlainMessage(FormatMessage(TranslateText(rstrReportNotDrawn), {path}));
            return;
        case TRenderResult::Rendered:
            ShowPicture(png);
            return;
        }
        return;
    }
    case dfJSON: {
        // The three bytes of a UTF-8 byte order mark are cut off, since they are not part of the
        // JSON text.
        const QByteArray text = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
        bool valid = false;
        const QByteArray indented = IndentedJson(text, &valid);
        // Text that is no valid JSON is not put into the view, which Execute emptied at the start.
        if (valid)
            JSON->SetJson(indented);
        return;
    }
    default:
        return;
    }
}

// Copies what the visible view holds: the JSON as indented on screen, or the picture. Without a
// picture the clipboard keeps its content.
void TReadPeriodicalReportFrame::CopyToClipboardClick()
{
    if (!JSON->isHidden())
        QApplication::clipboard()->setText(JSON->toPlainText());
    else if (const QPixmap picture = Image->pixmap(); !picture.isNull())
        QApplication::clipboard()->setPixmap(picture);
}

// Saves by the same rule as copying, from the visible view. JSON is written as UTF-8 in its
// indented form, and a file that cannot be written raises an exception naming it; a picture goes
// to ExportPrintout.
void TReadPeriodicalReportFrame::SaveToFileClick()
{
    if (!JSON->isHidden()) {
        TFileDialogRequest request;
        request.Kind = TFileDialogKind::Save;
        request.Title = TranslateText(rstrSaveReportJsonTitle);
        request.Filter = TranslateText(rstrReportJsonFilter);
        request.DefaultExt = QStringLiteral("json");
        const QString name = ChooseFile(request);
        // An empty name means that no file was chosen, so nothing is written.
        if (name.isEmpty())
            return;
        if (!SaveWholeFile(name, JSON->toPlainText().toUtf8()))
            throw Exception(FormatMessage(TranslateText(rstrReportJsonNotSaved), {name}));
        return;
    }
    const QPixmap picture = Image->pixmap();
    if (!picture.isNull())
        ExportPrintout(picture.toImage(), nullptr, QString(), QString());
}

} // namespace console
