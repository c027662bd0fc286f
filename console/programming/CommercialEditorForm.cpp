/*
 * Lets the user arrange pictures and texts on an enlarged display and save, load or send the
 * pictures. Each object is a pair of labels, the item at the start of its movement and the marker
 * at the end, tied together by one TSpriteObjectProcess with four processes. FSelected and
 * ProcessNoCB choose the process being edited: ShowProcess copies it to the edits and labels,
 * StoreProcess copies it back, and FFilling keeps the first from setting off the second. Positions
 * are held in panel pixels and divided by ClipScale for display and for the device. Device work
 * goes through RunOnLink.
 */
#include "CommercialEditorForm.h"

#include "Common.Exception.h"
#include "ConsoleBusy.h"
#include "DQX210.h"
#include "FileChooser.h"
#include "FiscalPrinter.DataReader.h"
#include "ImageProcessing.h"
#include "MessageBoxes.h"
#include "PlayListForm.h"
#include "Translation.h"

#include <QAction>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

QString rstrClipPictureTooLarge = QStringLiteral("Maksymalne wymiary to 132x64");

namespace {

const char *const ClipTagProperty = "Tag";
const QString ClipFolderTitle = QStringLiteral("Wybierz katalog do zapisania projektu");

// Slots count from 0 and file names from 1, so slot 0 is kept in Process1.xml and Picture1.BMP.
// The slot is the place in FProcesses, not the one in FPictures.
QString ClipProcessFile(const QString &Folder, int Slot)
{
    return QDir(Folder).filePath(QStringLiteral("Process%1.xml").arg(Slot + 1));
}

QString ClipPictureFile(const QString &Folder, int Slot)
{
    return QDir(Folder).filePath(QStringLiteral("Picture%1.BMP").arg(Slot + 1));
}

QLineEdit *ClipEdit(const QString &Name, QWidget *Parent, bool ReadOnly = false)
{
    auto *e = new QLineEdit(Parent);
    e->setObjectName(Name);
    e->setReadOnly(ReadOnly);
    return e;
}

// Turns panel pixels into device dots for display. The text goes only into the read-only edits and
// is not parsed back, so the stored position keeps its pixels.
QString ClipPosition(int X, int Y)
{
    return QStringLiteral("(%1,%2)").arg(X / console::ClipScale).arg(Y / console::ClipScale);
}

QFrame *ClipShape(const QString &Name, const QColor &Pen, QWidget *Parent)
{
    auto *f = new QFrame(Parent);
    f->setObjectName(Name);
    // The frame lets the mouse through, so a press on it reaches the label or panel beneath.
    f->setAttribute(Qt::WA_TransparentForMouseEvents);
    f->setStyleSheet(
        QStringLiteral("QFrame#%1 { border: 2px solid %2; background: transparent; }").arg(Name, Pen.name()));
    f->hide();
    return f;
}

} // namespace

namespace console {

// Enlarges the picture so that each source pixel becomes a square of ClipScale by ClipScale, in
// two colours. Only exact black stays black: 0x000000 gives index 0, while 0x010101 already gives
// index 1, white. The mask drops the alpha byte, so a transparent pixel whose colour is black
// counts as black too.
QImage ClipItemPicture(const QImage &Source)
{
    QImage out(Source.width() * ClipScale, Source.height() * ClipScale, QImage::Format_Mono);
    out.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            out.setPixel(x, y, (Source.pixel(x / ClipScale, y / ClipScale) & 0xFFFFFF) == 0 ? 0 : 1);
    return out;
}

// Makes the pale copy that stands for the end position. The OR lifts black 0x000000 to grey
// 0xA0A0A0 and leaves white 0xFFFFFF as it is; the 32-bit format is needed because each pixel is
// changed as one QRgb word.
QImage ClipMarkerPicture(const QImage &Item)
{
    QImage out = Item.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] |= 0xA0A0A0;
    }
    return out;
}

