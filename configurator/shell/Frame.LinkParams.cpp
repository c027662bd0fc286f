/*
 * Gives the two link settings panels their common behaviour and a small toolkit for building their
 * controls. The base class moves code pages between callers and combo boxes and leaves the screen
 * by one of three routes: save and hide, hide alone, or save, run the host's handler and hide. The
 * helpers place controls on a fixed grid of rows, so a panel supplies names, texts and row
 * numbers. A separate scope object takes the process-wide link for a detection and releases it
 * when it is destroyed.
 */
#include "Frame.LinkParams.h"

#include "Common.h"
#include "Communication.h"
#include "Form.Main.Dialog.h"
#include "Form.Main.h"
#include "Frame.RS232Params.h"
#include "QLM.Controls.CaptionBar.h"
#include "SVGImages.SVGTexts.h"

#include <QAbstractItemView>
#include <QScrollArea>
#include <algorithm>

TLinkParamsFrame::TLinkParamsFrame(QWidget *Owner, const QString *NotDetected)
    : QWidget(Owner), FNotDetected(NotDetected)
{
}

QString TLinkParamsFrame::GetInputCodePage() const
{
    return linkframe::SelectedItem(FInputCodePage);
}

void TLinkParamsFrame::SetInputCodePage(const QString &Value)
{
    linkframe::SelectItem(FInputCodePage, Value);
}

QString TLinkParamsFrame::GetOutputCodePage() const
{
    return linkframe::SelectedItem(FOutputCodePage);
}

void TLinkParamsFrame::SetOutputCodePage(const QString &Value)
{
    linkframe::SelectItem(FOutputCodePage, Value);
}

QString TLinkParamsFrame::SectionName() const
{
    return FPC2 ? QStringLiteral("PC2Communication") : QStringLiteral("PC1Communication");
}

void TLinkParamsFrame::Save()
{
    TIniFile ini(GetAppIniFileName());
    SaveToIniFile(ini);
}

void TLinkParamsFrame::Load()
{
    TIniFile ini(GetAppIniFileName());
    LoadFromIniFile(ini);
}

void TLinkParamsFrame::Close()
{
    Save();
    hide();
}

void TLinkParamsFrame::Cancel()
{
    hide();
}

void TLinkParamsFrame::Connect()
{
    if (!FOnConnect)
        return;
    // Saved before the handler runs, because the host may read the settings back from the INI file
    // while it builds its configuration string.
    Save();
    QString details;
    // Stays true unless the handler returns normally, so a failure whose message is empty is still
    // reported.
    bool failed = true;
    try {
        FOnConnect(this);
        failed = false;
    } catch (const ECanNotOpenCOMPort &e) {
        // Handlers are tried from top to bottom, so the port failure has to keep its place before
        // the general ones; a refused port adds a second line about denied access.
        details = e.Message();
        if (e.Refused())
            details += QStringLiteral("\r\n") + rstrSerialPortAccessDenied;
    } catch (const Exception &e) {
        details = e.Message();
    } catch (const std::exception &e) {
        details = QString::fromLocal8Bit(e.what());
    } catch (...) {
        details = rstrUnknownException;
    }
    if (failed)
        ShowError(*FNotDetected, details, false);
    hide();
}

void TLinkParamsFrame::DetectionDone(bool Found)
{
    // A copy is called, so the running function stays alive even if the member is reassigned
    // during the call.
    const TNotifyEvent handler = Found ? FOnDetectionSuccess : FOnDetectionFailure;
    if (handler) {
        handler(this);
        // Without a handler for this outcome the panel stays open and nothing is saved here.
        Close();
    }
}

