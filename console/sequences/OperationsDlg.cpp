/*
 * Runs the window in which an operator picks a printer operation from a tree, fills in its page
 * and sends it, and in which sent packets are recorded, replayed, edited and stored. The
 * constructor builds the pages from a catalogue, gives the frames the link and turns the tree's
 * bracketed numbers into page tags, through which a chosen node later finds its page. The link's
 * OnWritten callback feeds Written, which appends steps to Sequences while Recording is set, and
 * Play sends those steps back through the same link. StopBTClick clears both Recording and
 * Playing. The edit and pick dialogs borrow a page or the whole tree panel and must put it back
 * before they return.
 */
#include "OperationsDlg.h"

#include "ConsoleBusy.h"
#include "DQX210.h"
#include "FailureShown.h"
#include "FileChooser.h"
#include "FrameBasic.h"
#include "MessageBoxes.h"
#include "Translation.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPolygonF>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

// These hold the untranslated Polish texts; the message boxes and prompts below pass them through
// TranslateText at the moment of showing.
QString rstrOperationsCaption = QStringLiteral("Operacje sterujące drukarki fiskalnej");
QString rstrReadSettingsFirst =
    QStringLiteral("Przed zmianami program musi odczytać\r\nbieżące wartości parametrów pracy drukarki.");
QString rstrReadSettingsCaption = QStringLiteral("Odczyt parametrów");
QString rstrReadSettingsFailed =
    QStringLiteral("Nie powiodło się odczytanie parametrów pracy drukarki.\r\nPrzed "
                   "ustawianiem parametrów należy odczytać ich bieżące wartości.");
QString rstrReadSettingsFailedCaption = QStringLiteral("Nie można odczytac parametrów");
// Followed by "..." until a run ends, then by the measured time, as in "Czas wykonania: 1234 ms".
QString rstrExecutionTimeCaption = QStringLiteral("Czas wykonania: ");
// %1: the text searched for.
QString rstrSearchNotFound = QStringLiteral("Nie znaleziono: \"%1\"");
QString rstrRepeatCountCaption = QStringLiteral("Ilość powtórzeń");
QString rstrRepeatCountPrompt = QStringLiteral("Ile razy wykonać zarejestrowane operacje?");
QString rstrOperationsSaveFailed = QStringLiteral("Zapis listy operacji nie powiódł się...");
QString rstrOperationsLoadFailed = QStringLiteral("Odczyt listy operacji nie powiódł się...");
QString rstrOperationsFilter = QStringLiteral("Pliki operacji sterujących(*.opr);;Wszystkie pliki (*.*)");
QString rstrOperationsSaveTitle = QStringLiteral("Do jakiego pliku zapisać listę operacji sterujących?");
QString rstrOperationsLoadTitle = QStringLiteral("Z jakiego pliku odczytać listę operacji sterujących?");
QString rstrEditSequenceCaption = QStringLiteral("Edycja sekwencji sterującej");
QString rstrChooseOperationCaption = QStringLiteral("Wybór wstawianej operacji");
QString rstrNotAnOperation = QStringLiteral("To nie jest operacja sterująca!");