// Gives the dragged control's new coordinate as a multiple of ClipScale. If ClipScale were 4,
// Mouse 50 and Offset 40 would leave 10, which snaps to 8, while a difference of -3 would snap to
// 0.
int ClipSnap(int Mouse, int Offset)
{
    const int v = Mouse - Offset;
    // div rounds towards zero, as the device's coordinates are taken.
    return v / ClipScale * ClipScale;
}

} // namespace console

using namespace console;

TCommercialEditorForm::TCommercialEditorForm(QWidget *Parent) : QMainWindow(Parent)
{
    setObjectName(QStringLiteral("CommercialEditorForm"));
    setWindowTitle(QStringLiteral("Edytor reklam"));
    // Its design size, or less on a small screen (the window's frame counted).
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    resize(std::min(800, screen.width() - 16), std::min(560, screen.height() - 64));

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    addToolBar(bar);
    // Click may be null: ToolButton1 gets its text, icon and click from the InsertImage action
    // instead, so connecting a slot here as well would open the picture chooser twice.
    auto tool = [this, bar](const char *Name, const QString &Text, QStyle::StandardPixmap Icon,
                            void (TCommercialEditorForm::*Click)()) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(Name));
        b->setText(Text);
        b->setToolTip(Text);
        b->setAccessibleName(Text);
        b->setIcon(style()->standardIcon(Icon));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setFocusPolicy(Qt::StrongFocus);
        if (Click)
            connect(b, &QToolButton::clicked, this, Click);
        bar->addWidget(b);
        return b;
    };
    LoadBT = tool("LoadBT", QStringLiteral("Otwórz projekt"), QStyle::SP_DialogOpenButton,
                  &TCommercialEditorForm::LoadBTClick);
    SaveBT = tool("SaveBT", QStringLiteral("Zapisz projekt"), QStyle::SP_DialogSaveButton,
                  &TCommercialEditorForm::SaveBTClick);
    InsertImage = new QAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                              QStringLiteral("Dodaj grafikę"), this);
    InsertImage->setObjectName(QStringLiteral("InsertImage"));
    connect(InsertImage, &QAction::triggered, this, &TCommercialEditorForm::InsertImageExecute);
    ToolButton1 = tool("ToolButton1", QString(), QStyle::SP_FileDialogContentsView, nullptr);
    ToolButton1->setDefaultAction(InsertImage);
    ToolButton1->setAccessibleName(InsertImage->text());
    ToolButton2 = tool("ToolButton2", QStringLiteral("Dodaj tekst"), QStyle::SP_FileDialogDetailedView,
                       &TCommercialEditorForm::ToolButton2Click);
    ToolButton3 = tool("ToolButton3", QStringLiteral("Wyślij do drukarki"), QStyle::SP_ArrowRight,
                       &TCommercialEditorForm::ToolButton3Click);
    ToolButton4 = tool("ToolButton4", QStringLiteral("Pokaż grafikę"), QStyle::SP_MediaPlay,
                       &TCommercialEditorForm::ToolButton4Click);
    ToolButton5 = tool("ToolButton5", QStringLiteral("Usuń procesy z drukarki"), QStyle::SP_TrashIcon,
                       &TCommercialEditorForm::ToolButton5Click);
    PlayListBT = tool("PlayListBT", QStringLiteral("Lista odtwarzania"), QStyle::SP_FileDialogListView,
                      &TCommercialEditorForm::PlayListBTClick);

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("CentralWidget"));
    setCentralWidget(central);
    MainPanel = new QWidget(central);
    MainPanel->setObjectName(QStringLiteral("MainPanel"));
    // The 2 extra pixels are the one-pixel border on either side. The display area therefore
    // begins at (1,1) inside ScreenShape, which is where new items are placed.
    MainPanel->setMinimumSize(ClipDisplayWidth * ClipScale + 2, ClipDisplayHeight * ClipScale + 2);
    ScreenShape = new QFrame(MainPanel);
    ScreenShape->setObjectName(QStringLiteral("ScreenShape"));
    ScreenShape->setGeometry(0, 0, ClipDisplayWidth * ClipScale + 2, ClipDisplayHeight * ClipScale + 2);
    ScreenShape->setStyleSheet(
        QStringLiteral("QFrame#ScreenShape { border: 1px solid black; background: white; }"));
    SelectShape = ClipShape(QStringLiteral("SelectShape"), Qt::red, MainPanel);
    SelectGhostShape = ClipShape(QStringLiteral("SelectGhostShape"), QColor(0, 255, 0), MainPanel);

    auto *group = new QGroupBox(QStringLiteral(" Procesy "), central);
    group->setObjectName(QStringLiteral("ProcessGroup"));
    auto *form = new QFormLayout(group);
    ProcessNoCB = new QComboBox(group);
    ProcessNoCB->setObjectName(QStringLiteral("ProcessNoCB"));
    ProcessNoCB->addItems(
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    form->addRow(QStringLiteral("Nr:"), ProcessNoCB);
    StartEd = ClipEdit(QStringLiteral("StartEd"), group);
    StopEd = ClipEdit(QStringLiteral("StopEd"), group);
    RepeatEd = ClipEdit(QStringLiteral("RepeatEd"), group);
    PauseEd = ClipEdit(QStringLiteral("PauseEd"), group);
    MoveFromEd = ClipEdit(QStringLiteral("MoveFromEd"), group, true);
    MoveToEd = ClipEdit(QStringLiteral("MoveToEd"), group, true);
    StepEd = ClipEdit(QStringLiteral("StepEd"), group);
    AtribEd = ClipEdit(QStringLiteral("AtribEd"), group);
    LayerEd = ClipEdit(QStringLiteral("LayerEd"), group);
    form->addRow(QStringLiteral("Start:"), StartEd);
    form->addRow(QStringLiteral("Stop:"), StopEd);
    form->addRow(QStringLiteral("Ilość Powtórzeń:"), RepeatEd);
    form->addRow(QStringLiteral("Przerwa:"), PauseEd);
    form->addRow(QStringLiteral("Ruch od:"), MoveFromEd);
    form->addRow(QStringLiteral("Ruch do:"), MoveToEd);
    form->addRow(QStringLiteral("Ilość kroków:"), StepEd);
    form->addRow(QStringLiteral("Atrybuty:"), AtribEd);
    form->addRow(QStringLiteral("Warstwa:"), LayerEd);
    ClipNoEd = new QSpinBox(group);
    ClipNoEd->setObjectName(QStringLiteral("ClipNoEd"));
    ClipNoEd->setRange(1, 4);
    ClipNoEd->setValue(1);
    form->addRow(QStringLiteral("Numer klipu:"), ClipNoEd);

    ItemsListView = new QListWidget(central);
    ItemsListView->setObjectName(QStringLiteral("ItemsListView"));
    ItemsListView->setViewMode(QListView::IconMode);
    ItemsListView->setIconSize(QSize(ClipDisplayWidth, ClipDisplayHeight));
    ItemsListView->setResizeMode(QListView::Adjust);
    ItemsListView->setMovement(QListView::Static);

    auto *top = new QHBoxLayout;
    top->addWidget(MainPanel, 0, Qt::AlignLeft | Qt::AlignTop);
    top->addWidget(group, 1);
    auto *layout = new QVBoxLayout(central);
    layout->addLayout(top);
    layout->addWidget(ItemsListView, 1);

    // Both signals are needed: currentRowChanged follows the keyboard, and itemClicked also
    // reports a click on the row that is already current, for example after another object was
    // selected by dragging. A click that changes the row may run the handler twice, which only
    // repeats the same selection.
    connect(ItemsListView, &QListWidget::itemClicked, this, &TCommercialEditorForm::ItemsListViewClick);
    connect(ItemsListView, &QListWidget::currentRowChanged, this, &TCommercialEditorForm::ItemsListViewClick);
    connect(ProcessNoCB, &QComboBox::currentIndexChanged, this, &TCommercialEditorForm::ProcessNoCBChange);
    // MoveFromEd and MoveToEd are left out because positions are taken from the labels, not from
    // text.
    for (QLineEdit *e : {StartEd, StopEd, RepeatEd, PauseEd, StepEd, AtribEd, LayerEd})
        connect(e, &QLineEdit::textChanged, this, &TCommercialEditorForm::ProcessDataChange);

    TranslateControls(this);
    ClearProject();
}

