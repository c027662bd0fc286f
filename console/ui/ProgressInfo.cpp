/*
 * Shows one progress window from free functions that do nothing when no window exists, apart from
 * ShowProgressInfo, which creates it. Cancelling takes two steps: an application-wide event filter
 * only records the key press, and the next change of position asks the question and throws if the
 * answer is yes. The key press can arrive during the work because SetProgressPosition processes
 * pending events after each update. Callers must therefore expect an exception from that function
 * and still call HideProgressInfo to remove the window.
 */
#include "ProgressInfo.h"

#include "CommonDialogs.h"
#include "ConsoleBusy.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <memory>

namespace console {

QString rstrCancelOperationQuestion = QStringLiteral("Czy rzeczywiście przerwać realizowaną operację?");
QString rstrOperationCancelledByUser = QStringLiteral("Operacja została przerwana przez użytkownika.");

namespace {

// Holds the single window in a function-local static, so it is constructed on first use; an empty
// pointer means no progress is showing.
std::unique_ptr<TProgressInfoForm> &Form()
{
    static std::unique_ptr<TProgressInfoForm> form;
    return form;
}

constexpr int TextMargin = 40;
constexpr int ImageSize = 48;
constexpr int BarHeight = 18;

// The pictures of the window, by index; the device search shows 5.
const QStyle::StandardPixmap Pictures[] = {
    QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical,
    QStyle::SP_MessageBoxQuestion,    QStyle::SP_DriveHDIcon,       QStyle::SP_ComputerIcon,
    QStyle::SP_DriveNetIcon,          QStyle::SP_FileIcon,
};

} // namespace

TProgressInfoForm::TProgressInfoForm()
    : QWidget(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      FCancelShortCut(Qt::Key_Escape)
{
    setObjectName(QStringLiteral("ProgressInfoForm"));
    setWindowModality(Qt::NonModal);
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    FImage = new QLabel(this);
    FImage->setObjectName(QStringLiteral("Image"));
    FPanel = new QFrame(this);
    FPanel->setObjectName(QStringLiteral("Panel"));
    FMainTextLabel = new QLabel(FPanel);
    FMainTextLabel->setObjectName(QStringLiteral("MainTextLabel"));
    FSubTextLabel = new QLabel(FPanel);
    FSubTextLabel->setObjectName(QStringLiteral("SubTextLabel"));
    // The labels take the panel's font.
    FMainTextLabel->setFont(FPanel->font());
    FSubTextLabel->setFont(FPanel->font());
    QFrame *track = new QFrame(FPanel);
    track->setObjectName(QStringLiteral("ProgressTrack"));
    track->setFrameShape(QFrame::StyledPanel);
    FProgressBar = new QFrame(track);
    FProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    FProgressBar->setAutoFillBackground(true);
    QPalette palette = FProgressBar->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Highlight));
    FProgressBar->setPalette(palette);
    FProgressBar->resize(0, BarHeight);
    resize(420, 110);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The filter sits on the application because the key press may go to another window. The
    // destructor undoes both this and the cursor, which Qt keeps on a stack, so each set needs its
    // restore.
    qApp->installEventFilter(this);
}

TProgressInfoForm::~TProgressInfoForm()
{
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
}

TProgressInfoForm *TProgressInfoForm::Instance()
{
    return Form().get();
}

void TProgressInfoForm::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    Layout();
}

// Places the children by hand. At 420 by 110 the panel starts at x 72 and is 336 by 86, so the bar
// lies at y 68. A lone main text is centred in the 68 pixels above it; with a sub text the two
// labels meet at y 34.
void TProgressInfoForm::Layout()
{
    const int margin = 12;
    FImage->setGeometry(margin, (height() - ImageSize) / 2, ImageSize, ImageSize);
    const int panelLeft = margin * 2 + ImageSize;
    FPanel->setGeometry(panelLeft, margin, width() - panelLeft - margin, height() - 2 * margin);
    const int panelHeight = FPanel->height();
    const int labelHeight = FMainTextLabel->fontMetrics().height();
    FMainTextLabel->resize(FPanel->width(), labelHeight);
    FSubTextLabel->resize(FPanel->width(), labelHeight);
    if (!FSubTextLabel->text().isEmpty()) {
        FMainTextLabel->move(0, (panelHeight - BarHeight) / 2 - labelHeight);
        FSubTextLabel->move(0, (panelHeight - BarHeight) / 2);
    } else {
        FMainTextLabel->move(0, (panelHeight - BarHeight - labelHeight) / 2);
    }
    QWidget *track = FProgressBar->parentWidget();
    track->setGeometry(0, panelHeight - BarHeight, FPanel->width(), BarHeight);
    PaintBar(); // the bar follows the new width
}