namespace console {

// Filled in from outside this window; while it is empty the options button does nothing.
std::function<void()> OptionsHook;

namespace {

// Item data role that keeps a node's page number once RewriteOperationsTree has cut it out of the
// visible text.
constexpr int TagRole = Qt::UserRole;
// Page numbers that need special handling, compared with the "Tag" property the constructor sets
// from the catalogue. A number changed there must change here too; a page the catalogue lacks is
// skipped by the null checks at each use.
constexpr int PrinterSettingsPage = 74, PrintoutHeaderPage = 145, ErrorListPage = 15,
              PrintoutStoragePage = 187, TimeMeasurementPage = 60, SentSequencePage = 47,
              ReadSequencePage = 57;
// The frames whose settings are kept when the window ends, in this order.
constexpr int SettingsPages[] = {140, 4, 67, 121, 176};
// Receipt start and invoice start; the receipt-lines and pharmacy-lines pages.
constexpr int LineFrameUserPages[] = {7, 95};
constexpr int ReceiptLinesPage = 8, PharmacyLinesPage = 139;
constexpr int FiscalizationPage = 4;

// Shows the texts as they are given, so callers translate them first.
void ShowBox(TMessageKind Kind, const QString &Caption, const QString &Text)
{
    TMessageRequest request;
    request.Kind = Kind;
    request.Caption = Caption;
    request.Text = Text;
    MessageBoxes().Show(request);
}

// Translates the title itself, so callers pass the raw text. Callers treat an empty result as "no
// file chosen" and do nothing further with files.
QString ChooseOperationsFile(TFileDialogKind Kind, const QString &Title)
{
    TFileDialogRequest request;
    request.Kind = Kind;
    request.Title = TranslateText(Title);
    request.Filter = rstrOperationsFilter;
    request.DefaultExt = QStringLiteral("opr");
    return ChooseFile(request);
}

// An exception for which ShownWhenRaised holds gets no box here, so callers can pass on whatever
// they caught without checking first.
void ShowFailure(const std::exception &E)
{
    if (!ShownWhenRaised(E))
        ShowBox(TMessageKind::Error, {}, QString::fromUtf8(E.what()));
}

// Upper case of the letters a to z only: Polish letters keep their case.
QString FoldAscii(const QString &Text)
{
    QString folded = Text;
    // Each letter is shifted by its distance from 'a', so "żółw" becomes "żółW". The search folds
    // both the typed text and the node captions this way, which makes the two comparable.
    for (QChar &c : folded)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return folded;
}

// The speed buttons' pictures, drawn at 16x16 (twice that for a dense screen); the disabled look comes from
// the style.
QIcon SpeedButtonIcon(const QString &Name)
{
    // The picture is chosen by the button's object name; a name that matches no branch gives a
    // fully transparent icon.
    QIcon icon;
    for (const int scale : {1, 2}) {
        QPixmap pixmap(16 * scale, 16 * scale);
        // With the ratio set, the painter works in units of 0 to 16 on both the 16 and the 32
        // pixel pixmap, so the shapes below need one set of coordinates.
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink(40, 40, 40);
        p.setPen(QPen(ink, 1.2));
        if (Name == QLatin1String("ConfigureCOMSbt")) {
            // A gear: eight teeth round a ring.
            p.setBrush(QColor(120, 120, 130));
            for (int i = 0; i < 8; ++i) {
                // Each tooth is the same rectangle above the centre, turned by 45 degrees times
                // its index. Save and restore keep the turns from adding up, and the ring drawn
                // afterwards covers the teeth's inner ends.
                p.save();
                p.translate(8, 8);
                p.rotate(45 * i);
                p.drawRect(QRectF(-1.5, -7.5, 3, 3));
                p.restore();
            }
            p.drawEllipse(QPointF(8, 8), 5, 5);
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(8, 8), 2, 2);
        } else if (Name == QLatin1String("RecordBT")) {
            p.setBrush(QColor(210, 30, 30));
            p.drawEllipse(QPointF(8, 8), 5.5, 5.5);
        } else if (Name == QLatin1String("PlayBT") || Name == QLatin1String("RepeatBT")) {
            p.setBrush(QColor(30, 150, 50));
            const bool repeat = Name == QLatin1String("RepeatBT");
            // For the repeat button the triangle ends at x 10 instead of 13, which leaves room on
            // the right for the arrow.
            const QPolygonF play(
                {QPointF(repeat ? 2 : 4, 2.5), QPointF(repeat ? 10 : 13, 8), QPointF(repeat ? 2 : 4, 13.5)});
            p.drawPolygon(play);
            if (repeat) {
                // A turning arrow beside the triangle.
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(QColor(30, 90, 180), 1.6));
                // Qt counts arc angles in sixteenths of a degree, anticlockwise. This one starts
                // at twelve o'clock and runs 270 degrees clockwise to nine o'clock; the head drawn
                // next sits at its top.
                p.drawArc(QRectF(9, 4, 6, 8), 90 * 16, -270 * 16);
                p.setBrush(QColor(30, 90, 180));
                p.setPen(Qt::NoPen);
                p.drawPolygon(QPolygonF({QPointF(11, 2), QPointF(14, 4), QPointF(11, 6)}));
            }
        } else if (Name == QLatin1String("StopBT")) {
            p.setBrush(QColor(50, 60, 150));
            p.drawRect(QRectF(3.5, 3.5, 9, 9));
        } else if (Name == QLatin1String("ShowOperationsBT")) {
            // A sheet with lines.
            p.setBrush(Qt::white);
            p.drawRect(QRectF(2.5, 1.5, 11, 13));
            for (const double y : {4.5, 7.5, 10.5})
                p.drawLine(QPointF(4.5, y), QPointF(11.5, y));
        } else if (Name == QLatin1String("LoadOperationsBT")) {
            // An open folder.
            p.setBrush(QColor(230, 190, 80));
            p.drawPolygon(QPolygonF({QPointF(1.5, 3.5), QPointF(6, 3.5), QPointF(7.5, 5), QPointF(13.5, 5),
                                     QPointF(13.5, 13.5), QPointF(1.5, 13.5)}));
            p.setBrush(QColor(250, 220, 120));
            p.drawPolygon(
                QPolygonF({QPointF(3.5, 7.5), QPointF(15.5, 7.5), QPointF(13.5, 13.5), QPointF(1.5, 13.5)}));
        } else if (Name == QLatin1String("SaveOperationsBT")) {
            // A diskette.
            p.setBrush(QColor(60, 90, 170));
            p.drawRect(QRectF(1.5, 1.5, 13, 13));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(4.5, 1.5, 7, 5));
            p.setBrush(QColor(200, 200, 200));
            p.drawRect(QRectF(4.5, 9.5, 7, 5));
        } else if (Name == QLatin1String("SearchButton")) {
            // A magnifying glass.
            p.setBrush(QColor(200, 230, 250));
            p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
            p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(10, 10), QPointF(14, 14));
        }
        // The painter must let go of the pixmap before the icon takes it over.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// Name is both the object name and the key to the picture, so a renamed button also needs its
// branch in SpeedButtonIcon renamed. The hint doubles as accessible name and as text, which stays
// unseen while the style is icon only.
QToolButton *SpeedButton(QWidget *Parent, QHBoxLayout *Row, const char *Name, const QString &Hint)
{
    auto *b = new QToolButton(Parent);
    b->setObjectName(QLatin1String(Name));
    b->setAutoRaise(true);
    b->setFixedSize(24, 24);
    b->setToolTip(Hint);
    b->setAccessibleName(Hint);
    b->setText(Hint);
    b->setIcon(SpeedButtonIcon(QLatin1String(Name)));
    b->setIconSize(QSize(16, 16));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    Row->addWidget(b);
    return b;
}

// The first control of Page that takes the focus by Tab, or nullptr.
QWidget *FirstFocusOf(QWidget *Page)
{
    // The focus chain is a ring through the whole window, so the walk ends on coming back to Page
    // and skips widgets that are not inside it. Visibility is tested relative to Page, which also
    // works before the page itself is on screen.
    for (QWidget *w = Page->nextInFocusChain(); w && w != Page; w = w->nextInFocusChain())
        if (Page->isAncestorOf(w) && w->isVisibleTo(Page) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus))
            return w;
    return nullptr;
}

// The first button with "Tag" 1 below Root, depth first in child order.
QAbstractButton *FindRunButton(QWidget *Root)
{
    // A child is tested before its own descendants, and its whole branch before the next sibling,
    // so a deep button in an earlier branch wins over a shallow one in a later branch. A button
    // without the property reads as 0 and does not match.
    for (QWidget *child : Root->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (auto *button = qobject_cast<QAbstractButton *>(child);
            button && button->property("Tag").toInt() == 1)
            return button;
        if (QAbstractButton *found = FindRunButton(child))
            return found;
    }
    return nullptr;
}

} // namespace