TCommercialEditorForm::~TCommercialEditorForm() = default;

// Gives the empty state that the constructor starts from and LoadProject fills. FSelected points
// into FProcesses without owning anything, so it is cleared before the processes are destroyed.
void TCommercialEditorForm::ClearProject()
{
    ItemsListView->clear();
    FSelected = nullptr;
    for (auto *store : {&FPictures, &FTexts})
        for (QLabel *&c : *store) {
            // The labels are children of MainPanel and would otherwise stay on it until the form
            // is destroyed. The null written afterwards is what makes FreeSlot see the slot as
            // free.
            delete c;
            c = nullptr;
        }
    for (QImage &source : FSources)
        source = QImage();
    for (auto &p : FProcesses)
        p.reset();
    SelectShape->hide();
    SelectGhostShape->hide();
}

// Returns the first empty place, or -1 when the store is full. Places are filled in pairs and
// emptied all together, so the result is an even index with the marker's place right after it: 20
// places hold ten objects.
int TCommercialEditorForm::FreeSlot(const std::array<QLabel *, 20> &Store) const
{
    for (int i = 0; i < int(Store.size()); ++i)
        if (!Store[i])
            return i;
    return -1;
}

// Creates a label that can be dragged: the event filter routes its mouse events to this form, and
// the tag property is 1 while a button is held on it. The explicit show is needed because a child
// added to a visible parent stays hidden.
QLabel *TCommercialEditorForm::NewControl(const QPoint &At)
{
    auto *c = new QLabel(MainPanel);
    c->setProperty(ClipTagProperty, 0);
    c->move(At);
    c->installEventFilter(this);
    c->show();
    return c;
}

