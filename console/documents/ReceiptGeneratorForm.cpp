/*
 * Shows a generator document for editing and prints receipts from it. Settings gathers the
 * controls into one value and SetSettings puts such a value back, so loading, saving, importing
 * and printing all pass through GeneratorSettings. A run starts in SendToPrinter, which checks
 * that it may start and calls Run; Run calls SendReceipt for one receipt after another, and TRun
 * carries the goods row, the totals and the report schedule between them. FLoading keeps changes
 * made by the code from marking the document as modified. Actions that ask for TBusyGuard return
 * without sending when they do not get it.
 */
#include "ReceiptGeneratorForm.h"

#include "Common.Conversions.h"
#include "Common.IniFile.h"
#include "ConsoleBusy.h"
#include "ConsoleControls.h"
#include "DQX210.h"
#include "DocumentLimits.h"
#include "EditorSupport.h"
#include "FileChooser.h"
#include "MessageBoxes.h"
#include "SeqUtils.h"
#include "Translation.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <cmath>
#include <utility>

namespace console {

// Besides being the title of a new window, the translated text marks a document that has no file
// yet: ChooseFileName compares the document name with it.
QString rstrNewGenerator = QStringLiteral("Nowy generator");
QString rstrGeneratorPrinterError = QStringLiteral("Drukarka zgłosiła błąd! Czy zakończyć generację?");
QString rstrCalculationError = QStringLiteral("Błąd obliczeniowy:");

namespace {

const QString GeneratorFilter = QStringLiteral("Pliki generatora (*.pgr)|*.pgr|Wszystkie pliki (*.*)|*.*");
const QString ReceiptFilter = QStringLiteral("Pliki paragonów (*.par)|*.par|Wszystkie pliki (*.*)|*.*");
// 250 data rows and the header row.
constexpr int GridRows = 251;

// The dialogs take "Name (*.ext);;..." where the documents give "Name (*.ext)|*.ext|...".
QString DialogFilter(const QString &Filter)
{
    // The parts alternate between a name and its pattern, so every second one is taken: "A
    // (*.pgr)|*.pgr|B (*.*)|*.*" becomes "A (*.pgr);;B (*.*)". The pattern is not lost, because
    // the name repeats it in brackets.
    const QStringList parts = Filter.split('|');
    QStringList entries;
    for (qsizetype i = 0; i < parts.size(); i += 2)
        entries << parts[i];
    return entries.join(QStringLiteral(";;"));
}

QLineEdit *LimitedEdit(const QString &Name, const QString &Text, const TEditLimit &Limit, QWidget *Parent)
{
    auto *edit = new QLineEdit(Text, Parent);
    edit->setObjectName(Name);
    // The limit comes from the same constants that ReadGeneratorDocument applies, so the edit and
    // the document reader agree on what a value may be.
    ApplyEditLimit(edit, Limit);
    return edit;
}

QComboBox *Combo(const QString &Name, const QStringList &Items, QWidget *Parent)
{
    auto *combo = new QComboBox(Parent);
    combo->setObjectName(Name);
    combo->addItems(Items);
    return combo;
}

QCheckBox *Check(const QString &Name, const QString &Caption, QWidget *Parent)
{
    auto *box = new QCheckBox(Caption, Parent);
    box->setObjectName(Name);
    return box;
}

// A line of a page: the controls side by side.
QWidget *Row(QWidget *Parent, std::initializer_list<QWidget *> Controls)
{
    auto *row = new QWidget(Parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Some labels are passed in without a parent; setParent makes the row their owner, so they are
    // deleted together with it.
    for (QWidget *c : Controls) {
        c->setParent(row);
        layout->addWidget(c);
    }
    // Takes up the spare width, so the controls stay together at the left.
    layout->addStretch();
    return row;
}

// Drops keyboard and mouse input for as long as it lives: the run's pauses let the program paint and the
// link's timers run, but a click meant for the waiting program does nothing.
class TInputDropper : public QObject {
public:
    // The filter sits on the application object and so sees the events of all its windows, not
    // just this one. The destructor removes it, also when an exception ends the pause.
    TInputDropper() { qApp->installEventFilter(this); }
    ~TInputDropper() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        switch (Event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            // True stops the event before it reaches its widget. Paint and timer events take the
            // default branch and go on as usual.
            return true;
        default:
            return false;
        }
    }
};

// The results of one receipt go to the file together: its lines are collected in memory and saved once when
// the receipt ends (one save per line rewrote the whole file for every line). A receipt that ends with a
// failure saves what it logged on the way out.
class TResultsBatch {
public:
    explicit TResultsBatch(TIniFile *Results) : FResults(Results)
    {
        // A null pointer means that the run saves no results, and the whole batch then does
        // nothing. Otherwise the update opened here encloses the smaller ones of LogResultLine.
        if (FResults)
            FResults->BeginUpdate();
    }
    ~TResultsBatch()
    {
        // Reached with a pointer only if Save was not called, that is when an exception leaves the
        // receipt early. An exception that escaped from a destructor would end the program, hence
        // the catch.
        if (FResults)
            try {
                FResults->EndUpdate();
            } catch (const Exception &) {
                // The failure that ends the receipt is the one to report; the next receipt meets the disk.
            }
    }
    void Save()
    {
        // The pointer is cleared before EndUpdate runs. If the save fails, its exception reaches
        // the caller and the destructor does not end the same update a second time.
        if (TIniFile *results = std::exchange(FResults, nullptr))
            results->EndUpdate();
    }

private:
    TIniFile *FResults;
};

} // namespace

// What one run keeps between its receipts.
struct TReceiptGeneratorForm::TRun {
    // A copy of the controls taken at the start, so later changes in the window do not reach a run
    // under way.
    GeneratorSettings S;
    TProtocolFlags Flags;
    // The tax letters that a random name may be given.
    QString Available;
    // Amounts sent since the totals were last reset, in the order of TotalLetters; kept only when
    // S.Check is set.
    TTotals Totals{};
    // The number of the receipt after which the next daily report is printed, or -1 for none.
    int DueAt = -1;
    // The number of the last line in the results file, counted across all receipts of the run.
    int Logged = 0;
    // Makes PollStatus read the full status too. SendReceipt clears it at the start of a receipt
    // and sets it from CashInfo after the end.
    bool FullStatus = false;
    // The goods row of the next line. It is kept between receipts, so each one goes on in the
    // table where the last one stopped.
    int Row = 1;
    // Stays empty when the results are not saved, which SendReceipt and TResultsBatch take as the
    // sign to log nothing.
    std::unique_ptr<TIniFile> Results;
};

TReceiptGeneratorForm::TReceiptGeneratorForm(QWidget *Parent, TQX210 *Link, IRandomSource *Random)
    : QMdiSubWindow(Parent), FLink(Link), FRandom(Random)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // A source passed in is used as it is; without one the form creates a clock-seeded source and
    // owns it, while FRandom points to whichever is in use.
    if (!FRandom) {
        FOwnRandom = std::make_unique<TClockRandomSource>();
        FRandom = FOwnRandom.get();
    }
    // The default report reads the device's clock and sends that date with the report. It is held
    // in a replaceable hook, which DailyReport calls.
    OnDailyReport = [this] {
        QString text;
        qint64 elapsed = 0;
        FLink->ReadDateTime(text, elapsed);
        const QByteArray date = TConverter::StrToAnsi(text);
        // Takes characters 2-3, 5-6 and 8-9 of the text, so one laid out as YYYY-MM-DD gives YY,
        // MM and DD.
        FLink->SendDailyReport(date.mid(2, 2), date.mid(5, 2), date.mid(8, 2));
    };
    // BuildControls connects the change signals, and the file name set after it would fire one.
    // With FLoading set, the new window still starts as unmodified.
    FLoading = true;
    BuildControls();
    FilenameEd->setText(QDir::current().absoluteFilePath(QStringLiteral("Wygenerowane paragony.pgr")));
    UpdateControls();
    TranslateControls(this);
    SetDocumentName(TranslateText(rstrNewGenerator));
    FLoading = false;
}