// Link may be null; the window is then built without the hooks into it. The steps from SetupFrames
// onwards depend on the pages already being in PageControl.
TOperationsDlg::TOperationsDlg(const TOperationsCatalogue &Catalogue, TQX210 *Link, QWidget *Parent)
    : QDialog(Parent), FLink(Link)
{
    setObjectName(QStringLiteral("OperationsDlg"));
    setWindowTitle(rstrOperationsCaption);
    // The design size, on a screen smaller than it as large as the screen lets the window be (the frames'
    // forms scroll in a lower page).
    QSize size(974, 614);
    // The margins leave space for the window's border and title bar. With 1024x600 available the
    // limit is 1008x552, so the window becomes 974x552.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(16, 48));
    setMinimumSize(size);
    resize(size);
    auto *main = new QHBoxLayout(this);

    // Buttons, search row and tree are all children of this one panel, so ChooseOperationPage can
    // move them into its dialog as a unit.
    FTreeSheet = new QWidget(this);
    FTreeSheet->setObjectName(QStringLiteral("TSTreeTabSheet"));
    FTreeSheet->setFixedWidth(283);
    auto *left = new QVBoxLayout(FTreeSheet);
    left->setContentsMargins(0, 0, 0, 0);
    auto *tools = new QHBoxLayout;
    ConfigureCOMSbt = SpeedButton(FTreeSheet, tools, "ConfigureCOMSbt", QStringLiteral("Opcje programu..."));
    RecordBT =
        SpeedButton(FTreeSheet, tools, "RecordBT", QStringLiteral("Rozpocznij rejestrowanie operacji"));
    PlayBT = SpeedButton(FTreeSheet, tools, "PlayBT", QStringLiteral("Odtwarzaj zarejestrowane operacje"));
    RepeatBT = SpeedButton(FTreeSheet, tools, "RepeatBT",
                           QStringLiteral("Powtarzaj odtwarzanie zarejestrowanych operacji"));
    StopBT = SpeedButton(FTreeSheet, tools, "StopBT", QStringLiteral("Zakoncz rejestracje lub odtwarzanie"));
    ShowOperationsBT = SpeedButton(FTreeSheet, tools, "ShowOperationsBT",
                                   QStringLiteral("Pokaz zarejestrowane operacje..."));
    LoadOperationsBT = SpeedButton(FTreeSheet, tools, "LoadOperationsBT",
                                   QStringLiteral("Odczytaj zarejestrowane operacje z pliku..."));
    SaveOperationsBT = SpeedButton(FTreeSheet, tools, "SaveOperationsBT",
                                   QStringLiteral("Zapisz zarejestrowane operacje do pliku..."));
    tools->addStretch(1);
    left->addLayout(tools);
    auto *searchRow = new QHBoxLayout;
    Search = new QLineEdit(FTreeSheet);
    Search->setObjectName(QStringLiteral("Search"));
    searchRow->addWidget(Search, 1);
    SearchButton = SpeedButton(FTreeSheet, searchRow, "SearchButton", QStringLiteral("Szukaj"));
    // Undoes the icon-only look and the square size that SpeedButton gives its buttons.
    SearchButton->setText(QStringLiteral("Szukaj"));
    SearchButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SearchButton->setFixedSize(QSize(72, 24));
    left->addLayout(searchRow);
    SearchMissLabel = new QLabel(FTreeSheet);
    SearchMissLabel->setObjectName(QStringLiteral("SearchMissLabel"));
    SearchMissLabel->hide();
    left->addWidget(SearchMissLabel);
    connect(Search, &QLineEdit::returnPressed, this, [this] { SearchButtonClick(); });
    // The message quotes the text last searched for, so the first edit hides it.
    connect(Search, &QLineEdit::textChanged, SearchMissLabel, &QWidget::hide);
    Tree = new QTreeWidget(FTreeSheet);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setHeaderHidden(true);
    left->addWidget(Tree, 1);
    main->addWidget(FTreeSheet);

    auto *right = new QVBoxLayout;
    PageControl = new QStackedWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // Stands in for "no page": it is shown for nodes without one, and FindPageByTag and ActivePage
    // never return it.
    FBlankPage = new QWidget(PageControl);
    PageControl->addWidget(FBlankPage);
    for (const TCataloguePage &entry : Catalogue.Pages) {
        auto *page = new QWidget(PageControl);
        // The number is padded to three digits: tag 7 with the name "Abc" gives "TS007Abc".
        page->setObjectName(QStringLiteral("TS%1%2").arg(entry.Tag, 3, 10, QLatin1Char('0')).arg(entry.Name));
        page->setProperty("Tag", entry.Tag);
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        // A page without a factory stays empty, and FrameOf then returns nullptr for it.
        if (entry.Factory)
            layout->addWidget(entry.Factory(page));
        PageControl->addWidget(page);
    }
    right->addWidget(PageControl, 1);
    TimePanel = new QLabel(rstrExecutionTimeCaption + QStringLiteral("..."), this);
    TimePanel->setObjectName(QStringLiteral("TimePanel"));
    right->addWidget(TimePanel);
    main->addLayout(right, 1);

    SequencesForm = new TSequencesForm(this, this);

    connect(ConfigureCOMSbt, &QToolButton::clicked, this, &TOperationsDlg::ConfigureCOMSbtClick);
    connect(RecordBT, &QToolButton::clicked, this, &TOperationsDlg::RecordBTClick);
    connect(PlayBT, &QToolButton::clicked, this, [this] { PlayBTClick(false); });
    connect(RepeatBT, &QToolButton::clicked, this, [this] { PlayBTClick(true); });
    connect(StopBT, &QToolButton::clicked, this, &TOperationsDlg::StopBTClick);
    connect(ShowOperationsBT, &QToolButton::clicked, this, &TOperationsDlg::ShowOperationsBTClick);
    connect(LoadOperationsBT, &QToolButton::clicked, this, &TOperationsDlg::LoadOperationsBTClick);
    connect(SaveOperationsBT, &QToolButton::clicked, this, &TOperationsDlg::SaveOperationsBTClick);
    connect(SearchButton, &QToolButton::clicked, this, &TOperationsDlg::SearchButtonClick);

    // The frames must exist before the tree is rewritten, because their Flags decide which nodes
    // are dropped.
    SetupFrames();
    BuildTree(Catalogue);
    RewriteOperationsTree();
    TranslateControls(this);
    if (FLink) {
        // The link gets the text fields of the two sequence pages to write into; a page that is
        // absent or of another type leaves the link's view as it was.
        if (auto *sent = qobject_cast<TSequenceViewFrame *>(FrameOf(FindPageByTag(SentSequencePage))))
            FLink->SentView = sent->Sequence;
        if (auto *read = qobject_cast<TSequenceViewFrame *>(FrameOf(FindPageByTag(ReadSequencePage))))
            FLink->ReceivedView = read->Sequence;
        FLink->TimePanel = TimePanel;
        // The handler already installed is kept and called first, so an earlier listener goes on
        // receiving the bytes. The destructor puts it back, which means handlers have to be
        // removed in the reverse order of their installation.
        FPreviousWritten = FLink->OnWritten;
        FLink->OnWritten = [this](const QByteArray &Bytes, int Port) {
            if (FPreviousWritten)
                FPreviousWritten(Bytes, Port);
            Written(Bytes, Port);
        };
    }
    // Pages offer extra abilities through separate interfaces. The cast gives null for a page that
    // is missing or lacks the interface, and the step is skipped.
    if (auto *measure = dynamic_cast<ITimeMeasurementPage *>(FrameOf(FindPageByTag(TimeMeasurementPage))))
        measure->MesurementTypeClick();
    // The start pages work with the frames of the line pages; either argument is null when the
    // catalogue lacks that page.
    for (const int tag : LineFrameUserPages)
        if (auto *user = dynamic_cast<ILineFramesUser *>(FrameOf(FindPageByTag(tag))))
            user->SetLineFrames(FrameOf(FindPageByTag(ReceiptLinesPage)),
                                FrameOf(FindPageByTag(PharmacyLinesPage)));
    if (auto *user = dynamic_cast<IHeaderFrameUser *>(FrameOf(FindPageByTag(FiscalizationPage))))
        user->SetHeaderFrame(FrameOf(FindPageByTag(PrintoutHeaderPage)));
    SetIdleButtons();
    // Connected only when the tree is complete, so that building and pruning it does not run
    // TreeChange. Selecting the first node afterwards then brings up its page.
    connect(Tree, &QTreeWidget::currentItemChanged, this, [this] { TreeChange(); });
    if (Tree->topLevelItemCount() > 0)
        Tree->setCurrentItem(Tree->topLevelItem(0));
}