// True only for the item label of a picture. A marker fails because just Item is compared, and a
// text fails because its label is not in FPictures. Saving and sending use this to pass over
// texts.
bool TCommercialEditorForm::IsPictureItem(const QWidget *Control) const
{
    for (const auto &p : FProcesses)
        if (p && p->Item == Control)
            return std::find(FPictures.begin(), FPictures.end(), Control) != FPictures.end();
    return false;
}

// Finds the owner of either label of a pair, so that dragging the item or the marker leads to the
// same object. Null means the control belongs to no process.
TSpriteObjectProcess *TCommercialEditorForm::ProcessOf(const QWidget *Control) const
{
    for (const auto &p : FProcesses)
        if (p && (p->Item == Control || p->Marker == Control))
            return p.get();
    return nullptr;
}

// The clamp covers the combo box's index of -1 when nothing is chosen, which would otherwise reach
// outside the four processes.
TClipProcess &TCommercialEditorForm::Chosen(TSpriteObjectProcess &Process) const
{
    return Process.Processes[std::clamp(ProcessNoCB->currentIndex(), 0, 3)];
}

// Adds a picture with its marker, list entry and process, and leaves it selected; LoadProject
// relies on that selection. The checks for room, readability and size come before the first label
// is made, so a false result leaves the project as it was.
bool TCommercialEditorForm::AddPicture(const QString &FileName)
{
    const int slot = FreeSlot(FPictures);
    // Each picture takes two slots (the item and its marker); the processes have a slot for every item.
    const auto processSlot =
        std::find_if(FProcesses.begin(), FProcesses.end(), [](const auto &p) { return !p; });
    if (slot < 0 || slot + 1 >= int(FPictures.size()) || FPictures[slot + 1] ||
        processSlot == FProcesses.end())
        return false;
    QImage source;
    if (!source.load(FileName))
        return false;
    if (source.width() > ClipDisplayWidth || source.height() > ClipDisplayHeight) {
        ShowPlainMessage(TranslateText(rstrClipPictureTooLarge));
        return false;
    }
    const QImage itemPicture = ClipItemPicture(source);
    QLabel *item = NewControl(ScreenShape->pos() + QPoint(1, 1));
    item->setPixmap(QPixmap::fromImage(itemPicture));
    item->adjustSize();
    FPictures[slot] = item;
    // The unscaled picture is kept beside the item because saving and sending use it, while the
    // label holds only the enlarged two-colour copy. The marker's place in FSources stays empty.
    FSources[slot] = source;

    // A white canvas of the full display size gives every picture an icon of the same size, with a
    // smaller picture in the top left corner. The inner block ends the painter before the image is
    // converted.
    QImage thumbnail(ClipDisplayWidth, ClipDisplayHeight, QImage::Format_RGB32);
    thumbnail.fill(Qt::white);
    {
        QPainter painter(&thumbnail);
        painter.drawImage(0, 0, source);
    }
    auto *entry = new QListWidgetItem(QIcon(QPixmap::fromImage(thumbnail)), QString());

    // The marker starts two pixels right of and below the item so that its edge can be seen. It is
    // created later and would lie on top, hence the raise of the item below.
    QLabel *marker = NewControl(ScreenShape->pos() + QPoint(3, 3));
    marker->setPixmap(QPixmap::fromImage(ClipMarkerPicture(itemPicture)));
    marker->adjustSize();
    FPictures[slot + 1] = marker;
    item->raise();

    *processSlot = std::make_unique<TSpriteObjectProcess>();
    TSpriteObjectProcess &process = **processSlot;
    process.Item = item;
    process.Marker = marker;
    // The entry carries its index in FProcesses, which ItemsListViewClick reads back. It is set
    // before the entry joins the list, so a handler set off by the insertion finds a valid index.
    entry->setData(Qt::UserRole, int(processSlot - FProcesses.begin()));
    ItemsListView->addItem(entry);

    SelectItem(process);
    // StoreProcess works on FSelected, so the selection must be set first. It then takes the start
    // and end from the labels just placed, and ShowProcess fills the edits from the new process.
    FSelected = &process;
    FFilling = true;
    StoreProcess(false);
    FFilling = false;
    ShowProcess(false);
    return true;
}

