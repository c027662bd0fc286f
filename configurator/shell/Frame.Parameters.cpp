/*
 * Runs the page where a printer's parameters are found, edited and moved between device, grid and
 * file. One parameter set holds the values and the visibility of its entries; the category buttons
 * and the two search fields change that visibility, and the grid is then rebuilt from it. Editing
 * opens the dialog the row's option calls for, and its callback checks the value, stores it in the
 * set and rewrites the row. Reading and sending borrow the main window's link for the transfer;
 * import and export use the same set through an ini file.
 */
#include "Frame.Parameters.h"

#include "Common.IniFile.h"
#include "Common.h"
#include "Communication.WiFiScanner.h"
#include "FiscalPrinter.ErrorList.h"
#include "FiscalPrinter.Parameters.Reader.h"
#include "FiscalPrinter.Parameters.Writer.h"
#include "Form.Main.Busy.h"
#include "Form.Main.h"
#include "QLM.Consts.h"
#include "QLM.Controls.h"
#include "SVGImages.SVGTexts.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QThread>
#include <QVBoxLayout>

// FillGrid supplies the counts: first the rows shown, then FTotalParametersCount, which is the
// size of the whole set at the start and the number of existing parameters after a read or an
// import.
QString rstrParametersList = QStringLiteral("Lista odfiltrowanych parametrów (%d z %d):");
QString rstrLoadPrinterSettingsTitle = QStringLiteral("Z jakiego pliku odczytać parametry pracy drukarki?");
QString rstrSavePrinterParametersTitle = QStringLiteral("Do jakiego pliku zapisać parametry pracy drukarki?");
QString rstrDataFileSelected = QStringLiteral("Dane zostały odczytane z pliku \"%s\"");
QString rstrEnterWiFiName = QStringLiteral("Wprowadż nazwę sieci Wi-Fi");
QString rstrEnterOrSelectWiFiName = QStringLiteral("Wprowadż nazwę sieci Wi-Fi lub wybierz ją z listy");
// The placeholders take the file's device and version first, then those of the current set.
// LoadFile passes them in that order, and another order would swap the two printers in the
// warning.
QString rstrDeviceAndVersionDiffers = QStringLiteral(
    "Wybrany plik zawiera parametry pracy drukarki:\r\n   %s %s.\r\n\r\nWczytanie parametrów z tego pliku i "
    "ich "
    "wysłanie do:\r\n   %s %s\r\n\r\nmoże skutkować nieprawidłowym działaniem urządzenia.\r\n\r\nCzy chcesz "
    "kontynuować?");
// The bracket opens here and closes in the next string, because the two stand in the device and
// version places of the warning, one space apart, and read there as "<nieznana drukarka>".
QString rstrUndefinedDeviceName = QStringLiteral("<nieznana");
QString rstrUndefinedDeviceVersion = QStringLiteral("drukarka>");
QString rstrParameterValueOutOfRange =
    QStringLiteral("Wartość %s jest spoza zakresu parametru (od %s do %s).");
QString rstrParametersHasSent = QStringLiteral("Parametry zostały wysłane do drukarki.");
QString rstrDeviceCanBeDisconnected =
    QStringLiteral("Jeżeli po zaprogramowaniu zmienionych parametrów komunikacja\r\nz drukarką nie będzie "
                   "możliwa, to należy "
                   "wrócić do głównego okna\r\nprogramu i ponownie połączyć się z urządzeniem.");
QString rstrPrinterParametersFilesFilter =
    QStringLiteral("Pliki parametrów drukarki (*.cfg)|*.cfg|Wszystkie pliki (*.*)|*.*");