TReceiptGeneratorForm::~TReceiptGeneratorForm() = default;

void TReceiptGeneratorForm::BuildControls()
{
    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    FPages = new QTabWidget(content);
    layout->addWidget(FPages);

    // "Paragony "
    auto *receipts = new QWidget(FPages);
    auto *rf = new QFormLayout(receipts);
    // The position of an item is the option number that Settings stores and the functions in
    // ReceiptGenerator.Steps.cpp switch on. Inserting or moving an item would change the meaning
    // of saved documents; the same holds for the other lists here.
    SectionCO = Combo("SectionCO",
                      {QStringLiteral("Uwzględniaj wszystkie towary z tabeli"),
                       QStringLiteral("Uwzględniaj tylko towary z zakresu"),
                       QStringLiteral("Losuj towary z tabeli - ilość losowanych")},
                      receipts);
    SecBegEd = LimitedEdit("SecBegEd", "1", GeneratorRangeBeginLimit, receipts);
    SecEndEd = LimitedEdit("SecEndEd", "1", GeneratorRangeEndLimit, receipts);
    ItemsEd = LimitedEdit("ItemsEd", "10", GeneratorItemsLimit, receipts);
    rf->addRow(Row(receipts, {SectionCO, new QLabel(QStringLiteral("Od:")), SecBegEd,
                              new QLabel(QStringLiteral("Do:")), SecEndEd, ItemsEd}));
    BillLinesCO =
        Combo("BillLinesCO", {QStringLiteral("Stała ilość linii"), QStringLiteral("Losowa ilość linii - do")},
              receipts);
    LinesEd = LimitedEdit("LinesEd", "1", GeneratorLinesLimit, receipts);
    rf->addRow(Row(receipts, {BillLinesCO, LinesEd}));
    QuantitiesCO = Combo(
        "QuantitiesCO",
        {QStringLiteral("Stełe ilości towarów"), QStringLiteral("Losowe ilości towarów - do")}, receipts);
    QuantityEd = LimitedEdit("QuantityEd", "1", GeneratorQuantityLimit, receipts);
    rf->addRow(Row(receipts, {QuantitiesCO, QuantityEd}));
    ReceiptsEd = LimitedEdit("ReceiptsEd", "1", GeneratorReceiptsLimit, receipts);
    rf->addRow(QStringLiteral("Ilość paragonów"), ReceiptsEd);
    FrequencyCO = Combo(
        "FrequencyCO",
        {QStringLiteral("Drukuj paragony bez przerwy"), QStringLiteral("Drukuj paragony w odstępach - co")},
        receipts);
    FrequencyEd = LimitedEdit("FrequencyEd", "3", GeneratorFrequencyLimit, receipts);
    SecondsLb = new QLabel(QStringLiteral("sek."), receipts);
    rf->addRow(Row(receipts, {FrequencyCO, FrequencyEd, SecondsLb}));
    BaseGridSG = new TStringGrid(4, GridRows, 1, 1, receipts);
    BaseGridSG->setObjectName("BaseGridSG");
    BaseGridSG->SetColWidth(1, 200);
    // Fills in the titles and row numbers of an empty table; the grid's change signal is not
    // connected yet.
    SetGoods({}, GridRows);
    BaseGridSG->setContextMenuPolicy(Qt::CustomContextMenu);
    rf->addRow(BaseGridSG);
    BillCancel = new QPushButton(QStringLiteral("Anuluj paragon"), receipts);
    BillCancel->setObjectName("BillCancel");
    ProgressLb = new QLabel(QStringLiteral("Wydrukowano"), receipts);
    ProgressLb->setObjectName("ProgressLb");
    ProgressPb = new QProgressBar(receipts);
    ProgressPb->setObjectName("ProgressPb");
    ProgressPb->setRange(0, 100);
    ProgressPb->setValue(0);
    rf->addRow(Row(receipts, {BillCancel, ProgressLb}));
    rf->addRow(ProgressPb);
    FPages->addTab(receipts, QStringLiteral("Paragony "));

    // "Kontrola "
    auto *control = new QWidget(FPages);
    auto *cf = new QFormLayout(control);
    DailyReportCO = Combo("DailyReportCO",
                          {QStringLiteral("Nie drukuj"), QStringLiteral("Drukuj co"),
                           QStringLiteral("Drukuj losowo, nie rzadziej niż co")},
                          control);
    ReceiptCountEd = LimitedEdit("ReceiptCountEd", "3", GeneratorReportCountLimit, control);
    ReceiptCountLb = new QLabel(QStringLiteral("paragonów"), control);
    cf->addRow(QStringLiteral("Raport dobowy"),
               Row(control, {DailyReportCO, ReceiptCountEd, ReceiptCountLb}));
    ENQStatusCB = Check("ENQStatusCB", QStringLiteral("ENQ"), control);
    DLEStatusCB = Check("DLEStatusCB", QStringLiteral("DLE"), control);
    cf->addRow(QStringLiteral("Odbierane statusy"), Row(control, {ENQStatusCB, DLEStatusCB}));
    CashInfoCB = Check("CashInfoCB", QStringLiteral("Pełne informacje kasowe"), control);
    cf->addRow(CashInfoCB);
    CheckCalculationCB = Check("CheckCalculationCB", QStringLiteral("Kontroluj obliczenia"), control);
    cf->addRow(CheckCalculationCB);
    FstRqProtocolCO =
        Combo("FstRqProtocolCO",
              {QStringLiteral("protokołem QUELMAR"), QStringLiteral("protokołem QUELMAR (7 stawek)"),
               QStringLiteral("protokołem QUELMAR zgodny (wersje 1, 2, 3)"),
               QStringLiteral("protokołem QUELMAR zgodny (7 stawek - wersja 4)")},
              control);
    // The same item as the default of GeneratorSettings::Protocol.
    FstRqProtocolCO->setCurrentIndex(2);
    cf->addRow(QStringLiteral("Odbieraj informacje z drukarki zgodnie z"), FstRqProtocolCO);
    FPages->addTab(control, QStringLiteral("Kontrola "));

    // "Zaawansowane "
    auto *advanced = new QWidget(FPages);
    auto *af = new QFormLayout(advanced);
    RandomNamesCO =
        Combo("RandomNamesCO", {QStringLiteral("Pobierane z tabeli"), QStringLiteral("Losowe")}, advanced);
    af->addRow(QStringLiteral("Nazwy towarów i stawki PTU"), RandomNamesCO);
    RandomNameMinLengthEd = LimitedEdit("RandomNameMinLengthEd", "3", GeneratorNameLengthLimit, advanced);
    RandomNameMaxLengthEd = LimitedEdit("RandomNameMaxLengthEd", "40", GeneratorNameLengthLimit, advanced);
    RandomNameMinLengthLb = new QLabel(QStringLiteral("Ilość znaków od"), advanced);
    RandomNameMaxLengthLb = new QLabel(QStringLiteral("do"), advanced);
    af->addRow(
        Row(advanced, {RandomNameMinLengthLb, new QLabel(QStringLiteral("Od:")), RandomNameMinLengthEd,
                       RandomNameMaxLengthLb, new QLabel(QStringLiteral("Do:")), RandomNameMaxLengthEd}));
    // The starting text is taken from a default GeneratorSettings, so the list of characters is
    // written down in one place.
    RandomNameCharactersED = new QLineEdit(GeneratorSettings().RandomNameCharacters, advanced);
    RandomNameCharactersED->setObjectName("RandomNameCharactersED");
    af->addRow(new QLabel(QStringLiteral("Nazwy towarów mogą zawierać następujące znaki"), advanced));
    af->addRow(RandomNameCharactersED);
    SaveToFileCB = Check("SaveToFileCB", QStringLiteral("Zapisuj do pliku"), advanced);
    FilenameEd = new QLineEdit(advanced);
    FilenameEd->setObjectName("FilenameEd");
    FilenameBt = new QPushButton(QStringLiteral("..."), advanced);
    FilenameBt->setObjectName("FilenameBt");
    af->addRow(SaveToFileCB, Row(advanced, {FilenameEd, FilenameBt}));
    FilenameEd->setMinimumWidth(300);
    PharmacyChb = Check("PharmacyChb", QStringLiteral("Wersja apteczna"), advanced);
    af->addRow(PharmacyChb);
    FPages->addTab(advanced, QStringLiteral("Zaawansowane "));
    setWidget(content);

    // One handler serves all the lists: it refreshes which controls are enabled and marks the
    // document. It is connected last, when every control that UpdateControls touches exists.
    for (QComboBox *c :
         {SectionCO, BillLinesCO, QuantitiesCO, FrequencyCO, DailyReportCO, RandomNamesCO, FstRqProtocolCO})
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            UpdateControls();
            MarkModified();
        });
    for (QCheckBox *c : {ENQStatusCB, DLEStatusCB, CashInfoCB, CheckCalculationCB, SaveToFileCB, PharmacyChb})
        connect(c, &QCheckBox::toggled, this, [this] {
            UpdateControls();
            MarkModified();
        });
    // Finds the edits by type, so one added to a page above is covered without being listed here.
    for (QLineEdit *e : findChildren<QLineEdit *>())
        connect(e, &QLineEdit::textChanged, this, &TReceiptGeneratorForm::MarkModified);
    connect(BaseGridSG, &QTableWidget::itemChanged, this, &TReceiptGeneratorForm::MarkModified);
    connect(BillCancel, &QPushButton::clicked, this, &TReceiptGeneratorForm::BillCancelClick);
    connect(FilenameBt, &QPushButton::clicked, this, [this] {
        TFileDialogRequest request;
        request.Kind = TFileDialogKind::Save;
        request.Filter = DialogFilter(GeneratorFilter);
        request.DefaultExt = QStringLiteral("pgr");
        request.FileName = FilenameEd->text();
        const QString name = ChooseFile(request);
        // An empty name means that nothing was chosen, and the old file name stays.
        if (!name.isEmpty())
            FilenameEd->setText(name);
    });
    connect(BaseGridSG, &QWidget::customContextMenuRequested, this, [this](const QPoint &At) {
        QMenu menu;
        menu.addAction(TranslateText(QStringLiteral("&Importuj paragon...")), this,
                       &TReceiptGeneratorForm::ImportReceiptMenuItemClick);
        menu.addAction(TranslateText(QStringLiteral("Sprawdzenie &nazw")), this,
                       &TReceiptGeneratorForm::CheckNamesMenuItemClick);
        // The position of the request is relative to the viewport of the table, so it is mapped
        // from there and not from the table itself. exec returns when the menu closes, so the
        // local menu outlives its use.
        menu.exec(BaseGridSG->viewport()->mapToGlobal(At));
    });
    // Enter in the price column of the last row adds a row and moves to its name.
    connect(BaseGridSG, &QTableWidget::cellActivated, this, [this](int Row, int Col) {
        // Rows count from 0 with the header included. In a grid of 251 rows the last is row 250;
        // the count becomes 252 and the new row is numbered 251.
        if (Col != 3 || Row != BaseGridSG->RowCount() - 1)
            return;
        BaseGridSG->SetRowCount(Row + 2);
        BaseGridSG->SetCell(0, Row + 1, QString::number(Row + 1));
        BaseGridSG->setCurrentCell(Row + 1, 1);
    });
}