void TCommercialEditorForm::InsertImageExecute()
{
    if (FreeSlot(FPictures) < 0)
        return;
    const QString file =
        ChooseFile({TFileDialogKind::Open,
                    QStringLiteral("Dodaj grafikę"),
                    QStringLiteral("Grafika (*.bmp *.BMP *.png *.gif *.jpg *.jpeg);;Wszystkie pliki (*)"),
                    QStringLiteral("bmp"),
                    {}});
    if (!file.isEmpty())
        AddPicture(file);
}

// Adds a text as a pair of labels, the marker in the palette's disabled colour. Blank text is
// refused. A text takes one of the same process slots as a picture, so texts reduce the room for
// pictures; unlike AddPicture, this does not select the new object.
bool TCommercialEditorForm::AddText(const QString &Text)
{
    const int slot = FreeSlot(FTexts);
    const auto processSlot =
        std::find_if(FProcesses.begin(), FProcesses.end(), [](const auto &p) { return !p; });
    if (slot < 0 || slot + 1 >= int(FTexts.size()) || FTexts[slot + 1] || processSlot == FProcesses.end() ||
        Text.trimmed().isEmpty())
        return false;
    QFont font(QStringLiteral("Courier New"), 8);
    QLabel *item = NewControl(ScreenShape->pos() + QPoint(1, 1));
    item->setFont(font);
    item->setText(Text);
    item->setAttribute(Qt::WA_TranslucentBackground);
    item->adjustSize();
    QLabel *marker = NewControl(ScreenShape->pos() + QPoint(1, 1));
    marker->setFont(font);
    marker->setText(Text);
    QPalette grey = marker->palette();
    grey.setColor(QPalette::WindowText, palette().color(QPalette::Disabled, QPalette::WindowText));
    marker->setPalette(grey);
    marker->adjustSize();
    item->raise();
    FTexts[slot] = item;
    FTexts[slot + 1] = marker;
    *processSlot = std::make_unique<TSpriteObjectProcess>();
    (*processSlot)->Item = item;
    (*processSlot)->Marker = marker;
    auto *entry = new QListWidgetItem(style()->standardIcon(QStyle::SP_FileDialogDetailedView), Text);
    entry->setData(Qt::UserRole, int(processSlot - FProcesses.begin()));
    ItemsListView->addItem(entry);
    return true;
}