namespace {

// Ties a category to its button text and parameter numbers. A number may stand in several rows:
// 218 is in four of them, so its parameter shows under four buttons. The Others row has no numbers
// because SetParametersCategory works its members out from what the rest leave.
struct TCategoryRow {
    TParametersCategory Category;
    const char *ButtonText;
    const char *Numbers; // numbers and ranges, comma separated
};

// The categories in button order.
const TCategoryRow CategoryRows[] = {
    {TParametersCategory::DisplayAndAlerts, " WYŚWIETLACZ I ALERTY",
     "30,84,85,87,95,96,98,101-103,119,130,145,146,168,279,330,332,339,353"},
    {TParametersCategory::PrintingDevice, " MECHANIZM DRUKUJĄCY", "12,64,66,107,283,284"},
    {TParametersCategory::Printouts, " WYDRUKI",
     "2,3,31-41,65,80-82,112-114,116,117,126,131-133,140,141,172-174,200,204,205,226,277,278,282,323,331,340,"
     "341,343"},
    {TParametersCategory::SerialCommunication, " RS232, USB, BT", "4,42-47,68,69,157-159,218,220,221,344"},
    {TParametersCategory::TCPIPCommunication, " LAN, WLAN",
     "48-62,108,150-156,203,206,207,210,211,213-218,227-276,325,345-348"},
    {TParametersCategory::GSMCommunication, " GSM", "160-167,218,335-338"},
    {TParametersCategory::ProtocolsAndPorts, " PROTOKOŁY I PORTY",
     "5,13-26,91-94,175-183,193-196,218,285-290,292-312,333"},
    {TParametersCategory::AccessAndLimitations, " DOSTĘP I OGRANICZENIA",
     "49,51,53,55,57,63,70,75,115,120,122,123,134-139,147,342"},
    {TParametersCategory::ExternalSystemsData, " DANE DLA ZEWN. SYSTEMÓW",
     "9,10,67,76,77,100,105,111,121,142-144,280,315-319,322"},
    {TParametersCategory::Diagnostics, " DIAGNOSTYKA", "104,124,125,184-192,223-225"},
    {TParametersCategory::PowerMangement, " ZASILANIE I ENERGIA",
     "0,1,27,72-74,106,118,129,169-171,222,281,334,349-352,354"},
    {TParametersCategory::Others, " POZOSTAŁE", ""},
};

// Expands a list such as "0,1,27,72-74" to 0, 1, 27, 72, 73, 74. A part without a dash is its own
// first and last end and yields one number. An empty text gives an empty list, and a range written
// backwards adds nothing.
QList<int> ParseNumbers(const char *Text)
{
    QList<int> result;
    for (const QString &part : QString::fromLatin1(Text).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList ends = part.split(QLatin1Char('-'));
        const int first = ends.first().toInt();
        const int last = ends.last().toInt();
        for (int i = first; i <= last; ++i)
            result << i;
    }
    return result;
}

// Built on the first call and kept for the program's life. The lists are placed by the category's
// enum value, so the order of the rows matters to the buttons alone, and a category without a row,
// such as All, has an empty list.
const std::array<QList<int>, PARAMETERS_CATEGORY_COUNT> &AllIndexes()
{
    static const std::array<QList<int>, PARAMETERS_CATEGORY_COUNT> indexes = [] {
        std::array<QList<int>, PARAMETERS_CATEGORY_COUNT> result;
        for (const TCategoryRow &row : CategoryRows)
            result[static_cast<int>(row.Category)] = ParseNumbers(row.Numbers);
        return result;
    }();
    return indexes;
}

// The grid's edit icon, white: the page recolours it by its theme.
const QString EditIconSVG = QStringLiteral(
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><path fill=\"#FFFFFF\" "
    "d=\"M3 17.25V21h3.75L17.8 9.94l-3.75-3.75L3 17.25zm17.7-10.2a1 1 0 0 0 0-1.41l-2.34-2.34a1 1 0 0 0-1.41 "
    "0l-1.83 1.83 3.75 3.75 1.83-1.83z\"/></svg>");

// One provider serves all pages. It is returned by reference so that SetWiFiListProvider can
// replace it and EditRow then calls whatever was put there last.
TParametersFrame::TWiFiListProvider &WiFiListProvider()
{
    static TParametersFrame::TWiFiListProvider provider = [](QStringList &list) {
        GetAvailableWiFiList(list);
    };
    return provider;
}

QString FilterForQt(const QString &Filter)
{
    // "Text|*.cfg|Text|*.*" to Qt's "Text (*.cfg);;Text (*.*)": the texts already name their patterns.
    const QStringList parts = Filter.split(QLatin1Char('|'));
    QStringList result;
    // Walks the text and pattern pairs and keeps the text, as Qt takes the pattern from its
    // parentheses. The bound i + 1 leaves out a last text with no pattern after it.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        result << parts.at(i);
    return result.join(QStringLiteral(";;"));
}

// Shared like the network provider. The function takes the save flag, the title and a proposed
// name, and returns the chosen path, or an empty string when the user cancels; the callers do
// nothing on an empty name.
TParametersFrame::TFileDialog &FileDialog()
{
    static TParametersFrame::TFileDialog dialog = [](bool save, const QString &title,
                                                     const QString &proposed) {
        const QString folder = GetParametersFolder(true);
        const QString start = QDir(folder).filePath(proposed);
        const QString filter = FilterForQt(rstrPrinterParametersFilesFilter);
        QFileDialog chooser(MainForm, title, start, filter);
        CloseCompleterWithDialog(chooser);
        chooser.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        chooser.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        QString name;
        if (chooser.exec() == QDialog::Accepted && !chooser.selectedFiles().isEmpty())
            name = chooser.selectedFiles().constFirst();
        // When saving, a name typed without a suffix gets one: "drukarka" becomes "drukarka.cfg",
        // while "drukarka.txt" stays as typed. When opening, the name must match an existing file,
        // so it is left alone.
        if (!name.isEmpty() && save && QFileInfo(name).suffix().isEmpty())
            name += QStringLiteral(".cfg");
        return name;
    };
    return dialog;
}

// The link of the main window, given back when the scope ends.
class TTakenLink {
public:
    // The link comes back through FLink. If EnterCommunication throws, the object does not count
    // as constructed, so the destructor does not run and LeaveCommunication is not called.
    TTakenLink() { MainForm->EnterCommunication(FLink); }
    // Also runs when an exception leaves the scope, so a failed read or send gives the link back
    // too.
    ~TTakenLink() { MainForm->LeaveCommunication(); }
    // A copy would call LeaveCommunication a second time for a single EnterCommunication.
    TTakenLink(const TTakenLink &) = delete;
    TTakenLink &operator=(const TTakenLink &) = delete;
    TCommunication *Link() const { return FLink; }

private:
    TCommunication *FLink = nullptr;
};

} // namespace

// The grid becomes the parent and deletes the painter with itself. The background and the image
// list are used at each paint, so they have to live as long as the grid is drawn.
TQLMGridPainter::TQLMGridPainter(QTableWidget *Grid, TQLMPanel *Background, TSVGIconImageList *Images)
    : QStyledItemDelegate(Grid), FGrid(Grid), FBackground(Background), FImages(Images)
{
}

// Paints the whole cell without calling the base class, so the style's own selection colour and
// focus frame do not appear. The theme is asked for on each call, which makes a repaint enough
// after a theme change.
void TQLMGridPainter::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    const bool dark = FBackground->Theme() == QLMDark;
    // The highlight follows the current row, not the selection model, and takes precedence over
    // the striping in both themes.
    const bool selected = FGrid->currentRow() == index.row();
    QColor fill;
    if (selected)
        fill = QColor::fromRgba(QLMOrange);
    else if (dark)
        fill = QColor::fromRgba(index.row() % 2 ? QLMGrayBlue : QLMBlue);
    else
        fill = QColor::fromRgba(index.row() % 2 ? QLMWhite : QLMLightGray);
    painter->fillRect(option.rect, fill);
    if (index.column() == COL_GLYPH) {
        if (FImages->Count() > 0) {
            // The icon is inset by 10 pixels on each side: a column of 32 by a row of 40 leaves 12
            // by 20. A column squeezed to 20 pixels or less leaves no room, and the icon is then
            // skipped.
            const QRect r = option.rect.adjusted(10, 10, -10, -10);
            if (r.width() > 0 && r.height() > 0)
                painter->drawPixmap(r, FImages->Pixmap(0, r.size()));
        }
        return;
    }
    painter->setPen(QColor::fromRgba(dark ? QLMWhite : QLMBlue));
    painter->setFont(FGrid->font());
    painter->drawText(option.rect, Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine,
                      QStringLiteral("    ") + index.data().toString());
}