void TReceiptGeneratorForm::UpdateControls()
{
    // The range edits belong to option 1 and the number of drawn goods to option 2. The latter is
    // also hidden otherwise, as its caption is the text of the list item itself.
    SecBegEd->setEnabled(SectionCO->currentIndex() == 1);
    SecEndEd->setEnabled(SectionCO->currentIndex() == 1);
    ItemsEd->setVisible(SectionCO->currentIndex() == 2);
    ItemsEd->setEnabled(SectionCO->currentIndex() == 2);
    // Options 1 and 2 both use the receipt count, as a fixed gap or as the upper limit of a drawn
    // one.
    const bool schedule = DailyReportCO->currentIndex() == 1 || DailyReportCO->currentIndex() == 2;
    ReceiptCountEd->setEnabled(schedule);
    ReceiptCountLb->setEnabled(schedule);
    const bool pauses = FrequencyCO->currentIndex() == 1;
    FrequencyEd->setEnabled(pauses);
    SecondsLb->setEnabled(pauses);
    const bool random = RandomNamesCO->currentIndex() == 1;
    for (QWidget *w : std::initializer_list<QWidget *>{RandomNameMinLengthEd, RandomNameMaxLengthEd,
                                                       RandomNameMinLengthLb, RandomNameMaxLengthLb})
        w->setEnabled(random);
    FilenameEd->setEnabled(SaveToFileCB->isChecked());
}