namespace linkframe {

namespace {

constexpr int LabelHeight = 18;
constexpr int ButtonWidth = 130;
constexpr int CloseSize = 30;
constexpr int CloseImageSize = 18;

TQLMLabel *AddLabel(QWidget *Parent, const QString &Name, const QString &Text, int Row)
{
    auto *label = new TQLMLabel(Parent);
    label->setObjectName(Name);
    label->SetColorType(QLMWhiteOrBlue);
    label->setFont(QLMFont(QLM_EDIT_LABEL_FONT_SIZE));
    label->SetText(Text);
    label->setGeometry(Margin + QLM_EDIT_LABEL_LEFT_MARGIN, RowTop + Row * RowHeight, BoxWidth, LabelHeight);
    return label;
}

QRect BoxGeometry(int Row)
{
    // The box starts two pixels under its label: row 1 gives 52 + 58 + 18 + 2 = 130.
    return {Margin, RowTop + Row * RowHeight + LabelHeight + 2, BoxWidth, DEFAULT_QLM_EDIT_HEIGHT};
}

} // namespace

QStringList CodePageItems()
{
    // The device's code page number is used as an index into this list, so reordering the entries
    // would select wrong code pages.
    return {QStringLiteral("Mazovia"), QStringLiteral("Windows 1250"), QStringLiteral("ISO 8859-2"),
            QStringLiteral("CP852")};
}

TQLMPanel *AddBackground(QWidget *Frame, const QString &Name)
{
    Frame->resize(FrameWidth, FrameHeight);
    auto *background = new TQLMPanel(Frame);
    background->setObjectName(Name);
    background->SetAlign(TAlignLayout::Client);
    background->setGeometry(Frame->rect());
    return background;
}

TQLMRadioButton *AddCaption(QWidget *Parent, const QString &Name, const QString &Text)
{
    auto *caption = new TQLMRadioButton(Parent);
    caption->setObjectName(Name);
    caption->SetText(Text);
    caption->setGeometry(Margin, Margin, BoxWidth - CloseSize - 8, DEFAULT_QLM_RADIO_BUTTON_HEIGHT);
    // The caption's own group: checking it never unchecks a radio button of the host.
    caption->setAutoExclusive(false);
    caption->setChecked(true);
    return caption;
}

TQLMComboBoxBackground *AddComboBox(QWidget *Parent, const QString &Name, const QString &Label, int Row,
                                    const QStringList &Items, QComboBox *&ComboBox)
{
    AddLabel(Parent, QStringLiteral("Label") + Name, Label, Row);
    auto *background = new TQLMComboBoxBackground(Parent);
    background->setObjectName(Name + QStringLiteral("Background"));
    background->setGeometry(BoxGeometry(Row));
    // The combo box is a child of its themed frame and is destroyed with it; the caller gets a
    // pointer it must not delete.
    ComboBox = new TQLMComboBox(background);
    ComboBox->setObjectName(Name);
    ComboBox->setAccessibleName(Label);
    ComboBox->addItems(Items);
    // An empty list leaves the combo box without a selection, which SelectedItem reports as an
    // empty string.
    if (!Items.isEmpty())
        ComboBox->setCurrentIndex(0);
    background->SetComboBox(ComboBox);
    return background;
}

TQLMEditBackground *AddEdit(QWidget *Parent, const QString &Name, const QString &Label, int Row,
                            QLineEdit *&Edit)
{
    AddLabel(Parent, QStringLiteral("Label") + Name, Label, Row);
    auto *background = new TQLMEditBackground(Parent);
    background->setObjectName(Name + QStringLiteral("Background"));
    background->setGeometry(BoxGeometry(Row));
    Edit = new QLineEdit(background);
    Edit->setObjectName(Name);
    Edit->setAccessibleName(Label);
    background->SetEdit(Edit);
    return background;
}

TQLMButton *AddButton(QWidget *Parent, const QString &Name, const QString &Text, bool Right)
{
    auto *button = new TQLMButton(Parent);
    button->setObjectName(Name);
    button->SetText(Text);
    // The right button starts at 400 - 16 - 130 = 254, which leaves the same margin of 16 as on
    // the left.
    button->setGeometry(Right ? FrameWidth - Margin - ButtonWidth : Margin,
                        FrameHeight - Margin - DEFAULT_QLM_BUTTON_HEIGHT, ButtonWidth,
                        DEFAULT_QLM_BUTTON_HEIGHT);
    return button;
}

TQLMButton *AddCloseButton(QWidget *Parent, const QString &Name, const QString &ImageName, TQLMImage *&Image)
{
    auto *button = new TQLMButton(Parent);
    button->setObjectName(Name);
    button->SetIsFilled(false);
    button->SetShadowEffect(false);
    button->SetOutlineThickness(0);
    button->setAccessibleName(rstrSysButtonClose);
    button->setGeometry(FrameWidth - Margin - CloseSize, Margin - 3, CloseSize, CloseSize);
    Image = new TQLMImage(button);
    Image->setObjectName(ImageName);
    // The image covers the middle of the button, so it is taken out of hit testing to leave clicks
    // there to the button.
    Image->SetHitTest(false);
    Image->SetSVGText(DialogIconClose());
    // (30 - 18) / 2 = 6 pixels on each side centre the image.
    const int offset = (CloseSize - CloseImageSize) / 2;
    Image->setGeometry(offset, offset, CloseImageSize, CloseImageSize);
    return button;
}

void SelectItem(QComboBox *ComboBox, const QString &Value)
{
    // findText gives -1 when nothing matches, and index -1 clears the selection, so an unknown
    // value does not leave the former item chosen.
    ComboBox->setCurrentIndex(ComboBox->findText(Value, Qt::MatchExactly));
}

QString SelectedItem(const QComboBox *ComboBox)
{
    return ComboBox->currentIndex() < 0 ? QString() : ComboBox->currentText();
}

void AdjustItems(TQLMComboBoxBackground *Background)
{
    Background->AdjustComboBoxItems();
    if (QComboBox *combo = Background->ComboBox())
        combo->setMaxVisibleItems(std::max(1, combo->count()));
}

TBorrowedLink::TBorrowedLink()
{
    // The destructor makes the same test again, so MainForm must not be set or cleared while this
    // object lives; otherwise the link would be taken by one route and released by the other.
    if (MainForm)
        MainForm->GetCommunication(FLink);
    else
        ::EnterCommunication(QString(), FLink);
}

TBorrowedLink::~TBorrowedLink()
{
    if (MainForm)
        MainForm->LeaveCommunication();
    else
        ::LeaveCommunication();
}

TDetectorDialogs *DetectorDialogs()
{
    return MainForm;
}

quint32 ImageColorFrom(TQLMColorTheme Theme)
{
    return Theme == QLMBright ? QLM_ICON_WHITE : QLM_ICON_BLUE;
}

quint32 ImageColorTo(TQLMColorTheme Theme)
{
    return Theme == QLMBright ? QLM_ICON_BLUE : QLM_ICON_WHITE;
}

} // namespace linkframe

void TLinkParamsFrame::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    // Climbs the parent chain until it reaches a widget that is the viewport of a scroll area. The
    // viewport test excludes other children of the area, such as its scroll bars, and the
    // innermost area found ends the walk.
    for (QWidget *p = parentWidget(); p; p = p->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(p->parentWidget()); area && area->viewport() == p) {
            area->ensureWidgetVisible(this, 0, 0);
            break;
        }
}