// Styles the frame and the header, with the border and the ground behind the rows in the group's
// fill colour for the current theme. It has to be called again after each theme change, because
// the colours are written into the style sheet as fixed values.
void StyleQLMGrid(QTableWidget *Grid, TQLMPanel *Background, const TQLMGroup *Group)
{
    const TQLMColorTheme theme = Background->Theme();
    const QColor border = QColor::fromRgba(Group->FillColor()[theme]);
    const QColor header = QColor::fromRgba(theme == QLMBright ? QLMBlue : QLMNavy);
    const QColor headerText = QColor::fromRgba(theme == QLMBright ? QLMLightGray : QLMGray);
    Grid->setStyleSheet(
        QStringLiteral("QTableWidget{border:1px solid %1;background:%1;}"
                       "QHeaderView::section{background:%2;color:%3;border:none;padding-left:8px;"
                       "font-family:Arial;font-size:12pt;}")
            .arg(border.name(), header.name(), headerText.name()));
    // The cell colours come from TQLMGridPainter and not from the style sheet, so the viewport is
    // asked to repaint them.
    Grid->viewport()->update();
}

namespace {

// A row whose description gives its kind as a whole number from one bound to another ("Od 0 do 255",
// "Czas od 0 s do 9999 s, ...", "Liczba od 0 do 9999. ..."): those bounds.
std::optional<std::pair<int, int>> IntegerRangeOf(const QString &Info)
{
    // Anchored at the start, so a range mentioned later in a description is not taken. The
    // look-ahead keeps the upper bound whole: "Od 0 do 255" gives 0 and 255, but "Od 0 do 255V"
    // gives no range, since neither 255 nor a shortened 25 is followed by an allowed character.
    static const QRegularExpression range(
        QStringLiteral("^(?:czas\\s+(?:w\\s+sekundach\\s+)?|liczba\\s+)?od\\s+(-?\\d+)(?:\\s*s)?\\s+do\\s+(-?"
                       "\\d+)(?:\\s*s)?(?=$|[\\s.,\\[(])"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = range.match(Info);
    if (!match.hasMatch())
        return std::nullopt;
    // Digits that do not fit an int fail the conversion, and bounds in falling order are refused.
    // The row then counts as having no range, and StoreEditedValue takes its text without a
    // numeric check.
    bool low = false, high = false;
    const int from = match.captured(1).toInt(&low), to = match.captured(2).toInt(&high);
    if (!low || !high || from > to)
        return std::nullopt;
    return std::pair(from, to);
}

// F2, Return, Enter and Space on the grid: the row's editor.
class TRowEditKeys : public QObject {
public:
    TRowEditKeys(QObject *Parent, std::function<void()> Edit) : QObject(Parent), FEdit(std::move(Edit)) {}

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(Event);
            // Enter on the numeric keypad arrives with KeypadModifier, so that one is let through.
            // With Ctrl, Alt or Shift held the key goes on to the grid.
            if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier)
                switch (key->key()) {
                case Qt::Key_F2:
                case Qt::Key_Return:
                case Qt::Key_Enter:
                case Qt::Key_Space:
                    FEdit();
                    // Returning true ends the event here, so the grid does not act on the same key
                    // as well.
                    return true;
                default:
                    break;
                }
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<void()> FEdit;
};

} // namespace

// The table's own cell editors are switched off, so values change through the dialogs of EditRow
// and pass its checks. The row height of 40 also gives the painter room for the inset edit icon.
void SetUpQLMGrid(QTableWidget *Grid)
{
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(40);
    Grid->horizontalHeader()->setFixedHeight(30);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setAlternatingRowColors(true);
    Grid->setShowGrid(false);
}

namespace qlmpage {

TQLMButton *MakeButton(QWidget *Parent, const QString &Name, const QString &Text, int Width)
{
    auto *button = new TQLMButton(Parent);
    button->setObjectName(Name);
    button->SetText(Text);
    // At most the given width; narrower where the window leaves less room.
    button->setFixedHeight(40);
    // A width of 240 lets the button range from 120 to 240. A width of 120 or less makes both
    // bounds equal, so the button keeps exactly that width.
    button->setMinimumWidth(std::min(Width, 120));
    button->setMaximumWidth(Width);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

// Returns the background, which the caller puts in a layout, and hands the line edit inside it
// back through Edit. Name has to begin with "Edit", as its first four characters are cut:
// "EditParameterNumber" gives the background the name "QLMEditBackgroundParameterNumber".
TQLMEditBackground *MakeEdit(QWidget *Parent, const QString &Name, const QString &Prompt, QLineEdit *&Edit)
{
    auto *background = new TQLMEditBackground(Parent);
    background->setObjectName(QStringLiteral("QLMEditBackground") + Name.mid(4));
    Edit = new QLineEdit(background);
    Edit->setObjectName(Name);
    background->SetEdit(Edit);
    background->SetTextPrompt(Prompt);
    background->setFixedHeight(40);
    return background;
}

TQLMLabel *MakeLabel(QWidget *Parent, const QString &Name, const QString &Text, int PointSize)
{
    auto *label = new TQLMLabel(Parent);
    label->setObjectName(Name);
    label->SetText(Text);
    QFont font = label->font();
    font.setPointSize(PointSize);
    label->setFont(font);
    return label;
}

// Installs a layout on Frame, which therefore must not have one yet. Page comes back as the inner
// horizontal layout, where the caller places its columns.
TQLMBackground *MakePageBackground(QWidget *Frame, const QString &Name, QHBoxLayout *&Page)
{
    auto *background = new TQLMBackground(Frame);
    background->setObjectName(Name);
    auto *outer = new QVBoxLayout(Frame);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(background);
    Page = new QHBoxLayout(background);
    Page->setContentsMargins(20, 20, 20, 20);
    Page->setSpacing(20);
    return background;
}

} // namespace qlmpage

// The reference points into the static table and stays valid. For Others it is an empty list, so a
// caller that needs those members has to work them out as SetParametersCategory does.
const QList<int> &INDEXES_OF(TParametersCategory Category)
{
    return AllIndexes()[static_cast<int>(Category)];
}

// Tells the send whether new values may affect the connection itself. Parameter 4 counts, being in
// the serial list; parameter 30 stands under the display alone and does not. The access list is
// included as well, so 63 and 70 also count.
bool IsCommunicationParameter(int Index)
{
    for (TParametersCategory category :
         {TParametersCategory::SerialCommunication, TParametersCategory::TCPIPCommunication,
          TParametersCategory::GSMCommunication, TParametersCategory::ProtocolsAndPorts,
          TParametersCategory::AccessAndLimitations})
        if (INDEXES_OF(category).contains(Index))
            return true;
    return false;
}

// The mask is eight dots whatever the length, so the grid does not give the length away. An empty
// value stays empty, which lets the user see that nothing is set.
QString MaskedParameterText(const QString &Value)
{
    return Value.isEmpty() ? QString() : QString(8, QChar(0x2022));
}

// Takes effect for all pages, as the provider is shared. An empty function brings the system scan
// back.
void TParametersFrame::SetWiFiListProvider(TWiFiListProvider Provider)
{
    WiFiListProvider() =
        Provider ? std::move(Provider) : [](QStringList &list) { GetAvailableWiFiList(list); };
}

void TParametersFrame::SetFileDialog(TFileDialog Dialog)
{
    // Initialised on the first call, before the assignment below, so it keeps the original dialog.
    // Without it an empty Dialog would have nothing to go back to once the function had been
    // replaced.
    static const TFileDialog standard = FileDialog();
    FileDialog() = Dialog ? std::move(Dialog) : standard;
}

// The parameter set is created in full here, so the page can list, filter and import before a
// device has been read. The signals are connected before the first filter runs, and the grid is
// filled last, when its columns, painter and caption panel exist.
TParametersFrame::TParametersFrame(QWidget *AOwner)
    : QWidget(AOwner), FParameters(TFiscalPrinterParams::CreateAll())
{
    using namespace qlmpage;
    setObjectName(QStringLiteral("ParametersFrame"));
    QHBoxLayout *page = nullptr;
    FBackground = MakePageBackground(this, QStringLiteral("ParametersBackground"), page);
    auto *left = new QVBoxLayout;
    left->setSpacing(6);
    for (const TCategoryRow &row : CategoryRows) {
        const int i = static_cast<int>(row.Category);
        CategoryButtons[i] = MakeButton(FBackground, QStringLiteral("QLMButtonCategory%1").arg(i),
                                        QString::fromUtf8(row.ButtonText), 240);
        // Keeps the page's theme from reaching the button, whose theme shows whether its category
        // is chosen. MarkButtons lifts this for the moment it sets the theme.
        CategoryButtons[i]->SetCanChangeTheme(false);
        const TParametersCategory category = row.Category;
        connect(CategoryButtons[i], &QAbstractButton::clicked, this,
                [this, category] { CategoryButtonClick(category); });
        left->addWidget(CategoryButtons[i]);
    }
    left->addStretch();
    page->addLayout(left);

    auto *right = new QVBoxLayout;
    right->setSpacing(8);
    Title = MakeLabel(FBackground, QStringLiteral("Title"), QStringLiteral("PARAMETRY PRACY DRUKARKI"), 18);
    Description1 = MakeLabel(FBackground, QStringLiteral("Description1"),
                             QStringLiteral("Znajdź i jeżeli to konieczne zmień wybrany parametr."), 11);
    Description2 = MakeLabel(FBackground, QStringLiteral("Description2"),
                             QStringLiteral("Eksportuj lub importuj wszystkie ustawienia."), 11);
    right->addWidget(Title);
    right->addWidget(Description1);
    right->addWidget(Description2);

    QLMPanelParametersFilter = new TQLMGroup(FBackground);
    QLMPanelParametersFilter->setObjectName(QStringLiteral("QLMPanelParametersFilter"));
    QLMPanelParametersFilter->SetCaptionText(
        QStringLiteral("Wpisz numer parametru lub fragment jego nazwy aby go znaleźć..."));
    auto *filter = new QHBoxLayout(QLMPanelParametersFilter);
    filter->setContentsMargins(12, 36, 12, 12);
    QLMEditBackgroundParameterNumber =
        MakeEdit(QLMPanelParametersFilter, QStringLiteral("EditParameterNumber"),
                 QStringLiteral("Nr parametru"), EditParameterNumber);
    // The pattern also accepts an empty text, so the field can be cleared, and what the user types
    // reaches FilterByIndex as digits or nothing.
    EditParameterNumber->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EditParameterNumber));
    QLMEditBackgroundParameterNumber->setFixedWidth(160);
    QLMEditBackgroundTextInParameterName =
        MakeEdit(QLMPanelParametersFilter, QStringLiteral("EditTextInParameterName"),
                 QStringLiteral("Tekst w nazwie parametru"), EditTextInParameterName);
    QLMButtonResetFilters = MakeButton(QLMPanelParametersFilter, QStringLiteral("QLMButtonResetFilters"),
                                       QStringLiteral("WYZERUJ FILTRY"));
    filter->addWidget(QLMEditBackgroundParameterNumber);
    filter->addWidget(QLMEditBackgroundTextInParameterName, 1);
    filter->addWidget(QLMButtonResetFilters);
    QLMPanelParametersFilter->setFixedHeight(100);
    right->addWidget(QLMPanelParametersFilter);