void TReceiptGeneratorForm::MarkModified()
{
    // Signals also arrive while SetSettings or the constructor fills the controls, and those are
    // not the user's edits.
    if (!FLoading)
        FModified = true;
}

void TReceiptGeneratorForm::SetDocumentName(const QString &Name)
{
    // The full name is kept for saving, while the title shows just the file name.
    FDocumentName = Name;
    setWindowTitle(QFileInfo(Name).fileName());
}

GeneratorSettings TReceiptGeneratorForm::Settings() const
{
    GeneratorSettings s;
    s.SectionOption = SectionCO->currentIndex();
    s.Items = ItemsEd->text();
    s.Beg = SecBegEd->text();
    s.End = SecEndEd->text();
    s.LinesOption = BillLinesCO->currentIndex();
    s.Lines = LinesEd->text();
    s.QuantitiesOption = QuantitiesCO->currentIndex();
    s.Quantity = QuantityEd->text();
    s.Copies = ReceiptsEd->text();
    s.FrequencyOption = FrequencyCO->currentIndex();
    s.Frequency = FrequencyEd->text();
    s.DailyReportOption = DailyReportCO->currentIndex();
    s.ReceiptCount = ReceiptCountEd->text();
    s.RandomNames = RandomNamesCO->currentIndex();
    s.RandomNameMinLength = RandomNameMinLengthEd->text();
    s.RandomNameMaxLength = RandomNameMaxLengthEd->text();
    s.RandomNameCharacters = RandomNameCharactersED->text();
    s.Save = SaveToFileCB->isChecked();
    s.FileName = FilenameEd->text();
    s.Check = CheckCalculationCB->isChecked();
    s.Protocol = FstRqProtocolCO->currentIndex();
    s.ENQ = ENQStatusCB->isChecked();
    s.DLE = DLEStatusCB->isChecked();
    s.CashInfo = CashInfoCB->isChecked();
    s.Pharmacy = PharmacyChb->isChecked();
    // Row 0 holds the titles. Empty rows are taken as well, so LastRow matches the grid and
    // Goods[r - 1] stays the row the user sees as r.
    for (int r = 1; r < BaseGridSG->RowCount(); ++r)
        s.Goods.append({BaseGridSG->Cell(1, r), BaseGridSG->Cell(2, r), BaseGridSG->Cell(3, r)});
    return s;
}