// The pages are child widgets, which Qt deletes only in the base class destructor, so the frames
// can still be asked to save here.
TOperationsDlg::~TOperationsDlg()
{
    // Each frame saves under its own catch, so one that cannot write leaves the others saving and nothing
    // leaves the destructor; a settings file that cannot be written is reported once, not once a frame.
    QString failure;
    for (const int tag : SettingsPages) {
        TBasicFrame *frame = FrameOf(FindPageByTag(tag));
        if (!frame)
            continue;
        try {
            frame->SaveSettings();
        } catch (const std::exception &e) {
            if (failure.isEmpty())
                failure = QString::fromUtf8(e.what());
        } catch (...) {
            if (failure.isEmpty())
                failure = QStringLiteral("Nie można zapisać ustawień.");
        }
    }
    if (!failure.isEmpty()) {
        try {
            TMessageRequest request;
            request.Kind = TMessageKind::Error;
            request.Text = failure;
            MessageBoxes().Show(request);
        } catch (...) {
            // A message that cannot be shown does not end the program.
        }
    }
    if (FLink) {
        // The installed handler captures this window and must not stay in the link after it is
        // gone.
        FLink->OnWritten = FPreviousWritten;
        // Cleared only while it still points at this window's label, so a label set by someone
        // else survives.
        if (FLink->TimePanel == TimePanel)
            FLink->TimePanel = nullptr;
    }
}

// Prepares the frames in three grades: the error list and printout storage pages are left alone,
// the printer settings page gets only the link because TreeChange has its values read from the
// printer, and the others also get port 0 and their stored settings.
void TOperationsDlg::SetupFrames()
{
    for (int i = 0; i < PageControl->count(); ++i) {
        QWidget *page = PageControl->widget(i);
        TBasicFrame *frame = FrameOf(page);
        const int tag = WidgetTag(page);
        if (!frame || tag == ErrorListPage || tag == PrintoutStoragePage)
            continue;
        frame->SetCommunicationObject(FLink);
        if (tag == PrinterSettingsPage)
            continue;
        frame->SendPort = 0;
        frame->resize(page->size());
        frame->LoadSettings();
    }
}

// Turns the flat list of nodes with depths into a tree. The list of parents holds the path from
// the top level to the node added last; it is cut to the new node's depth, so its last entry is
// the new node's parent.
void TOperationsDlg::BuildTree(const TOperationsCatalogue &Catalogue)
{
    QList<QTreeWidgetItem *> parents;
    for (const TCatalogueNode &node : Catalogue.Tree) {
        // A depth that skips levels is pulled back to one below the previous node: after a
        // top-level node, depth 3 counts as 1. A negative depth counts as 0. This keeps
        // parents.back() from being called on an empty list.
        const int depth = std::clamp<int>(node.Depth, 0, static_cast<int>(parents.size()));
        parents.resize(depth);
        auto *item = depth == 0 ? new QTreeWidgetItem(Tree) : new QTreeWidgetItem(parents.back());
        item->setText(0, node.Text);
        parents.append(item);
    }
}

// Reads the number between the first '[' and the first ']': "[74]Abc" gives 74. Without brackets,
// with them reversed, or with something other than a number between them the result is -1. It
// works only until RewriteOperationsTree has cut the brackets off.
int TOperationsDlg::NodeTag(const QTreeWidgetItem *Item)
{
    const QString text = Item->text(0);
    const qsizetype open = text.indexOf(QLatin1Char('['));
    const qsizetype close = text.indexOf(QLatin1Char(']'));
    if (open < 0 || close < open)
        return -1;
    bool ok = false;
    const int tag = text.mid(open + 1, close - open - 1).toInt(&ok);
    return ok ? tag : -1;
}