// Widens the window but never narrows it, so changing texts do not make it shrink and grow. With a
// 336 pixel label in a 420 pixel window, a 400 pixel text exceeds 296 and gives 400 + 40 + 84 =
// 524.
void TProgressInfoForm::WidenFor(const QString &Text)
{
    const int textWidth = FMainTextLabel->fontMetrics().horizontalAdvance(Text);
    if (textWidth > FMainTextLabel->width() - TextMargin)
        resize(textWidth + TextMargin + (width() - FMainTextLabel->width()), height());
}

void TProgressInfoForm::SetTexts(const QString &MainText, const QString &SubText)
{
    // WidenFor compares against the label's width, which must first match the present window size.
    // The Layout at the end is needed because the vertical placement depends on whether the sub
    // text is empty.
    Layout();
    WidenFor(MainText);
    WidenFor(SubText);
    FMainTextLabel->setText(MainText);
    FSubTextLabel->setText(SubText);
    FSubTextLabel->setVisible(!SubText.isEmpty());
    Layout();
}

void TProgressInfoForm::SetImage(int Index)
{
    const int count = int(std::size(Pictures));
    // The double remainder keeps negative indexes in range: with eight pictures, -1 gives 7 and 9
    // gives 1.
    const QStyle::StandardPixmap picture = Pictures[((Index % count) + count) % count];
    FImage->setPixmap(style()->standardIcon(picture).pixmap(ImageSize, ImageSize));
}

void TProgressInfoForm::SetMax(int Value)
{
    // The maximum stays at least one above the minimum, so PaintBar never divides by zero.
    FMax = std::max(FMin + 1, Value);
    if (FPosition > FMax)
        FPosition = FMax;
}

bool TProgressInfoForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::KeyPress && isVisible()) {
        auto *key = static_cast<QKeyEvent *>(Event);
        if (key->key() == FCancelShortCut && key->modifiers() == Qt::NoModifier) {
            // Esc in the question box answers the box; elsewhere it is the technician's cancel and must not
            // reach the modal window beneath (it would close the editor).
            if (FAsking)
                return QWidget::eventFilter(Watched, Event);
            // Only a flag is set here, because throwing out of Qt's event delivery is not
            // supported; SetPosition acts on it in the caller's own stack.
            FCancelRequested = true;
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

// An unchanged value returns before the cancel check, so the question waits for a value that
// differs. If the technician confirms, the exception leaves the position and the bar as they were.
void TProgressInfoForm::SetPosition(int Value)
{
    if (Value == FPosition)
        return;
    if (FCancelRequested) {
        // Cleared before asking, so one key press leads to one question and a "no" lets the work
        // go on.
        FCancelRequested = false;
        FAsking = true;
        bool yes = false;
        try {
            yes = TDialog::Confirm(rstrCancelOperationQuestion, false);
        } catch (...) {
            FAsking = false;
            throw;
        }
        FAsking = false;
        if (yes)
            throw EOperationCancelledByUser(rstrOperationCancelledByUser);
    }
    FPosition = Value;
    PaintBar();
}

void TProgressInfoForm::PaintBar()
{
    // The starting position of -1 is drawn as an empty bar. On a 300 pixel track, position 50 of 0
    // to 200 gives 75 pixels.
    const int shown = std::clamp(FPosition, FMin, FMax);
    const double width =
        double(FProgressBar->parentWidget()->contentsRect().width()) * (shown - FMin) / (FMax - FMin);
    FProgressBar->setGeometry(0, 0, int(std::nearbyint(width)), BarHeight);
}

void ShowProgressInfo(int ImageIndex, const QString &MainText, const QString &SubText)
{
    if (!Form())
        Form() = std::make_unique<TProgressInfoForm>();
    TProgressInfoForm *form = Form().get();
    form->SetImage(ImageIndex);
    form->SetTexts(MainText, SubText);
    form->show();
    // Paints at once, since the caller may start long work without returning to the event loop.
    form->repaint();
}

void HideProgressInfo()
{
    Form().reset();
}

void SetProgressMax(int Value)
{
    if (Form())
        Form()->SetMax(Value);
}

void SetProgressPosition(int Value)
{
    if (!Form())
        return;
    Form()->SetPosition(Value);
    // The scope object lives while events are processed. A handler run there may remove the
    // window, so the form is not used after this point.
    TBusyGuard::TDispatchScope scope;
    QCoreApplication::processEvents();
}

void SetProgressMainText(const QString &Text)
{
    if (Form())
        Form()->SetTexts(Text, Form()->SubTextLabel()->text());
}

void SetProgressSubText(const QString &Text)
{
    if (Form())
        Form()->SetTexts(Form()->MainTextLabel()->text(), Text);
}

} // namespace console