void TReceiptGeneratorForm::SetGoods(const QList<TGoodsRow> &Goods, int Rows)
{
    // The titles are cells like the rest, so they are written again after the clearing. Rows
    // counts the header; rows beyond the end of Goods get a number and stay blank.
    BaseGridSG->clearContents();
    BaseGridSG->SetRowCount(Rows);
    BaseGridSG->SetCell(0, 0, TranslateText(QStringLiteral("Lp.")));
    BaseGridSG->SetCell(1, 0, TranslateText(QStringLiteral("Nazwa towaru")));
    BaseGridSG->SetCell(2, 0, TranslateText(QStringLiteral("PTU")));
    BaseGridSG->SetCell(3, 0, TranslateText(QStringLiteral("Cena")));
    for (int r = 1; r < Rows; ++r) {
        BaseGridSG->SetCell(0, r, QString::number(r));
        if (r <= Goods.size()) {
            BaseGridSG->SetCell(1, r, Goods[r - 1].Name);
            BaseGridSG->SetCell(2, r, Goods[r - 1].Rate);
            BaseGridSG->SetCell(3, r, Goods[r - 1].Price);
        }
    }
}

void TReceiptGeneratorForm::SetSettings(const GeneratorSettings &S)
{
    // The former value is restored at the end instead of false, so a call made while something
    // else is loading does not switch the marking back on too early.
    const bool loading = FLoading;
    FLoading = true;
    SectionCO->setCurrentIndex(S.SectionOption);
    ItemsEd->setText(S.Items);
    SecBegEd->setText(S.Beg);
    SecEndEd->setText(S.End);
    BillLinesCO->setCurrentIndex(S.LinesOption);
    LinesEd->setText(S.Lines);
    QuantitiesCO->setCurrentIndex(S.QuantitiesOption);
    QuantityEd->setText(S.Quantity);
    ReceiptsEd->setText(S.Copies);
    FrequencyCO->setCurrentIndex(S.FrequencyOption);
    FrequencyEd->setText(S.Frequency);
    DailyReportCO->setCurrentIndex(S.DailyReportOption);
    ReceiptCountEd->setText(S.ReceiptCount);
    RandomNamesCO->setCurrentIndex(S.RandomNames);
    RandomNameMinLengthEd->setText(S.RandomNameMinLength);
    RandomNameMaxLengthEd->setText(S.RandomNameMaxLength);
    RandomNameCharactersED->setText(S.RandomNameCharacters);
    SaveToFileCB->setChecked(S.Save);
    FilenameEd->setText(S.FileName);
    CheckCalculationCB->setChecked(S.Check);
    FstRqProtocolCO->setCurrentIndex(S.Protocol);
    ENQStatusCB->setChecked(S.ENQ);
    DLEStatusCB->setChecked(S.DLE);
    CashInfoCB->setChecked(S.CashInfo);
    PharmacyChb->setChecked(S.Pharmacy);
    // One row is added for the header. Documents are read with at least one goods row, so the grid
    // keeps a line to type in.
    SetGoods(S.Goods, static_cast<int>(S.Goods.size()) + 1);
    // A list whose index did not change sends no signal, so the enabled states are refreshed here
    // in any case.
    UpdateControls();
    FLoading = loading;
}

void TReceiptGeneratorForm::LoadFromFile(const QString &FileName)
{
    TIniFile ini(FileName);
    bool limited = false;
    GeneratorSettings s = ReadGeneratorDocument(ini, limited);
    // The document does not store this setting; without the line, loading would clear the check
    // box.
    s.Pharmacy = PharmacyChb->isChecked();
    SetSettings(s);
    // The name and the unmodified state are set after the controls are filled, so an exception
    // while reading leaves the window with its former document.
    SetDocumentName(FileName);
    FModified = false;
    if (limited)
        ShowPlainMessage(TranslateText(rstrGoodsRowsLimited).replace("%d", QString::number(MaxLoadedRows)));
}

QString TReceiptGeneratorForm::ChooseFileName(bool AskAlways)
{
    // A document that already has a file is saved there without a question, unless the caller
    // wants to ask. The marker is compared in translated form because the constructor stored it
    // that way.
    if (!AskAlways && FDocumentName != TranslateText(rstrNewGenerator) && !FDocumentName.isEmpty())
        return FDocumentName;
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::Save;
    request.Filter = DialogFilter(GeneratorFilter);
    request.DefaultExt = QStringLiteral("pgr");
    request.FileName = FDocumentName;
    return ChooseFile(request);
}