    QLMPanelParameters = new TQLMGroup(FBackground);
    QLMPanelParameters->setObjectName(QStringLiteral("QLMPanelParameters"));
    auto *list = new QVBoxLayout(QLMPanelParameters);
    list->setContentsMargins(12, 36, 12, 12);
    ParametersGrid = new QTableWidget(0, 5, QLMPanelParameters);
    ParametersGrid->setObjectName(QStringLiteral("ParametersGrid"));
    ParametersGrid->setHorizontalHeaderLabels({QStringLiteral("Nr"), QStringLiteral("Nazwa parametru"),
                                               QString(), QStringLiteral("Wartość parametru"), QString()});
    SetUpQLMGrid(ParametersGrid);
    // Starting widths. FillGrid later recomputes the name column and leaves the other four as they
    // are.
    for (auto [column, width] :
         {std::pair{COL_NUMBER, 50}, {COL_NAME, 434}, {COL_CHECK, 29}, {COL_VALUE, 234}, {COL_GLYPH, 32}})
        ParametersGrid->setColumnWidth(column, width);
    GridImages = new TSVGIconImageList(this);
    // The first image added has index 0, the one TQLMGridPainter asks for; an image added before
    // it would be drawn in its place.
    GridImages->Add(QStringLiteral("edit"), EditIconSVG);
    ParametersGrid->setItemDelegate(new TQLMGridPainter(ParametersGrid, FBackground, GridImages));
    connect(ParametersGrid, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == COL_GLYPH)
            EditRow(row);
    });
    connect(ParametersGrid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { EditRow(row); });
    // F2, Return and Space open the editor of the current row, as a double-click does.
    ParametersGrid->installEventFilter(
        new TRowEditKeys(ParametersGrid, [this] { EditRow(ParametersGrid->currentRow()); }));
    list->addWidget(ParametersGrid);
    right->addWidget(QLMPanelParameters, 1);

    QLMLabelDataFileSelected =
        MakeLabel(FBackground, QStringLiteral("QLMLabelDataFileSelected"), QString(), 10);
    QLMLabelDataFileSelected->hide();
    right->addWidget(QLMLabelDataFileSelected);

    auto *fileRow = new QHBoxLayout;
    QLMButtonRead =
        MakeButton(FBackground, QStringLiteral("QLMButtonRead"), QStringLiteral("ODCZYTAJ Z DRUKARKI"));
    QLMButtonLoad =
        MakeButton(FBackground, QStringLiteral("QLMButtonLoad"), QStringLiteral("IMPORTUJ Z PLIKU"));
    QLMButtonSave =
        MakeButton(FBackground, QStringLiteral("QLMButtonSave"), QStringLiteral("ZAPISZ DO PLIKU"));
    fileRow->addWidget(QLMButtonRead);
    fileRow->addStretch();
    fileRow->addWidget(QLMButtonLoad);
    fileRow->addWidget(QLMButtonSave);
    right->addLayout(fileRow);
    QLMProgressBar = new TQLMProgressBar(FBackground);
    QLMProgressBar->setObjectName(QStringLiteral("QLMProgressBar"));
    QLMProgressBar->setFixedHeight(30);
    right->addWidget(QLMProgressBar);
    auto *bottomRow = new QHBoxLayout;
    QLMButtonBack = MakeButton(FBackground, QStringLiteral("QLMButtonBack"), QStringLiteral("WSTECZ"));
    QLMButtonSend =
        MakeButton(FBackground, QStringLiteral("QLMButtonSend"), QStringLiteral("WYŚLIJ DO DRUKARKI"));
    bottomRow->addWidget(QLMButtonBack);
    bottomRow->addStretch();
    bottomRow->addWidget(QLMButtonSend);
    right->addLayout(bottomRow);
    page->addLayout(right, 1);

    connect(EditParameterNumber, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Clearing the other field would fire its own handler and replace this filter with an
        // empty one. With its signals blocked, the field last typed in decides what is shown.
        QSignalBlocker block(EditTextInParameterName);
        EditTextInParameterName->clear();
        FParameters.FilterByIndex(text);
        FillGrid();
    });
    connect(EditTextInParameterName, &QLineEdit::textChanged, this, [this](const QString &text) {
        QSignalBlocker block(EditParameterNumber);
        EditParameterNumber->clear();
        FParameters.FilterByName(text);
        FillGrid();
    });
    connect(QLMButtonResetFilters, &QAbstractButton::clicked, this, [this] { QLMButtonResetFiltersClick(); });
    connect(QLMButtonRead, &QAbstractButton::clicked, this, [this] { QLMButtonReadClick(); });
    connect(QLMButtonSend, &QAbstractButton::clicked, this, [this] { QLMButtonSendClick(); });
    connect(QLMButtonLoad, &QAbstractButton::clicked, this, [this] { QLMButtonLoadClick(); });
    connect(QLMButtonSave, &QAbstractButton::clicked, this, [this] { QLMButtonSaveClick(); });
    connect(QLMButtonBack, &QAbstractButton::clicked, this, [this] { QLMButtonBackClick(); });
    FBackground->SetOnThemeChange([this](QObject *) { BackgroundThemeChange(); });

    // SetParametersCategory returns at once when the category does not change. Starting from
    // Others makes the switch to All a real change, so the filter, the grid and the button themes
    // are set.
    FParametersCategory = TParametersCategory::Others;
    SetParametersCategory(TParametersCategory::All);
    FTotalParametersCount = FParameters.Count();
    FillGrid();
    BackgroundThemeChange();
}