// Moves each node's number into its item data, shortens its caption and removes the nodes whose
// frame has any of the four lowest Flags bits set.
void TOperationsDlg::RewriteOperationsTree()
{
    // Nodes are only collected during the walk, because deleting one takes its children with it
    // and would leave dead pointers in the list being walked.
    QList<QTreeWidgetItem *> removed;
    for (QTreeWidgetItem *item : NodesInOrder()) {
        const int tag = NodeTag(item);
        const QString text = item->text(0);
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        item->setData(0, TagRole, tag);
        // Everything up to the first ']' goes, so "[12]Abc" becomes "Abc"; a caption without that
        // bracket stays whole.
        item->setText(0, close >= 0 ? text.mid(close + 1) : text);
        if (tag >= 0)
            if (const TBasicFrame *frame = FrameOf(FindPageByTag(tag));
                frame && (frame->Flags & (1 | 2 | 4 | 8)))
                removed.append(item);
    }
    for (QTreeWidgetItem *item : removed)
        delete item;
    // A top-level node remains only if it still has children, even if it carries a page number
    // itself. Going backwards keeps the remaining indexes valid while items are taken out.
    for (int i = Tree->topLevelItemCount() - 1; i >= 0; --i)
        if (Tree->topLevelItem(i)->childCount() == 0)
            delete Tree->takeTopLevelItem(i);
}

// Lists every node from top to bottom, each parent before its children, with collapsed branches
// included. The search relies on this order.
QList<QTreeWidgetItem *> TOperationsDlg::NodesInOrder() const
{
    QList<QTreeWidgetItem *> nodes;
    for (QTreeWidgetItemIterator it(Tree); *it; ++it)
        nodes.append(*it);
    return nodes;
}

// Returns nullptr if no page in the stack has the tag. A page that EditRecordedOperation has moved
// into its dialog is not in the stack and is not found meanwhile.
QWidget *TOperationsDlg::FindPageByTag(int Tag) const
{
    for (int i = 0; i < PageControl->count(); ++i)
        if (QWidget *page = PageControl->widget(i); page != FBlankPage && WidgetTag(page) == Tag)
            return page;
    return nullptr;
}

// Accepts a null page and passes the null on, so it can wrap FindPageByTag directly. Only direct
// children count, which is where the constructor puts the frame.
TBasicFrame *TOperationsDlg::FrameOf(const QWidget *Page)
{
    if (!Page)
        return nullptr;
    for (QWidget *child : Page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (auto *frame = qobject_cast<TBasicFrame *>(child))
            return frame;
    return nullptr;
}

QWidget *TOperationsDlg::ActivePage() const
{
    QWidget *page = PageControl->currentWidget();
    return page == FBlankPage ? nullptr : page;
}

// Unlike ActivePage, also rejects a page whose tag is 0 or negative.
QWidget *TOperationsDlg::CurrentCommandSheet() const
{
    QWidget *page = ActivePage();
    return page && WidgetTag(page) > 0 ? page : nullptr;
}

QString TOperationsDlg::SelectedCaption() const
{
    return Tree->currentItem() ? Tree->currentItem()->text(0) : QString();
}

// A page that is missing or has no frame yields an empty list, the same as a packet with nothing
// to mask.
QList<TSecretField> TOperationsDlg::SecretRangesOf(int PageNumber, const QByteArray &Packet) const
{
    const TBasicFrame *frame = FrameOf(FindPageByTag(PageNumber));
    return frame ? frame->SecretRanges(Packet) : QList<TSecretField>{};
}

// Brings the page, the focus and the time label in line with the selected node. It is also called
// directly after the borrowing dialogs, when the selection is unchanged but the stack may show
// something else. During playback it does nothing.
void TOperationsDlg::TreeChange()
{
    if (Playing)
        return;
    QTreeWidgetItem *item = Tree->currentItem();
    const int tag = item ? item->data(0, TagRole).toInt() : -1;
    QWidget *page = tag >= 0 ? FindPageByTag(tag) : nullptr;
    // A group node has tag -1 and shows the blank page instead of keeping the previous one, so
    // ActivePage then reports no page.
    PageControl->setCurrentWidget(page ? page : FBlankPage);
    if (page && tag == PrinterSettingsPage) {
        if (auto *settings = dynamic_cast<IPrinterSettingsPage *>(FrameOf(page));
            settings && !settings->SettingsRead()) {
            ShowBox(TMessageKind::Information, TranslateText(rstrReadSettingsCaption),
                    TranslateText(rstrReadSettingsFirst));
            try {
                // The exception is dropped because SettingsRead is asked again below; that answer
                // alone decides whether the warning appears.
                settings->ReadSettings();
            } catch (const std::exception &) {
            }
            if (!settings->SettingsRead())
                ShowBox(TMessageKind::Warning, TranslateText(rstrReadSettingsFailedCaption),
                        TranslateText(rstrReadSettingsFailed));
        }
    } else if (page && tag == PrintoutHeaderPage) {
        // A failed detection is ignored and the page is shown all the same.
        if (auto *detection = dynamic_cast<IPrintingDeviceDetection *>(FrameOf(page))) {
            try {
                detection->DetectPrintingDevice();
            } catch (const std::exception &) {
            }
        }
    }
    // A time measured for an earlier run does not belong to the newly chosen operation.
    TimePanel->hide();
    TimePanel->setText(TranslateText(rstrExecutionTimeCaption) + QStringLiteral("..."));
    // The arrow keys walk the tree: a node chosen by keyboard leaves the focus there. Otherwise (a click, a
    // search) the page's first control takes it.
    if (Tree->hasFocus() && QGuiApplication::mouseButtons() == Qt::NoButton)
        return;
    QWidget *first = PageControl->currentWidget() ? FirstFocusOf(PageControl->currentWidget()) : nullptr;
    if (first)
        first->setFocus(Qt::OtherFocusReason);
    else
        PageControl->setFocus();
}

// The constructor's first TreeChange has moved the focus into a page; setting it on the tree here
// lets the arrow keys work from the start.
void TOperationsDlg::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    FRunWindow.Shown();
    Tree->setFocus(Qt::ActiveWindowFocusReason);
}