void TReceiptGeneratorForm::SaveToFile(const QString &FileName)
{
    TIniFile ini(FileName);
    // Both flags are set: the goods go into the document, and the characters key lets
    // IsResultsFile tell it from the results of a run, so a later run refuses to overwrite it.
    WriteGeneratorDocument(ini, Settings(), true, true);
    SetDocumentName(FileName);
    FModified = false;
}

void TReceiptGeneratorForm::ImportReceiptMenuItemClick()
{
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::Open;
    request.Filter = DialogFilter(ReceiptFilter);
    request.DefaultExt = QStringLiteral("par");
    const QString name = ChooseFile(request);
    if (name.isEmpty())
        return;
    TIniFile ini(name);
    GeneratorSettings s = ImportReceiptDocument(ini);
    // A receipt document has no key for the characters or the pharmacy setting, and reading it
    // gives an empty text and false. The present values of the window are kept in their place.
    s.RandomNameCharacters = RandomNameCharactersED->text();
    s.Pharmacy = PharmacyChb->isChecked();
    SetSettings(s);
    SetDocumentName(name);
    FModified = false;
}

void TReceiptGeneratorForm::CheckNamesMenuItemClick()
{
    QStringList names;
    for (int r = 1; r < BaseGridSG->RowCount(); ++r)
        names << BaseGridSG->Cell(1, r);
    ShowPlainMessage(CheckNames(names));
}

void TReceiptGeneratorForm::BillCancelClick()
{
    // Without the guard the cancel is not sent, so a click while another guarded action holds it
    // does not mix a command into that action.
    TBusyGuard guard;
    if (!guard)
        return;
    FLink->SendTransactionCancel(-1, {});
}

void TReceiptGeneratorForm::CheckDatabase()
{
    TBusyGuard guard;
    if (!guard)
        return;
    const GeneratorSettings s = Settings();
    // Picks the rows that the goods option lets the generator use: the whole table, the range from
    // Beg to End cut to the table, or the first Items rows.
    int first = 1, last = s.LastRow();
    if (s.SectionOption == 1) {
        first = std::max(EditInteger(s.Beg), 1);
        last = std::min(EditInteger(s.End), s.LastRow());
    } else if (s.SectionOption == 2) {
        last = std::min(EditInteger(s.Items), s.LastRow());
    }
    // The check goes out as one batch: call 0 opens it, each goods row is a call 1 with name and
    // rate, and call 2 closes it.
    FLink->BeginBatch();
    try {
        FLink->SendDatabaseCheck(0, {}, {});
        for (int r = first; r <= last; ++r) {
            const TGoodsRow row = s.Row(r);
            // The first row without a name or a rate ends the list, and the closing call is still
            // sent.
            if (row.Name.isEmpty() || row.Rate.isEmpty())
                break;
            FLink->SendDatabaseCheck(1, TConverter::StrToAnsi(row.Name), TConverter::StrToAnsi(row.Rate));
        }
        FLink->SendDatabaseCheck(2, {}, {});
    } catch (...) {
        // The batch has to be ended on this path as well, or the link would be left with it open;
        // the exception then goes on to the caller.
        FLink->EndBatch();
        throw;
    }
    FLink->EndBatch();
}

void TReceiptGeneratorForm::DailyReport()
{
    // The hook may be empty, and calling an empty std::function would throw.
    if (OnDailyReport)
        OnDailyReport();
}

void TReceiptGeneratorForm::Pause(qint64 Milliseconds)
{
    // No interval the edit can hold is longer; a negative or longer one (which the timer would refuse, so
    // that the wait never ended) is not waited for.
    if (Milliseconds <= 0 || Milliseconds > MaxPause)
        return;
    TBusyGuard::TDispatchScope nested;
    TInputDropper dropper;
    QEventLoop loop;
    // The loop is the receiver of the timer, so quit reaches this very loop. The dropper and the
    // dispatch scope were created before it and last until it has ended.
    QTimer::singleShot(std::chrono::milliseconds(Milliseconds), &loop, &QEventLoop::quit);
    loop.exec();
}

bool TReceiptGeneratorForm::RefusedBeforeStart(const GeneratorSettings &S)
{
    try {
        int limit = 0;
        // Option 2 alone draws until it finds a name, so it alone needs this test. limit is the
        // number of rows tested and goes into the message.
        if (S.SectionOption == 2 && !DrawableRowExists(S, limit)) {
            ShowPlainMessage(TranslateText(rstrNoGoodsToDraw).replace("%d", QString::number(limit)));
            return true;
        }
    } catch (const EConvertError &) {
        // The run meets the same text again and leaves through its protected block.
    }
    // Run deletes the target before it writes. A run is therefore refused for an empty name, for
    // the file of the document shown here, and for an existing file that IsResultsFile does not
    // recognise.
    if (S.Save) {
        const QFileInfo target(S.FileName);
        // Both names are made absolute first, so a relative and a full path to the same file
        // compare equal.
        const bool isDocument = target.absoluteFilePath() == QFileInfo(FDocumentName).absoluteFilePath();
        if (S.FileName.isEmpty() || isDocument || (target.exists() && !IsResultsFile(S.FileName))) {
            ShowPlainMessage(TranslateText(rstrNotResultsFile).replace("%s", S.FileName));
            return true;
        }
    }
    return false;
}