TParametersFrame::~TParametersFrame() = default;

// A null record replaces the pointer and changes nothing else. Otherwise the set takes over the
// device's name and version, and the filters are reset so that the grid lists the parameters
// afresh.
void TParametersFrame::SetDeviceInfo(TDeviceInfo *Value)
{
    FDeviceInfo = Value;
    if (!Value)
        return;
    // Compared before the setters below, which would make both sides equal. A different device or
    // program version marks the values as not read from it, and RefreshIfNeeded then reads them.
    if (FParameters.DeviceName() != Value->NazwaUrzadzenia() ||
        FParameters.DeviceVersion() != Value->WersjaProgramu())
        FNotReadYet = true;
    FParameters.SetDeviceName(Value->NazwaUrzadzenia());
    FParameters.SetDeviceVersion(Value->WersjaProgramu());
    QLMButtonResetFiltersClick();
}

// The flag is cleared at the end of a successful read, so after a failed or refused one the next
// call tries again.
void TParametersFrame::RefreshIfNeeded()
{
    if (FNotReadYet)
        QLMButtonReadClick();
}

void TParametersFrame::SetParametersCategory(TParametersCategory Value)
{
    // Repeating the current category does nothing. Callers that need the filter run again, as
    // after a read or an import, first set the field to another category.
    if (Value == FParametersCategory)
        return;
    FParametersCategory = Value;
    if (Value == TParametersCategory::All) {
        FParameters.FilterAll();
    } else if (Value == TParametersCategory::Others) {
        // Others is worked out from the set as it stands: a parameter belongs here when it exists
        // and is in none of the lists in slots 1 to 11. Number 6, for instance, is in no row of
        // the table, so it lands here if the device has it.
        QList<int> others;
        for (const auto &param : FParameters) {
            if (!param->Exists())
                continue;
            bool listed = false;
            for (int c = 1; c <= 11 && !listed; ++c)
                listed = AllIndexes()[c].contains(param->Index());
            if (!listed)
                others << param->Index();
        }
        FParameters.FilterIndexes(others);
    } else {
        FParameters.FilterIndexes(INDEXES_OF(Value));
    }
    FillGrid();
    MarkButtons();
}