void TCommercialEditorForm::ToolButton2Click()
{
    if (FreeSlot(FTexts) < 0)
        return;
    bool ok = false;
    const QString text = QInputDialog::getText(this, QStringLiteral("Dodaj tekst"), QStringLiteral("Tekst:"),
                                               QLineEdit::Normal, QString(), &ok);
    if (ok)
        AddText(text);
}

// Draws a frame two pixels outside each label and settles the stacking. The raises run from bottom
// to top: marker frame, marker, item frame, item. Where the two overlap, the item is therefore the
// one seen and the one that gets the mouse.
void TCommercialEditorForm::SelectItem(const TSpriteObjectProcess &Process)
{
    if (!Process.Item || !Process.Marker)
        return;
    SelectShape->setGeometry(Process.Item->geometry().adjusted(-2, -2, 2, 2));
    SelectGhostShape->setGeometry(Process.Marker->geometry().adjusted(-2, -2, 2, 2));
    SelectShape->show();
    SelectGhostShape->show();
    SelectGhostShape->raise();
    Process.Marker->raise();
    SelectShape->raise();
    Process.Item->raise();
}

// Fills the edits from the chosen process. Move also puts the labels at its stored positions,
// which is needed when another object or process number is picked; after a drag the labels already
// stand there.
void TCommercialEditorForm::ShowProcess(bool Move)
{
    if (!FSelected)
        return;
    const TClipProcess &p = Chosen(*FSelected);
    // Each setText may signal a change, and ProcessDataChange would then store all edits at once.
    // Without the flag, filling StartEd would write the previous process's StopEd text into this
    // one before its own value was shown.
    FFilling = true;
    MoveFromEd->setText(ClipPosition(p.StartPosX, p.StartPosY));
    MoveToEd->setText(ClipPosition(p.EndPosX, p.EndPosY));
    StartEd->setText(QString::number(p.ShowTime));
    StopEd->setText(QString::number(p.HideTime));
    RepeatEd->setText(QString::number(p.Repeats));
    PauseEd->setText(QString::number(p.PauseTime));
    StepEd->setText(QString::number(p.StepCount));
    AtribEd->setText(QString::number(p.Attrib));
    LayerEd->setText(QString::number(p.ZOrder));
    FFilling = false;
    if (Move) {
        FSelected->Item->move(p.StartPosX, p.StartPosY);
        FSelected->Marker->move(p.EndPosX, p.EndPosY);
        SelectItem(*FSelected);
    }
}

// Copies the label positions, and with Values also the edits, into the chosen process. The
// positions are taken in both cases, so the labels must already stand where that process has them;
// ProcessNoCBChange moves them for this reason.
void TCommercialEditorForm::StoreProcess(bool Values)
{
    if (!FSelected)
        return;
    TClipProcess &p = Chosen(*FSelected);
    p.StartPosX = FSelected->Item->x();
    p.StartPosY = FSelected->Item->y();
    p.EndPosX = FSelected->Marker->x();
    p.EndPosY = FSelected->Marker->y();
    if (!Values)
        return;
    // Text that is not a whole number counts as 0: an empty edit or "abc" stores 0, while " 12 "
    // stores 12. A half-typed value therefore raises no message.
    auto value = [](const QLineEdit *Edit) {
        bool ok = false;
        const int v = Edit->text().trimmed().toInt(&ok);
        return ok ? v : 0;
    };
    p.ShowTime = value(StartEd);
    p.HideTime = value(StopEd);
    p.Repeats = value(RepeatEd);
    p.PauseTime = value(PauseEd);
    p.StepCount = value(StepEd);
    p.Attrib = value(AtribEd);
    p.ZOrder = value(LayerEd);
}

void TCommercialEditorForm::ItemsListViewClick()
{
    const QListWidgetItem *entry = ItemsListView->currentItem();
    if (!entry)
        return;
    TSpriteObjectProcess *p = FProcesses[entry->data(Qt::UserRole).toInt()].get();
    if (!p)
        return;
    FSelected = p;
    SelectItem(*p);
    ShowProcess(true);
}