// Finds the next node whose caption contains the typed text, starting behind the selected one and
// going round once. With matches at positions 2 and 6 and node 3 selected, the first search goes
// to 6 and the next one to 2.
void TOperationsDlg::SearchButtonClick()
{
    const QString wanted = FoldAscii(Search->text());
    SearchMissLabel->hide();
    if (wanted.isEmpty())
        return;
    const QList<QTreeWidgetItem *> nodes = NodesInOrder();
    // Without a selection this is -1, so the search starts at 0 and the second pass is not needed.
    const qsizetype selected = Tree->currentItem() ? nodes.indexOf(Tree->currentItem()) : -1;
    const qsizetype start = selected + 1;
    auto find = [&](qsizetype From) -> QTreeWidgetItem * {
        for (qsizetype i = From; i < nodes.size(); ++i)
            if (FoldAscii(nodes[i]->text(0)).contains(wanted))
                return nodes[i];
        return nullptr;
    };
    QTreeWidgetItem *found = find(start);
    if (!found && start > 0)
        found = find(0);
    if (found) {
        Tree->setCurrentItem(found);
        return;
    }
    SearchMissLabel->setText(TranslateText(rstrSearchNotFound).arg(Search->text()));
    SearchMissLabel->show();
}

void TOperationsDlg::ConfigureCOMSbtClick()
{
    if (OptionsHook)
        OptionsHook();
}

// Leaves the tree alone, since recording needs it for choosing operations; Play disables it
// separately.
void TOperationsDlg::SetBusyButtons()
{
    for (QToolButton *b : {PlayBT, RepeatBT, RecordBT, ShowOperationsBT, LoadOperationsBT, SaveOperationsBT})
        b->setEnabled(false);
    StopBT->setEnabled(true);
}

// Playing, repeating, showing and saving need at least one recorded step, so this has to run after
// every change to Sequences. It also gives back the tree that Play disabled.
void TOperationsDlg::SetIdleButtons()
{
    const bool any = !Sequences.empty();
    for (QToolButton *b : {PlayBT, RepeatBT, ShowOperationsBT, SaveOperationsBT})
        b->setEnabled(any);
    RecordBT->setEnabled(true);
    LoadOperationsBT->setEnabled(true);
    StopBT->setEnabled(false);
    Tree->setEnabled(true);
}

void TOperationsDlg::RecordBTClick()
{
    if (!Sequences.empty()) {
        // A negative answer cancels, 0 discards the old steps, and any other value appends the new
        // ones to them.
        const int mode = AskRecordingMode(this);
        if (mode < 0)
            return;
        if (mode == 0)
            Sequences.clear();
    }
    Recording = true;
    // Started here so that the first step's interval counts from the start of the recording.
    FLastStep.start();
    SetBusyButtons();
}

// Called by the link for its writes; keeps only non-empty ones on port 0 during a recording. Each
// step stores the time since the one before it: writes 500 ms and 2000 ms after the start get the
// intervals 500 and 1500, which Play waits for again.
void TOperationsDlg::Written(const QByteArray &Bytes, int PortIndex)
{
    if (!Recording || PortIndex != 0 || Bytes.isEmpty())
        return;
    const int interval = static_cast<int>(FLastStep.elapsed());
    FLastStep.start();
    AddSequence(Sequences, SelectedCaption(), interval, Bytes, ActivePage());
    // The ranges the link masks these bytes by go with them (the bytes are the link's output buffer).
    Sequences.back().Secrets = Bytes == FLink->OutputBuffer ? FLink->OutputSecrets : QList<TSecretField>{};
    // Tells an empty range list that means "nothing to mask" from one that means "ranges not
    // known", which is the case when the bytes differ from the link's buffer.
    Sequences.back().SecretsKnown = Bytes == FLink->OutputBuffer;
}

// The rule looks the page up anew at each call and captures this window, so it must not outlive
// it.
qx210::TPacketSecretRule TOperationsDlg::PageSecretRule(int PageNumber) const
{
    return [this, PageNumber](const QByteArray &Packet) { return SecretRangesOf(PageNumber, Packet); };
}

void TOperationsDlg::PlayBTClick(bool Repeat)
{
    int count = 1;
    // Cancelling gives 0, as does text that is not a number, and a count below 1 ends the method:
    // " 3 " plays three times, "abc" not at all.
    if (Repeat) {
        QString value = QStringLiteral("1");
        count = InputValue(TranslateText(rstrRepeatCountCaption), TranslateText(rstrRepeatCountPrompt), value,
                           this)
                    ? value.trimmed().toInt()
                    : 0;
    }
    if (count <= 0)
        return;
    Play(count);
}