// Shows the chosen category dark and the rest bright. All has no button, so while it is chosen
// they are all bright.
void TParametersFrame::MarkButtons()
{
    for (int i = 1; i < PARAMETERS_CATEGORY_COUNT; ++i) {
        TQLMButton *button = CategoryButtons[i];
        button->SetCanChangeTheme(true);
        button->SetTheme(i == static_cast<int>(FParametersCategory) ? QLMDark : QLMBright);
        button->SetCanChangeTheme(false);
    }
}

// The blockers keep the two textChanged handlers from running, so the caller decides which filter
// applies afterwards and the grid is not filled twice on the way.
void TParametersFrame::ClearFilterEdits()
{
    QSignalBlocker blockNumber(EditParameterNumber);
    QSignalBlocker blockName(EditTextInParameterName);
    EditParameterNumber->clear();
    EditTextInParameterName->clear();
}

void TParametersFrame::CategoryButtonClick(TParametersCategory Category)
{
    // Taken before the reset, which sets the category to All. Pressing the button of the chosen
    // category thus compares equal and leads back to the full list, while another button switches
    // to its own category.
    const TParametersCategory remembered = FParametersCategory;
    QLMButtonResetFiltersClick();
    SetParametersCategory(Category == remembered ? TParametersCategory::All : Category);
}

void TParametersFrame::QLMButtonResetFiltersClick()
{
    ClearFilterEdits();
    SetParametersCategory(TParametersCategory::All);
    // SetParametersCategory does nothing when All is already current, although a search text may
    // have narrowed the list. Running the number filter with the cleared text covers that case.
    FParameters.FilterByIndex(EditParameterNumber->text());
    FillGrid();
    MarkButtons();
}

// Secret parameters are masked here, and the grid's texts are written through this method, so
// their plain value does not reach a cell. Existing items are reused and missing ones created,
// which lets it serve both a full refill and the update of one edited row.
void TParametersFrame::WriteRow(int Row, const TFiscalPrinterParam &Param)
{
    const QString value =
        IsSecretParameter(Param.Index()) ? MaskedParameterText(Param.Value()) : Param.ToString();
    const QString texts[] = {QString::number(Param.Index()), Param.Option().Label(), QString(), value,
                             QString()};
    for (int column = 0; column < 5; ++column) {
        QTableWidgetItem *item = ParametersGrid->item(Row, column);
        if (!item) {
            item = new QTableWidgetItem;
            ParametersGrid->setItem(Row, column, item);
        }
        item->setText(texts[column]);
    }
}

// Rebuilds the rows from the visible entries of the set, in the set's order. A row number
// therefore holds until the next filter change, and EditRow finds the parameter by the number in
// the first column.
void TParametersFrame::FillGrid()
{
    ParametersGrid->setRowCount(FParameters.GetVisibleCount());
    int row = 0;
    for (const auto &param : FParameters)
        if (param->Visible())
            WriteRow(row++, *param);
    // The name column takes the width the other columns leave.
    int w = ParametersGrid->columnCount();
    // While the scroll bar is hidden, 16 pixels are kept free for it.
    w += ParametersGrid->verticalScrollBar()->isVisible() ? ParametersGrid->verticalScrollBar()->width() : 16;
    for (int column = 0; column < ParametersGrid->columnCount(); ++column)
        w += ParametersGrid->columnWidth(column);
    // The sum w includes the name column, so its present width is added back. With a grid 900
    // wide, the starting widths and a hidden scroll bar, w is 5 + 16 + 779 = 800, and the name
    // column gets 900 + 434 - 800 = 534.
    const int nameWidth = ParametersGrid->width() + ParametersGrid->columnWidth(COL_NAME) - w;
    // A grid narrower than its other columns gives zero or less, and the name column then keeps
    // its width.
    if (nameWidth > 0)
        ParametersGrid->setColumnWidth(COL_NAME, nameWidth);
    QLMPanelParameters->SetCaptionText(
        FormatMessage(rstrParametersList, {QString::number(row), QString::number(FTotalParametersCount)}));
}

void TParametersFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FillGrid();
}

// A scroll bar does not report itself visible while the page is hidden, so the column widths are
// worked out again once the page is on screen.
void TParametersFrame::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FillGrid();
}

// Runs when a dialog is confirmed. The check comes before SetValue, so a refused text raises the
// error and leaves both the parameter and the grid unchanged. With a range of 0 to 255, "300",
// "abc" and an empty text are refused.
void TParametersFrame::StoreEditedValue(const QString &Value)
{
    if (!FSelectedParameter)
        return;
    // A number its row rules out never reaches the grid (nor, by the send, the device).
    if (const auto range = IntegerRangeOf(FSelectedParameter->Option().Info())) {
        bool ok = false;
        const qlonglong number = Value.toLongLong(&ok);
        if (!ok || number < range->first || number > range->second)
            throw EParameterValueOutOfRange(
                FormatMessage(rstrParameterValueOutOfRange,
                              {Value, QString::number(range->first), QString::number(range->second)}));
    }
    FSelectedParameter->SetValue(Value);
    // The row is checked against the present row count, since the grid may have been refilled with
    // fewer rows after the dialog was opened.
    if (FSelectedRow >= 0 && FSelectedRow < ParametersGrid->rowCount())
        WriteRow(FSelectedRow, *FSelectedParameter);
}

// Remembers the row and its parameter in fields, because the dialog callbacks use them when the
// user confirms. A row outside the grid is ignored, including the -1 that currentRow gives when
// there is no current cell.
void TParametersFrame::EditRow(int Row)
{
    if (Row < 0 || Row >= ParametersGrid->rowCount())
        return;
    FSelectedRow = Row;
    // Looked up by the number in the cell, because under a filter the row and the parameter number
    // differ.
    FSelectedParameter = FParameters.GetByIndex(ParametersGrid->item(Row, COL_NUMBER)->text().toInt());
    if (!FSelectedParameter)
        return;
    TFiscalPrinterParam *param = FSelectedParameter;
    const QString caption = param->Option().Label();
    const bool secret = IsSecretParameter(param->Index());
    auto store = [this](const QString &value) { StoreEditedValue(value); };
    switch (param->Option().EditorClass) {
    case TEditorClass::Edit:
        MainForm->ReadString(caption, param->Option().Info(), param->Value(), store, secret);
        // A row whose kind is a number in a range takes only such a number as typed.
        if (const auto range = IntegerRangeOf(param->Option().Info()))
            if (QLineEdit *edit = MainForm->QLMPanelDialog->QLMPanelDialogEdit)
                edit->setValidator(new QIntValidator(range->first, range->second, edit));
        // The validator belongs to the edit and is deleted with it. It does not replace the check
        // in StoreEditedValue: for 0 to 255 it still lets "300" stand as an unfinished entry.
        break;
    case TEditorClass::ComboBox: {
        bool ok = false;
        const int index = param->Value().toInt(&ok);
        // A value that is not a number is passed as -1, so no line of the list is preselected.
        MainForm->SelectIndex(caption, QString(), param->GetItems(), ok ? index : -1, 12, [this](int value) {
            // OK with no line chosen keeps the value: -1 names no line of any list.
            if (value >= 0)
                StoreEditedValue(QString::number(value));
        });
        break;
    }
    case TEditorClass::CheckedComboBox:
        MainForm->GetCheckedIndexes(caption, QString(), param->GetItems(), param->GetCheckedIndexes(), 12,
                                    [this](const QList<int> &value) {
                                        if (!FSelectedParameter)
                                            return;
                                        // The parameter turns the ticked lines into its own text
                                        // form. That text is then sent through StoreEditedValue so
                                        // that the grid row is rewritten as well.
                                        FSelectedParameter->SetCheckedIndexes(value);
                                        StoreEditedValue(FSelectedParameter->Value());
                                    });
        break;
    case TEditorClass::WLANSSIDComboBox: {
        QStringList networks;
        // The scan is made each time such a row is opened. If it finds no network, the name can
        // still be typed in a plain dialog; otherwise it can be typed or picked.
        WiFiListProvider()(networks);
        if (networks.isEmpty())
            MainForm->ReadString(caption, rstrEnterWiFiName, param->Value(), store, false);
        else
            MainForm->SelectOrReadString(caption, rstrEnterOrSelectWiFiName, networks, param->Value(), 12,
                                         store);
        break;
    }
    }
}

void TParametersFrame::OnProgress(int Min, int Max, int Position)
{
    QLMProgressBar->UpdateProgress(Min, Max, Position);
}

void TParametersFrame::ResetProgress()
{
    // Blocks the calling thread for a quarter of a second before the bar goes back to empty, so
    // the window does not react during that time.
    QThread::msleep(250);
    QLMProgressBar->SetMin(0);
    QLMProgressBar->SetMax(1);
    QLMProgressBar->SetPos(0);
}