void TCommercialEditorForm::ProcessNoCBChange()
{
    if (FSelected)
        ShowProcess(true);
}

void TCommercialEditorForm::ProcessDataChange()
{
    if (FSelected && !FFilling)
        StoreProcess(true);
}

// Turns mouse events on the item and marker labels into dragging. Press, move and release are
// consumed here; other events, and those of widgets without a process, go on to the base class.
bool TCommercialEditorForm::eventFilter(QObject *Watched, QEvent *Event)
{
    auto *control = qobject_cast<QWidget *>(Watched);
    if (!control || control->parentWidget() != MainPanel || !ProcessOf(control))
        return QMainWindow::eventFilter(Watched, Event);
    switch (Event->type()) {
    case QEvent::MouseButtonPress: {
        const QPoint at = mapFromGlobal(static_cast<QMouseEvent *>(Event)->globalPosition().toPoint());
        // The mouse is measured in form coordinates and the control in panel coordinates, so the
        // offset also absorbs the panel's place in the form. With the control at 10 and the mouse
        // at 50 it is 40; moving the mouse to 57 then gives 17. The mouse value is the larger one,
        // as the press lies inside the control.
        FDragX = std::abs(control->x() - at.x());
        FDragY = std::abs(control->y() - at.y());
        control->setProperty(ClipTagProperty, 1);
        qDebug().noquote() << QStringLiteral("DownX = %1, DownY = %2").arg(at.x()).arg(at.y());
        return true;
    }
    case QEvent::MouseMove:
        if (control->property(ClipTagProperty).toInt() == 1)
            DragTo(control, mapFromGlobal(static_cast<QMouseEvent *>(Event)->globalPosition().toPoint()));
        return true;
    case QEvent::MouseButtonRelease:
        control->setProperty(ClipTagProperty, 0);
        qDebug().noquote() << QStringLiteral("Up");
        return true;
    default:
        return QMainWindow::eventFilter(Watched, Event);
    }
}

// Moves the control to the mouse less the offset taken at the press. A picture snaps to whole
// device dots, becomes the selected object and has its new position stored and shown at once. Its
// frames are hidden during the move and SelectItem brings them back at the new place.
void TCommercialEditorForm::DragTo(QWidget *Control, const QPoint &Pos)
{
    if (std::find(FPictures.begin(), FPictures.end(), Control) != FPictures.end()) {
        SelectShape->hide();
        SelectGhostShape->hide();
        Control->move(ClipSnap(Pos.x(), FDragX), ClipSnap(Pos.y(), FDragY));
        TSpriteObjectProcess *p = ProcessOf(Control);
        if (!p)
            return;
        FSelected = p;
        SelectItem(*p);
        StoreProcess(false);
        ShowProcess(false);
        return;
    }
    // A text follows the mouse as it is; its process keeps its positions.
    SelectShape->hide();
    Control->move(Pos.x() - FDragX, Pos.y() - FDragY);
}

// Writes two files for each picture, numbered by process slot, and raises an exception at the
// first file that fails. Older files are removed only after all writes have succeeded, so a failed
// write deletes nothing.
void TCommercialEditorForm::SaveProject(const QString &Folder) const
{
    const auto failed = [](const QString &File) {
        return Exception(QStringLiteral("Nie można zapisać pliku %1.").arg(QDir::toNativeSeparators(File)));
    };
    std::vector<bool> written(FProcesses.size(), false);
    for (int k = 0; k < int(FProcesses.size()); ++k) {
        const TSpriteObjectProcess *p = FProcesses[k].get();
        if (!p || !IsPictureItem(p->Item))
            continue;
        // The picture's place differs from the process slot k, since every picture fills two
        // places and texts use process slots too. With two pictures and no texts, slot 1 belongs
        // to place 2.
        const auto slot = std::find(FPictures.begin(), FPictures.end(), p->Item) - FPictures.begin();
        if (!p->SaveToFile(ClipProcessFile(Folder, k)))
            throw failed(ClipProcessFile(Folder, k));
        if (!SaveBitmapToFile(FSources[slot], ClipPictureFile(Folder, k)))
            throw failed(ClipPictureFile(Folder, k));
        written[size_t(k)] = true;
    }
    // The files of the slots this save did not write are an older project's: a load would take them as
    // pictures of this one.
    for (int k = 0; k < int(FProcesses.size()); ++k) {
        if (written[size_t(k)])
            continue;
        // This covers texts as well as empty slots: with a text in the second slot, an older
        // Process2.xml and Picture2.BMP are removed.
        for (const QString &file : {ClipProcessFile(Folder, k), ClipPictureFile(Folder, k)})
            if (QFileInfo::exists(file) && !QFile::remove(file))
                throw failed(file);
    }
}