// Sends the recorded steps Count times at their recorded pace. The window keeps handling events
// while it waits, so Playing is tested again in every loop: StopBTClick may have cleared it in
// between.
void TOperationsDlg::Play(int Count)
{
    TBusyGuard guard;
    if (!guard)
        return;
    SetBusyButtons();
    Tree->setEnabled(false);
    Playing = true;
    const int timeout = FLink ? FLink->GetReadTimeout() : 0;
    // The timeout is changed only for TCP, but restore sets the remembered value on the normal and
    // on the failure path alike.
    if (FLink && FLink->IsTCP())
        FLink->SetReadTimeout(5000);
    QElapsedTimer whole;
    whole.start();
    auto restore = [&] {
        if (FLink)
            FLink->SetReadTimeout(timeout);
        StopBTClick();
    };
    try {
        for (int repetition = 0; repetition < Count && Playing; ++repetition) {
            for (size_t i = 0; i < Sequences.size() && Playing; ++i) {
                // A copy, so that the step stays intact while events are handled during the wait.
                const TSequence step = Sequences[i];
                QElapsedTimer wait;
                wait.start();
                // Waits out the interval in small slices so that the Stop button stays usable; the
                // short sleep keeps the loop from taking a whole processor core.
                while (Playing && wait.elapsed() < step.Interval) {
                    {
                        // The scope covers the event dispatch alone and ends before the abort
                        // check.
                        TBusyGuard::TDispatchScope nested;
                        QCoreApplication::processEvents(QEventLoop::AllEvents);
                    }
                    if (FLink)
                        FLink->CheckUserAbort();
                    QThread::msleep(1);
                }
                if (!Playing)
                    break;
                // Each whole packet by the framing it was written in, with the secret ranges it was
                // written with: the views and the error dialog show the mask, the device gets the bytes.
                for (const qx210::TWireText &packet : StepPackets(step, PageSecretRule(step.PageNumber)))
                    if (FLink)
                        FLink->SendSequence(packet.Bytes, packet.Secrets);
            }
        }
        // Skipped after a stop, which has cleared Playing; only a run that went through all its
        // steps gets here.
        if (Playing && FLink) {
            FLink->Send(QByteArray(1, '\x05'), 0, 0);
            QByteArray answer;
            FLink->Read(answer, 1, 0, false);
        }
    } catch (const std::exception &e) {
        // Restores the buttons, the tree and the timeout first, because the message box blocks
        // until it is closed.
        restore();
        ShowFailure(e);
        return;
    }
    restore();
    // The time covers the whole run including the waits between steps, and it is also shown after
    // a stop.
    TimePanel->setText(TranslateText(rstrExecutionTimeCaption) + QString::number(whole.elapsed()) +
                       QStringLiteral(" ms"));
    TimePanel->show();
}

// Only clears the flags. A running Play notices this at its next test, leaves its loops and then
// restores the timeout; Play also calls this method itself when it ends.
void TOperationsDlg::StopBTClick()
{
    Recording = false;
    Playing = false;
    SetIdleButtons();
}

// Qt turns the Escape key in a dialog into reject(), so FRunWindow decides here whether that may
// close the window.
void TOperationsDlg::reject()
{
    if (!FRunWindow.RefusesReject())
        QDialog::reject();
}

// Clearing Playing first lets a Play that is still waiting further up the call stack run out.
void TOperationsDlg::closeEvent(QCloseEvent *Event)
{
    if (Playing)
        StopBTClick();
    QDialog::closeEvent(Event);
}

// The form's list replaces Sequences only when the form is accepted. The buttons are set
// afterwards in either case, since the list may have become empty.
void TOperationsDlg::ShowOperationsBTClick()
{
    SequencesForm->SetSequences(Sequences);
    SequencesForm->SetButtons(12);
    if (SequencesForm->exec() == QDialog::Accepted)
        CopySequences(Sequences, SequencesForm->Sequences);
    SetIdleButtons();
}

// The list passes through the form before a file is asked for. Changes accepted there stay in
// Sequences even if no file is chosen or the writing fails.
void TOperationsDlg::SaveOperationsBTClick()
{
    SequencesForm->SetSequences(Sequences);
    SequencesForm->SetButtons(12);
    if (SequencesForm->exec() == QDialog::Accepted) {
        CopySequences(Sequences, SequencesForm->Sequences);
        const QString name = ChooseOperationsFile(TFileDialogKind::Save, rstrOperationsSaveTitle);
        if (!name.isEmpty()) {
            try {
                // A failure can arrive as false, which gets the general message, or as an
                // exception, which brings its own text.
                if (!SaveSequences(Sequences, name))
                    ShowBox(TMessageKind::Error, {}, TranslateText(rstrOperationsSaveFailed));
            } catch (const std::exception &e) {
                ShowFailure(e);
            }
        }
    }
    SetIdleButtons();
}

void TOperationsDlg::LoadOperationsBTClick()
{
    const QString name = ChooseOperationsFile(TFileDialogKind::Open, rstrOperationsLoadTitle);
    if (name.isEmpty())
        return;
    // Paints the window at once, before the loading keeps the event loop from doing so.
    repaint();
    bool loaded = false;
    try {
        loaded = LoadSequences(Sequences, name);
    } catch (const std::exception &e) {
        ShowFailure(e);
        SetIdleButtons();
        return;
    }
    // The form opens on the loaded steps at once; cancelling it keeps them in Sequences, and the
    // call sets the buttons itself.
    if (loaded) {
        ShowOperationsBTClick();
        return;
    }
    ShowBox(TMessageKind::Error, {}, TranslateText(rstrOperationsLoadFailed));
    SetIdleButtons();
}