QStringList TReceiptGeneratorForm::ReadDeviceTotals(const TRun &R)
{
    QStringList amounts;
    // Uses the protocol flags chosen at the start of the run, the same as for the tax letters, so
    // letters and amounts come from one form of the protocol.
    FLink->ReadTotalizers(amounts, R.Flags.Alternative, R.Flags.Use23);
    return TotalizerLines(amounts);
}

void TReceiptGeneratorForm::ResetTotalsWithDevice(TRun &R)
{
    if (!R.S.Check)
        return;
    // The computed totals start from zero, so the device has to as well. If any totalizer holds an
    // amount, a daily report is printed to clear it; otherwise the first comparison would show
    // amounts from before the run.
    R.Totals = TTotals{};
    if (AnyTotalizerSet(ReadDeviceTotals(R)))
        DailyReport();
}

void TReceiptGeneratorForm::VerifyTotals(TRun &R)
{
    if (!R.S.Check)
        return;
    // Each line of the device's answer is compared with the total computed for its letter; an
    // empty text means that no readable line differs.
    const QString differences = TotalsDifferences(ReadDeviceTotals(R), R.Totals);
    if (differences.isEmpty())
        return;
    ShowPlainMessage(TranslateText(rstrCalculationError) + "\r\n" + differences);
    DailyReport();
    // The report zeroed the device's totalizers; the computed ones start again with them.
    ResetTotalsWithDevice(R);
}

void TReceiptGeneratorForm::PollStatus(TRun &R)
{
    unsigned char answer = 0;
    // When the link has its own status check switched on, that check takes the place of the ENQ
    // query. The DLE query and the full read do not depend on it.
    if (FLink->StatusCheck)
        FLink->CheckPrinterStatus();
    else if (R.S.ENQ)
        FLink->QueryStatusByte(5, answer);
    if (R.S.DLE)
        FLink->QueryStatusByte(16, answer);
    if (R.FullStatus) {
        QStringList scratch;
        qint64 elapsed = 0;
        FLink->ReadStatus(scratch, false, true, false, false, elapsed);
    }
}

void TReceiptGeneratorForm::SendReceipt(TRun &R, int I, int N)
{
    using namespace qx210cmd;
    const GeneratorSettings &s = R.S;
    // The previous receipt may have left this set. Clearing it keeps the full status read out of
    // the polls between the lines.
    R.FullStatus = false;
    if (s.Pharmacy)
        FLink->SendPharmacyReceiptBegin(0, nullptr);
    else
        FLink->SendReceiptBegin(0, nullptr, false, false, 0, {});
    PollStatus(R);

    // The random source is asked in a fixed order: the number of lines, then for each line the
    // quantity, the name and the next row. A source with a set sequence gives the same receipts
    // only while this order stays.
    const int k = LinesPerReceipt(s, *FRandom);
    // From here to Save the logged lines form one update of the results file; if an exception
    // leaves the function, the destructor closes it.
    TResultsBatch results(R.Results.get());
    TDecimal total;
    for (int j = 1; j <= k; ++j) {
        const TGoodsRow row = s.Row(R.Row);
        const TDecimal q = LineQuantity(s, *FRandom);
        const TDecimal price = LinePrice(row.Price);
        const TDecimal value = LineValue(price, q);
        // Adds up the rounded amounts of the lines, not the exact products, so the sum sent at the
        // end equals the sum of the amounts sent.
        total += value;
        const QString name = LineName(s, *FRandom, R.Row);
        // Has to follow the name, because a random name decides its own letter.
        const QString letter = LineTaxLetter(s, R.Row, name, R.Available);
        // The amount sent, so a line raised to 0.01 counts as the device counts it.
        if (s.Check)
            AddToTotals(R.Totals, letter, value);
        // The line is logged before it is sent. Logged is raised first, so the first line of the
        // run is 1 and the numbering goes on through the later receipts. The price is logged as
        // the cell has it.
        if (R.Results)
            LogResultLine(*R.Results, ++R.Logged, name, letter, row.Price);
        const QByteArray number = QByteArray::number(j);
        const QByteArray quantity = FormatMoney(q, 4);
        const QByteArray amount = FormatMoney(value, 2);
        // The fields both kinds of line share.
        auto fill = [&](auto &Line) {
            Line.LineNumber = number;
            Line.Name = TConverter::StrToAnsi(name);
            Line.Quantity = quantity;
            Line.Rate = TConverter::StrToAnsi(letter);
            Line.Price = TConverter::StrToAnsi(row.Price);
            Line.Gross = amount;
        };
        if (s.Pharmacy) {
            TPharmacyLine line;
            fill(line);
            line.Prescription = "R 100%";
            line.Payment = amount;
            FLink->SendPharmacyReceiptLine(line);
        } else {
            TReceiptLine line;
            fill(line);
            FLink->SendReceiptLine(line);
        }
        PollStatus(R);
        // Moves on only after the line has been sent; if sending throws, the row stays the same
        // and the next receipt begins with it.
        R.Row = NextGoodsRow(s, *FRandom, R.Row);
        // A short turn of the event loop after each line, so the window can repaint during a long
        // receipt.
        Pause(1);
    }
    // Saves the lines before the receipt is closed, so a failed save raises its exception here
    // instead of being swallowed by the destructor.
    results.Save();

    const QByteArray sum = FormatMoney(total, 2);
    if (s.Pharmacy) {
        FLink->SendPharmacyTransactionEnd("00A", sum, sum, sum, nullptr);
    } else {
        TTransactionEnd end;
        end.Code = "00A";
        end.Discount = "0";
        // Both amounts are the total of the lines, so the closing command agrees with the lines
        // before it.
        end.Amount1 = sum;
        end.Amount2 = sum;
        FLink->SendTransactionEnd(end);
    }
    // The receipt is finished, so the poll that follows may include the full status if the user
    // asked for it.
    R.FullStatus = s.CashInfo;
    PollStatus(R);
    // Has to come before the scheduled report below, which clears the totalizers this comparison
    // reads.
    VerifyTotals(R);

    ProgressLb->setText(TranslateText(QStringLiteral("Wydrukowano: ")) + QString::number(I) +
                        TranslateText(QStringLiteral(" z ")) + QString::number(N));
    // The factor 100.0 makes the division one of doubles: receipt 1 of 3 shows 33, 2 of 3 shows 67
    // and the last one 100.
    ProgressPb->setValue(static_cast<int>(std::nearbyint(I * 100.0 / N)));

    if (I == R.DueAt) {
        DailyReport();
        // The next date counts from this receipt. The totals are reset afterwards, because the
        // report has just cleared those of the device.
        R.DueAt = NextReportAt(s, *FRandom, I);
        ResetTotalsWithDevice(R);
    }
    if (s.FrequencyOption == 1)
        Pause(qint64(EditInteger(s.Frequency)) * 1000);
}