// Replaces the current project with the one in the folder. Pictures move up into the first free
// slots, so if Picture2.BMP is missing, Picture3.BMP lands in the second slot.
void TCommercialEditorForm::LoadProject(const QString &Folder)
{
    ClearProject();
    // Every slot is tried: a gap or a picture that is refused does not end the load.
    for (int k = 0; k < int(FProcesses.size()); ++k) {
        const QString picture = ClipPictureFile(Folder, k);
        if (!QFile::exists(picture) || !AddPicture(picture))
            continue;
        // FSelected is the object AddPicture has just made, so the values go to the right picture.
        // ShowProcess then moves the labels and fills the edits from what was loaded.
        FSelected->LoadFromFile(ClipProcessFile(Folder, k));
        ShowProcess(true);
    }
}

void TCommercialEditorForm::SaveBTClick()
{
    const QString folder = ChooseFile({TFileDialogKind::Folder, ClipFolderTitle, {}, {}, {}});
    if (!folder.isEmpty())
        SaveProject(folder);
}

void TCommercialEditorForm::LoadBTClick()
{
    const QString folder = ChooseFile({TFileDialogKind::Folder, ClipFolderTitle, {}, {}, {}});
    if (!folder.isEmpty())
        LoadProject(folder);
}

// The three device buttons pass their work here as Body. A null link raises before Body runs,
// which is why the bodies use FLink without a check of their own. The guard lives until Body has
// returned.
void TCommercialEditorForm::RunOnLink(const std::function<void()> &Body)
{
    // One operation on the device: refused while another runs; what the device sent before is dropped.
    TBusyGuard guard;
    if (!guard)
        return;
    if (!FLink)
        throw ECommunicationObjectNotAssigned(rstrCommunicationObjectNotAssigned);
    FLink->ClearInput();
    Body();
}

// Sends each picture followed by its processes; the same k goes with both calls and links them.
// The counter runs on across pictures: two processes of the first picture get 0 and 1, and the
// next picture's first one gets 2.
void TCommercialEditorForm::ToolButton3Click()
{
    RunOnLink([this] {
        int counter = 0;
        for (int k = 0; k < int(FProcesses.size()); ++k) {
            const TSpriteObjectProcess *p = FProcesses[k].get();
            if (!p || !IsPictureItem(p->Item))
                continue;
            const auto slot = std::find(FPictures.begin(), FPictures.end(), p->Item) - FPictures.begin();
            FLink->SendClipPicture(k, FSources[slot]);
            for (const TClipProcess &n : p->Processes) {
                // The first process without a positive start time ends the list for this picture.
                // With start times 5, 0 and 7 only the first is sent, so processes must be filled
                // in from number 1 without gaps.
                if (n.ShowTime <= 0)
                    break;
                FLink->SendClipProcess(ClipNoEd->value(), true, counter, n.ShowTime, n.HideTime, n.PauseTime,
                                       n.Repeats, n.StartPosX / ClipScale, n.StartPosY / ClipScale,
                                       n.EndPosX / ClipScale, n.EndPosY / ClipScale, n.StepCount, n.Attrib,
                                       k);
                ++counter;
            }
        }
    });
}

void TCommercialEditorForm::ToolButton4Click()
{
    RunOnLink([this] { FLink->ShowGraphic(); });
}

void TCommercialEditorForm::ToolButton5Click()
{
    RunOnLink([this] { FLink->DeleteClipProcesses(); });
}

void TCommercialEditorForm::PlayListBTClick()
{
    if (FPlayList)
        FPlayList->exec();
}