// Fills the set from the device and shows the full list. A failure leaves by exception before the
// count, the filter and FNotReadYet are touched, so the page still counts as not read.
void TParametersFrame::QLMButtonReadClick()
{
    TBusyGuard busy;
    if (!busy)
        return;
    {
        // The inner block gives the link back before the grid is rebuilt and before the pause in
        // ResetProgress.
        TTakenLink link;
        TFiscalPrinterParamsReader reader(link.Link(), &FParameters);
        if (!reader.Execute([this](int min, int max, int pos) { OnProgress(min, max, pos); }))
            throw EParametersReaderExecuteFailed(rstrParametersReaderExecuteFailed);
    }
    FTotalParametersCount = FParameters.GetExistingCount();
    ClearFilterEdits();
    // Forces All to be applied even if it was already chosen, since the read may have changed
    // which parameters exist.
    FParametersCategory = TParametersCategory::Others;
    SetParametersCategory(TParametersCategory::All);
    FNotReadYet = false;
    FNotSavedYet = true;
    FillGrid();
    ResetProgress();
    QLMLabelDataFileSelected->hide();
}

// Does nothing when the filter leaves no row. The visible rows also decide whether connection
// settings are involved, and with them whether the user gets the closing advice about
// reconnecting.
void TParametersFrame::QLMButtonSendClick()
{
    if (FParameters.GetVisibleCount() == 0)
        return;
    TBusyGuard busy;
    if (!busy)
        return;
    bool communication = false;
    for (const auto &param : FParameters)
        if (param->Visible() && IsCommunicationParameter(param->Index()))
            communication = true;
    bool sent = false;
    QString failure;
    try {
        TTakenLink link;
        TFiscalPrinterParamsWriter writer(link.Link(), &FParameters);
        sent = writer.Execute([this](int min, int max, int pos) { OnProgress(min, max, pos); });
    } catch (const EFiscalPrinterError &) {
        throw;
    } catch (const EParameterValueNotSendable &) {
        throw;
    } catch (const Exception &e) {
        // New link settings may have cut the link while they went out: the user is told how to go on.
        if (!communication)
            throw;
        failure = e.Message();
    }
    if (sent)
        ResetProgress();
    if (!communication)
        return;
    // Reached when connection settings were among the visible rows. The link has been given back
    // by now, as its holder went out of scope with the try block.
    if (sent)
        MainForm->ShowInfo(rstrParametersHasSent, rstrDeviceCanBeDisconnected, false);
    else
        MainForm->ShowError(failure, rstrDeviceCanBeDisconnected, false);
}

void TParametersFrame::QLMButtonLoadClick()
{
    const QString name = FileDialog()(false, rstrLoadPrinterSettingsTitle, MainForm->GetParametersFileName());
    if (!name.isEmpty())
        LoadFile(name);
}

void TParametersFrame::LoadFile(const QString &FileName)
{
    // Kept in a field because the question below is answered through a callback, and LoadFromFile
    // opens the file again by this name.
    FIniFileName = FileName;
    QString fileDevice;
    QString fileVersion;
    {
        TIniFile ini(FIniFileName);
        // Also fills fileDevice and fileVersion, which the question shows when the file does not
        // fit the device. A fitting file is loaded without asking.
        if (FParameters.DeviceAndVersionOK(ini, fileDevice, fileVersion)) {
            LoadFromFile();
            return;
        }
    }
    QString device = FParameters.DeviceName();
    QString version = FParameters.DeviceVersion();
    // Both texts have to be the default before the placeholder is used; if either one is known,
    // the pair is shown as it is.
    if (device == DEVICE_INFO_DEFAULT_STRING && version == DEVICE_INFO_DEFAULT_STRING) {
        device = rstrUndefinedDeviceName;
        version = rstrUndefinedDeviceVersion;
    }
    MainForm->ShowQuestion(
        FormatMessage(rstrDeviceAndVersionDiffers, {fileDevice, fileVersion, device, version}), QString(),
        [this] { LoadFromFile(); }, nullptr);
}

void TParametersFrame::LoadFromFile()
{
    {
        TIniFile ini(FIniFileName);
        FParameters.LoadFromIniFile(ini);
    }
    // Same steps as after a read: the count is taken anew, and passing through Others makes
    // SetParametersCategory apply All to the loaded values. The label naming the file stays until
    // the next successful read hides it.
    FTotalParametersCount = FParameters.GetExistingCount();
    ClearFilterEdits();
    FParametersCategory = TParametersCategory::Others;
    SetParametersCategory(TParametersCategory::All);
    FillGrid();
    QLMLabelDataFileSelected->SetText(FormatMessage(rstrDataFileSelected, {FIniFileName}));
    QLMLabelDataFileSelected->show();
}

void TParametersFrame::QLMButtonSaveClick()
{
    const QString name =
        FileDialog()(true, rstrSavePrinterParametersTitle, MainForm->GetParametersFileName());
    if (!name.isEmpty())
        SaveFile(name);
}

// FNotSavedYet is cleared after the set has been written, so an exception from the write leaves it
// standing.
void TParametersFrame::SaveFile(const QString &FileName)
{
    TIniFile ini(FileName);
    FParameters.SaveToIniFile(ini);
    FNotSavedYet = false;
}

void TParametersFrame::QLMButtonBackClick()
{
    if (FOnBackClick)
        FOnBackClick(this);
}

// Icons are recoloured by replacing one colour with the other, so the pair is swapped with the
// theme: white to blue for bright, blue to white for dark. The edit icon is drawn in white, which
// is why the constructor calls this once after adding it.
void TParametersFrame::BackgroundThemeChange()
{
    const TQLMColorTheme theme = FBackground->Theme();
    const quint32 from = theme == QLMBright ? QLM_ICON_WHITE : QLM_ICON_BLUE;
    const quint32 to = theme == QLMBright ? QLM_ICON_BLUE : QLM_ICON_WHITE;
    RecolorQLMImages(this, from, to);
    RecolorSVGImageList(GridImages, from, to);
    StyleQLMGrid(ParametersGrid, FBackground, QLMPanelParameters);
}