void TReceiptGeneratorForm::Run(TRun &R)
{
    // Runs before the first receipt, so that with the check on both sides start counting from
    // zero.
    ResetTotalsWithDevice(R);
    if (R.S.Save) {
        // Removes the results of an earlier run, whose lines would otherwise remain below the new
        // ones; RefusedBeforeStart has already looked at the file.
        QFile::remove(R.S.FileName);
        R.Logged = 0;
        R.Results = std::make_unique<TIniFile>(R.S.FileName);
        // Writes the settings without the characters key and without the goods, as SendReceipt
        // adds the printed lines under the goods keys.
        WriteGeneratorDocument(*R.Results, R.S, false, false);
    }
    // Receipt 0 stands for the start, so with a fixed count of 3 the first report is due after
    // receipt 3.
    R.DueAt = NextReportAt(R.S, *FRandom, 0);
    R.Row = FirstGoodsRow(R.S, *FRandom);
    const int n = EditInteger(R.S.Copies);
    // With 0 copies nothing is sent. An EConvertError from a bad price or edit text is not caught
    // in this loop and ends the run through SendToPrinter.
    for (int i = 1; i <= n; ++i) {
        try {
            SendReceipt(R, i, n);
        } catch (const EQX210CommError &e) {
            TMessageRequest request;
            request.Kind = TMessageKind::Error;
            request.Text = e.Message();
            MessageBoxes().Show(request);
            // A communication error ends the run without a question. The function returns
            // normally, so SendToPrinter still sends its closing cancel.
            return;
        } catch (const EQX210Error &) {
            TMessageRequest request;
            request.Kind = TMessageKind::Error;
            request.Text = TranslateText(rstrGeneratorPrinterError);
            request.Buttons = {TMessageButton::OK, TMessageButton::No};
            // The message asks whether to end the generation, so any answer but No ends it. No
            // goes on with the next number, and the failed receipt is not repeated.
            if (MessageBoxes().Show(request) != TMessageButton::No)
                return;
        }
    }
}

void TReceiptGeneratorForm::SendToPrinter()
{
    // Two rows are the header and one data row; if that row has no name there are no goods, and
    // nothing is started.
    if (BaseGridSG->RowCount() == 2 && BaseGridSG->Cell(1, 1).isEmpty())
        return;
    TBusyGuard guard;
    if (!guard)
        return;
    TRun run;
    // The settings are read once, and the checks below look at the same copy that the run uses.
    run.S = Settings();
    if (RefusedBeforeStart(run.S))
        return;
    run.Flags = ProtocolFlags(run.S.Protocol);
    QString reported;
    // Read before the protected block: no receipt has been started, so a failure here needs no
    // cancel.
    if (run.S.Check)
        FLink->ReadTaxRateLetters(reported, run.Flags.Alternative, run.Flags.Use23);
    run.Available = AvailableTaxLetters(run.S.Check, reported);

    // Created before the try block, so it is still in force for the cancel commands that follow
    // the run.
    TPacketDecimalScope separator('.');
    try {
        Run(run);
    } catch (...) {
        try {
            // The failure may have come in the middle of a receipt, so it is cancelled before the
            // exception goes on. A second failure from the cancel is caught, so it cannot replace
            // the first.
            FLink->SendTransactionCancel(-1, {});
        } catch (const Exception &) {
            // The failure that ended the run is the one to report.
        }
        throw;
    }
    // Run also returns normally after a printer error that the user chose to end on, when a
    // receipt may still be open.
    FLink->SendTransactionCancel(-1, {});
}

void TReceiptGeneratorForm::closeEvent(QCloseEvent *Event)
{
    // The editors' close question: a failed save is shown and the window stays with its document.
    if (!ConfirmEditorClose(*this, FModified)) {
        Event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(Event);
}

namespace {

TDocumentEditor *MakeGenerator(QWidget *Parent, TQX210 *Link)
{
    // No random source is passed, so the constructor's default applies.
    return new TReceiptGeneratorForm(Parent, Link);
}

} // namespace

void RegisterReceiptGenerator()
{
    // Hands over the function that makes the form, so the registry can create this editor without
    // knowing its class.
    RegisterDocumentEditor(4, &MakeGenerator);
}

} // namespace console