// Edits a step on its real page: the page is filled from the step, moved into a modal dialog, and
// its own run button then builds the new packet into the link's buffer. Cancelling leaves Item as
// it was.
void TOperationsDlg::EditRecordedOperation(TSequence &Item)
{
    QWidget *page = FindPageByTag(Item.PageNumber);
    // A step whose page is gone is not edited.
    if (!page || !FLink)
        return;
    ApplyToSheet(Item, page);
    // Taken before the page leaves the stack, as it is needed to put the page back in its old
    // place.
    const int index = PageControl->indexOf(page);
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("EditSequenceDialog"));
    dialog.setWindowTitle(TranslateText(rstrEditSequenceCaption));
    dialog.resize(PageControl->size() - QSize(1, 1));
    auto *layout = new QVBoxLayout(&dialog);
    PageControl->removeWidget(page);
    layout->addWidget(page, 1);
    // Pages of a stack other than the current one are hidden, and moving them does not show them
    // again.
    page->show();
    // The page's run button is hidden and pressed by OK instead, so it can be used only through
    // the dialog.
    QAbstractButton *run = FindRunButton(page);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *ok = new QPushButton(TranslateText(QStringLiteral("OK")), &dialog);
    ok->setObjectName(QStringLiteral("OKBT"));
    auto *cancel = new QPushButton(TranslateText(QStringLiteral("Anuluj")), &dialog);
    cancel->setObjectName(QStringLiteral("CancelBT"));
    cancel->setProperty("Tag", 1);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    if (run)
        run->hide();
    // A memo that holds a secret of the step (a pasted private key) shows it masked and read-only while the
    // step is edited; the frame gets its real text back before it builds the packet, and when the dialog
    // ends.
    struct THiddenMemo {
        QPlainTextEdit *Memo;
        QString Real;
        bool ReadOnly;
    };
    std::vector<THiddenMemo> hidden;
    QList<QByteArray> secrets;
    for (const qx210::TWireText &packet : StepPackets(Item, PageSecretRule(Item.PageNumber)))
        for (const TSecretField &s : packet.Secrets)
            if (s.Length >= 4)
                secrets << packet.Bytes.mid(s.Offset, s.Length).replace('\r', QByteArray());
    for (QPlainTextEdit *memo : page->findChildren<QPlainTextEdit *>()) {
        // Carriage returns are removed from both the memo text and the secrets, so that differing
        // line ends do not prevent a match. With the secret "12345" a memo "x=12345" is shown as
        // "x=********".
        const QByteArray text = TConverter::StrToAnsi(memo->toPlainText()).replace('\r', QByteArray());
        QByteArray shown = text;
        for (const QByteArray &secret : secrets)
            shown.replace(secret, "********");
        if (shown == text)
            continue;
        hidden.push_back({memo, memo->toPlainText(), memo->isReadOnly()});
        // Signals are blocked so that the page does not take the mask for an edit by the user.
        const QSignalBlocker block(memo);
        memo->setPlainText(TConverter::AnsiToStr(shown));
        memo->setReadOnly(true);
    }
    // Called by OK and again after the dialog ends. Clearing the list makes the second call do
    // nothing, so it cannot overwrite what the run button changed.
    const auto reveal = [&hidden] {
        for (const THiddenMemo &h : hidden) {
            const QSignalBlocker block(h.Memo);
            h.Memo->setPlainText(h.Real);
            h.Memo->setReadOnly(h.ReadOnly);
        }
        hidden.clear();
    };
    connect(ok, &QPushButton::clicked, &dialog, [&] {
        reveal();
        // Exceptions must not pass through Qt's signal dispatch, so they are shown here.
        try {
            if (run)
                run->click();
        } catch (const std::exception &e) {
            ShowFailure(e);
        }
        dialog.accept();
    });
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // Emptied so that an earlier packet cannot be taken for the result. CaptureOnly stays set
    // until the step has been stored and must be reset afterwards, because ordinary sending uses
    // the same link.
    FLink->OutputBuffer.clear();
    FLink->CaptureOnly = true;
    const bool accepted = dialog.exec() == QDialog::Accepted;
    reveal();
    if (run)
        run->show();
    if (accepted) {
        // Bytes and ranges are replaced together, as the ranges are offsets into exactly these
        // bytes.
        Item.Sequence = FLink->OutputBuffer;
        Item.Secrets = FLink->OutputSecrets;
        Item.SecretsKnown = true;
        CaptureSheet(Item, page);
    }
    FLink->CaptureOnly = false;
    // The page must be out of the dialog before the method ends: the dialog is a local object and
    // would delete it as its child. Inserting it into the stack makes it the stack's child again.
    layout->removeWidget(page);
    PageControl->insertWidget(index, page);
    // Taking out the page may have made the stack show another one; this returns to the selected
    // node's page.
    TreeChange();
}

// Lets the user pick an operation with the window's own tree, search field included. Selecting a
// node switches the stack as usual, so the choice is read from ActivePage. Returns nullptr on
// cancel; the page still belongs to the stack.
QWidget *TOperationsDlg::ChooseOperationPage()
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("ChooseOperationDialog"));
    dialog.setWindowTitle(TranslateText(rstrChooseOperationCaption));
    dialog.resize(FTreeSheet->size() - QSize(1, 1));
    auto *layout = new QVBoxLayout(&dialog);
    // Relies on the constructor giving the window a QHBoxLayout, which is a QBoxLayout.
    auto *home = static_cast<QBoxLayout *>(this->layout());
    home->removeWidget(FTreeSheet);
    layout->addWidget(FTreeSheet, 1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *ok = new QPushButton(TranslateText(QStringLiteral("Wyślij")), &dialog);
    ok->setObjectName(QStringLiteral("OKBT"));
    ok->setDefault(true);
    // The picker's second button closes it without a choice.
    auto *cancel = new QPushButton(TranslateText(QStringLiteral("Usun")), &dialog);
    cancel->setObjectName(QStringLiteral("CancelBT"));
    row->addWidget(ok);
    row->addSpacing(4);
    row->addWidget(cancel);
    row->addStretch(1);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QWidget *result = nullptr;
    // A group node or a page with a tag below 1 gives the error message and opens the dialog
    // again, until a usable page is confirmed or the dialog is cancelled.
    while (dialog.exec() == QDialog::Accepted) {
        QWidget *page = ActivePage();
        if (page && WidgetTag(page) >= 1) {
            result = page;
            break;
        }
        ShowBox(TMessageKind::Error, {}, TranslateText(rstrNotAnOperation));
    }
    // As with an edited page, the panel has to leave the local dialog before that is destroyed.
    // Index 0 puts it back to the left of the pages.
    layout->removeWidget(FTreeSheet);
    home->insertWidget(0, FTreeSheet);
    TreeChange();
    return result;
}

// A page with a caption and a text field; the window passes the fields of two such pages to the
// link as its views of sent and read bytes.
TSequenceViewFrame::TSequenceViewFrame(const QString &Caption, QWidget *Parent) : TBasicFrame(Parent)
{
    Title->setText(Caption);
    Sequence = new QPlainTextEdit(this);
    Sequence->setObjectName(QStringLiteral("Sequence"));
    Content->addWidget(Sequence, 1);
    // Runs for changes made by the program as well as for typing, and OnChange is read at each
    // change, so it can be set or replaced later.
    connect(Sequence, &QPlainTextEdit::textChanged, this, [this] {
        if (OnChange)
            OnChange(this);
    });
}

} // namespace console
