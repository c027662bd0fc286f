// The creator, the device details page and the advanced-options page on a real X display (Xvfb with the
// openbox window manager, started by scripts/test.sh): the pages are reached by keys sent through the X
// server, Tab must go round every control of a page and show where the focus is, nothing may be cut off
// or lie outside the window, and Esc closes the pop-ups. The device is the emulator on 127.0.0.1.
//
//   creator_gui_RealDisplay --screen=small   (the display in HALVOR_GUI_DISPLAY_SMALL, 800x600)
//   creator_gui_RealDisplay --screen=large   (the display in HALVOR_GUI_DISPLAY_LARGE, 1920x1080)
//
// Without a display that answers, the program runs offscreen and skips what needs the real one, saying so.
// Screenshots of both themes go to $HALVOR_TEST_OUTPUT/gui.
#include "../../shell/test_MainFormFixture.h"

#include "Creator.Pages.h"
#include "DeviceEmulator.h"
#include "Frame.AdvancedSettings.h"
#include "Frame.Creator.HeaderDataFrame.h"
#include "Frame.Creator.HeaderTextFrame.h"
#include "Frame.Creator.SummaryFrame.h"
#include "Frame.MoreDeviceInfo.h"
#include "LinkTestSupport.h"
#include "RealDisplaySupport.h"

#include <QAbstractScrollArea>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

namespace {

using namespace realdisplay;

QString ThemeName(TQLMColorTheme theme)
{
    return theme == QLMBright ? QStringLiteral("bright") : QStringLiteral("dark");
}

// Why a control a person must read or use is not wholly on the window: cut by a parent (up to the content
// of a scroll area, which scrolls), outside the window, or its text wider than its box. Empty when it fits.
QString CutOff(QWidget *w)
{
    QWidget *window = w->window();
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        // The content of a scroll area may lie beyond its viewport: the area scrolls to it.
        if (auto *area = qobject_cast<QAbstractScrollArea *>(p->parentWidget());
            area && area->viewport() == p)
            break;
        // A collapsed panel that expands on a click (its shadow off) shows the top of its content only.
        if (auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(p->graphicsEffect());
            shadow && !shadow->isEnabled() && qobject_cast<TQLMGroup *>(p))
            break;
        const QRect inParent(w->mapTo(p, QPoint(0, 0)), w->size());
        if (!p->rect().contains(inParent))
            return QStringLiteral("cut by %1 (%2 in %3x%4)")
                .arg(NameOf(p))
                .arg(QStringLiteral("%1,%2 %3x%4")
                         .arg(inParent.x())
                         .arg(inParent.y())
                         .arg(inParent.width())
                         .arg(inParent.height()))
                .arg(p->width())
                .arg(p->height());
        if (p == window)
            break;
    }
    const auto textTooWide = [](const QFontMetrics &metrics, const QString &text, int width) {
        for (const QString &line : text.split(QLatin1Char('\n')))
            if (metrics.horizontalAdvance(line.trimmed()) > width)
                return true;
        return false;
    };
    if (auto *label = qobject_cast<QLabel *>(w); label && !label->text().isEmpty() &&
                                                 label->textFormat() != Qt::RichText &&
                                                 !label->text().startsWith(QLatin1Char('<'))) {
        const QRect box = label->contentsRect();
        if (label->wordWrap()) {
            if (label->heightForWidth(box.width()) > box.height() + 2)
                return QStringLiteral("wrapped text higher than its label");
        } else if (textTooWide(label->fontMetrics(), label->text(), box.width())) {
            return QStringLiteral("text wider than its label");
        }
    }
    // The themed buttons wrap their text.
    if (auto *button = qobject_cast<TQLMButton *>(w); button && !button->Text().isEmpty()) {
        const QRect needed = button->fontMetrics().boundingRect(
            button->rect(), Qt::AlignCenter | Qt::TextWordWrap, button->Text());
        if (needed.width() > button->width() || needed.height() > button->height())
            return QStringLiteral("text larger than its button");
    }
    return {};
}

// Every control under Root a person reads or uses, that the window shows now.
QList<QWidget *> ShownControls(QWidget *Root)
{
    QList<QWidget *> out;
    for (QWidget *w : Root->findChildren<QWidget *>())
        if (w->isVisible() && w->width() > 0 && w->height() > 0 &&
            (qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w) ||
             (w->focusPolicy() & Qt::TabFocus)))
            out << w;
    return out;
}

// The controls under Root that Tab must reach: shown, enabled, taking the focus by Tab.
QList<QWidget *> TabStops(QWidget *Root)
{
    QList<QWidget *> out;
    for (QWidget *w : Root->findChildren<QWidget *>()) {
        if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
            continue;
        bool open = true;
        for (QWidget *p = w; p && p != Root; p = p->parentWidget())
            if (auto *panel = qobject_cast<TQLMPanel *>(p); panel && !panel->Enabled())
                open = false;
        if (open)
            out << w;
    }
    return out;
}

// The focused control, counting a part of a control (a combo box's edit) as the control.
QWidget *Focused()
{
    QWidget *w = QApplication::focusWidget();
    while (w && w->parentWidget() && w->parentWidget()->focusProxy() == w)
        w = w->parentWidget();
    return w;
}

QImage ScreenRect(const QRect &global)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, global.x(), global.y(), global.width(), global.height())
        .toImage();
}

class CreatorRealDisplay : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        // The program runs in Polish.
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
        InstallAdvancedSettingsPage();
        SetCreatorHookFactory([this](TMainForm &form) {
            auto pages = std::make_unique<TCreatorPages>(form);
            Pages = pages.get();
            return pages;
        });
    }
    void TearDown() override
    {
        MainFormTest::TearDown();
        SetCreatorHookFactory(nullptr);
        TMainForm::SetAdvancedSettingsPageBuilder(nullptr);
        QLocale::setDefault(QLocale::c());
    }

    // The window shown on the emulator's device, active and holding the keyboard.
    TMainForm &Start(TQLMColorTheme theme)
    {
        Pages = nullptr;
        Form.reset();
        TMainForm &form = MakeForm(theme);
        EXPECT_TRUE(WaitFor([&] {
            return QApplication::activeWindow() == &form && form.windowHandle()->isExposed();
        })) << "the window manager never activated the window";
        UseDeviceOverTCP(Emulator.tcpPort());
        QTest::qWait(50);
        return form;
    }

    // A non-fiscal device read from the emulator by the main page's "POŁĄCZ".
    void Connect()
    {
        Emulator.withState([](EmulatorState &s) {
            s.deviceName = "EIDER II ONLINE";
            s.deviceVersion = "1.20";
        });
        Form->MainFrame->QLMButtonConnectClick(Form->MainFrame->QLMButtonConnect);
        ASSERT_FALSE(Dialog().isVisible()) << Dialog().QLMLabelDialogDetails->text().toStdString();
    }

    // Tab through the X server from wherever the focus is until Target has it; false when it never comes.
    bool TabUntil(QWidget *Target, int Limit = 80)
    {
        for (int i = 0; i < Limit && Focused() != Target; ++i) {
            QWidget *before = Focused();
            Key(QStringLiteral("Tab"));
            if (!WaitFor([&] { return Focused() != before; }, 3000))
                return false;
        }
        return Focused() == Target;
    }

    // Goes Tab by Tab once round the window from First and checks that the round reaches every control in
    // Stops, that each focused control looks different from its unfocused self and is then wholly visible
    // (a scroll area scrolls to it). Returns the round.
    QList<QWidget *> TabRound(QWidget *First, const QList<QWidget *> &Stops)
    {
        First->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(WaitFor([&] { return Focused() == First; }));
        QTest::qWait(30);
        QList<QWidget *> round{First};
        for (int i = 0; i < 120; ++i) {
            QWidget *current = Focused();
            const QRect place(current->mapToGlobal(QPoint(-3, -3)), current->size() + QSize(6, 6));
            const QImage focused = ScreenRect(place);
            Key(QStringLiteral("Tab"));
            if (!WaitFor([&] { return Focused() != current; }, 3000)) {
                ADD_FAILURE() << "Tab stays on " << NameOf(current).toStdString();
                break;
            }
            QTest::qWait(30);
            // The same place without the focus (unless the page scrolled, which moves everything).
            if (place.topLeft() == current->mapToGlobal(QPoint(-3, -3))) {
                EXPECT_NE(ScreenRect(place), focused) << NameOf(current).toStdString() << " shows no focus";
            }
            QWidget *next = Focused();
            if (next == First)
                break;
            EXPECT_FALSE(round.contains(next)) << NameOf(next).toStdString() << " comes twice in the round";
            round << next;
            const QRect onWindow(next->mapTo(next->window(), QPoint(0, 0)), next->size());
            EXPECT_TRUE(next->window()->rect().contains(onWindow))
                << NameOf(next).toStdString() << " has the focus outside the window";
            EXPECT_FALSE(next->visibleRegion().isEmpty()) << NameOf(next).toStdString() << " is hidden";
            if (auto *area = ScrollAreaOf(next)) {
                const QRect inView(next->mapTo(area->viewport(), QPoint(0, 0)), next->size());
                EXPECT_TRUE(area->viewport()->rect().intersects(inView))
                    << NameOf(next).toStdString() << " has the focus out of sight";
            }
        }
        QStringList names;
        for (QWidget *w : round)
            names << NameOf(w);
        for (QWidget *w : Stops) {
            // A button that the round itself closed (moving down from the last line) need not be reached.
            if (round.contains(w) || !w->isEnabled())
                continue;
            // Of a group of exclusive radio buttons Tab reaches one; the arrow keys choose within it.
            auto *radio = qobject_cast<QRadioButton *>(w);
            if (radio && radio->autoExclusive() && std::any_of(round.begin(), round.end(), [&](QWidget *r) {
                    auto *other = qobject_cast<QRadioButton *>(r);
                    return other && other->autoExclusive() && other->parentWidget() == radio->parentWidget();
                }))
                continue;
            ADD_FAILURE() << "Tab never reaches " << NameOf(w).toStdString() << "; the round is "
                          << names.join(QStringLiteral(" | ")).toStdString();
        }
        return round;
    }

    static QAbstractScrollArea *ScrollAreaOf(QWidget *w)
    {
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            if (auto *area = qobject_cast<QAbstractScrollArea *>(p->parentWidget());
                area && area->viewport() == p)
                return area;
        return nullptr;
    }

    void ExpectNothingCutOff(QWidget *Root, const QString &Where)
    {
        for (QWidget *w : ShownControls(Root))
            if (const QString why = CutOff(w); !why.isEmpty())
                ADD_FAILURE() << Where.toStdString() << ": " << NameOf(w).toStdString() << " "
                              << why.toStdString();
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_TRUE(area.contains(Form->frameGeometry()))
            << Where.toStdString() << ": the window leaves the screen";
    }

    // Return through the X server on the focused control; the window must then show Page.
    void Open(QWidget *Page)
    {
        Key(QStringLiteral("Return"));
        ASSERT_TRUE(WaitFor([&] { return Form->MainTabControl->currentWidget() == Page; }))
            << "Return on " << NameOf(Focused()).toStdString() << " did not open "
            << NameOf(Page).toStdString();
        QTest::qWait(300); // the page slides in
    }

    // Tab to the step's button of a creator and Return on it: the step shows, with no message over it.
    void OpenStep(TCreatorHostFrame *Host, int Index)
    {
        ASSERT_TRUE(TabUntil(Host->FindButton(Index))) << "Tab never reaches the step's button";
        Key(QStringLiteral("Return"));
        ASSERT_TRUE(WaitFor([&] { return Host->GetStepIndex() == Index; }))
            << "Return on the step's button did not open the step";
        QTest::qWait(300); // the step slides in
        if (Dialog().isVisible()) {
            ADD_FAILURE() << "the step opened with a message: "
                          << Dialog().QLMLabelDialogText->Text().toStdString() << " "
                          << Dialog().QLMLabelDialogDetails->Text().toStdString();
            Key(QStringLiteral("Escape"));
            ASSERT_TRUE(WaitFor([&] { return !Dialog().isVisible(); }));
        }
    }

    // Esc through the X server leaves a page for the main page.
    void EscToMainPage()
    {
        Key(QStringLiteral("Escape"));
        EXPECT_TRUE(WaitFor([&] { return Form->MainTabControl->currentWidget() == Form->TabItemMain; }))
            << "Esc did not lead back to the main page";
    }

    QString Name(const QString &What, TQLMColorTheme Theme) const
    {
        return What + QLatin1Char('-') + ScreenSize() + QLatin1Char('-') + ThemeName(Theme);
    }

    DeviceEmulator Emulator{linktest::tcpOnly()};
    TCreatorPages *Pages = nullptr;
};

// ---- The creator: reached by keys, every step's controls and the step buttons on one Tab round ----

TEST_F(CreatorRealDisplay, TheCreatorsStepsByKeyboardInBothThemes)
{
    REQUIRE_REAL_DISPLAY();
    for (TQLMColorTheme theme : {QLMBright, QLMDark}) {
        SCOPED_TRACE(ThemeName(theme).toStdString());
        TMainForm &form = Start(theme);
        Connect();
        // The bottom bar's creator button, the mode page's fiscalization, the category page's general one.
        ASSERT_TRUE(TabUntil(form.QLMButtonOpenFiscalizationCreator))
            << "Tab never reaches the creator button";
        Open(form.TabItemCreatorMode);
        ExpectNothingCutOff(form.TabItemCreatorMode, QStringLiteral("mode page"));
        Shot(Name(QStringLiteral("creator-mode"), theme));
        ASSERT_TRUE(TabUntil(Pages->CreatorModeFrame->QLMButtonFiscalization));
        Open(form.TabItemDeviceCategory);
        ExpectNothingCutOff(form.TabItemDeviceCategory, QStringLiteral("category page"));
        Shot(Name(QStringLiteral("creator-category"), theme));
        ASSERT_TRUE(TabUntil(Pages->DeviceCategoryFrame->Categories.Find(TDeviceCategory::General)->Button));
        Open(form.TabItemCreator);

        TCreatorFrame *creator = Pages->CreatorFrame;
        // Every step's button opened, as after the steps were gone through.
        for (int i = 0; i < creator->StepCount(); ++i)
            creator->ActivateButton(i, true, i < TCreatorFrame::SummaryStepIndex);
        for (int i = 0; i < creator->StepCount(); ++i) {
            const QString step = creator->Rows()[i].FrameName;
            SCOPED_TRACE(step.toStdString());
            OpenStep(creator, i);
            if (HasFatalFailure())
                return;
            TFiscalizationStepBasicFrame *frame = creator->FindFrame(i);
            ExpectNothingCutOff(frame, step);
            ExpectNothingCutOff(creator->StepButtonsPanel, QStringLiteral("step buttons"));
            Shot(Name(QStringLiteral("creator-") + step, theme));
            if (theme == QLMBright || GScreen == QLatin1String("small")) {
                QList<QWidget *> stops = TabStops(frame);
                stops << TabStops(creator->StepButtonsPanel);
                TabRound(creator->FindButton(i), stops);
            }
        }
        // Esc leaves the creator for the main page.
        EscToMainPage();
    }
}

// ---- The creator walked by keyboard: where each step starts, Esc in the last confirmation ----

TEST_F(CreatorRealDisplay, TheCreatorWalkedByKeyboardStartsEachStepOnItsFirstInput)
{
    REQUIRE_REAL_DISPLAY();
    TMainForm &form = Start(QLMBright);
    Connect();
    ASSERT_TRUE(TabUntil(form.QLMButtonOpenFiscalizationCreator));
    Open(form.TabItemCreatorMode);
    ASSERT_TRUE(TabUntil(Pages->CreatorModeFrame->QLMButtonFiscalization));
    Open(form.TabItemDeviceCategory);
    ASSERT_TRUE(TabUntil(Pages->DeviceCategoryFrame->Categories.Find(TDeviceCategory::General)->Button));
    Open(form.TabItemCreator);
    TCreatorFrame *creator = Pages->CreatorFrame;
    // The tax payer, which the header steps after it need.
    auto *headerData = qobject_cast<TFiscalizationHeaderDataFrame *>(creator->FindFrame(2));
    ASSERT_NE(headerData, nullptr);
    headerData->EditTaxPayerName->setText(QStringLiteral("ORBA SPÓŁKA AKCYJNA"));
    headerData->EditTaxPayerStreet->setText(QStringLiteral("Piotrkowska"));
    headerData->EditTaxPayerBuilding->setText(QStringLiteral("1"));
    headerData->EditTaxPayerPostalCode->setText(QStringLiteral("90-001"));
    headerData->EditTaxPayerCity->setText(QStringLiteral("Łódź"));
    headerData->EditTaxPayerPostOffice->setText(QStringLiteral("Łódź"));
    auto *headerText = qobject_cast<TFiscalizationHeaderTextFrame *>(creator->FindFrame(3));
    ASSERT_NE(headerText, nullptr);
    headerText->NIP->setText(QStringLiteral("1234563218"));

    // Where each step starts: its first input, or "DALEJ" where it has none ("WYŚLIJ DO DRUKARKI" while
    // "DALEJ" is off on a step not sent yet); never "WSTECZ".
    const QStringList expected = {QStringLiteral("SelectedHour"),
                                  QStringLiteral("TaxRate"),
                                  QStringLiteral("NIP"),
                                  QStringLiteral("Line01"),
                                  QStringLiteral("QLMButtonSend"),
                                  QStringLiteral("QLMButtonNext"),
                                  QStringLiteral("TaxOfficesGrid"),
                                  QStringLiteral("EditMode"),
                                  QStringLiteral("QLMButtonNext"),
                                  QStringLiteral("QLMRadioButtonFirstFiscalization")};
    QStringList shown;
    for (int i = 0; i < creator->StepCount(); ++i) {
        SCOPED_TRACE(creator->Rows()[i].FrameName.toStdString());
        ASSERT_EQ(creator->GetStepIndex(), i);
        if (Dialog().isVisible()) {
            ADD_FAILURE() << "the step opened with a message: "
                          << Dialog().QLMLabelDialogDetails->Text().toStdString();
            Key(QStringLiteral("Escape"));
            ASSERT_TRUE(WaitFor([&] { return !Dialog().isVisible(); }));
        }
        TFiscalizationStepBasicFrame *step = creator->FindFrame(i);
        EXPECT_TRUE(WaitFor([&] { return Focused() && step->isAncestorOf(Focused()); }))
            << "the step starts with the focus on " << NameOf(Focused()).toStdString();
        EXPECT_NE(Focused(), step->QLMButtonBack) << "the step starts on WSTECZ";
        shown << (Focused() ? Focused()->objectName() : QStringLiteral("<none>"));
        Shot(QStringLiteral("creator-first-focus-%1-").arg(i) + ScreenSize());
        if (i + 1 == creator->StepCount())
            break;
        // On to the next step by its "DALEJ" and Return, as after the step's data were sent.
        step->SetCanBeUnprepared(true);
        step->QLMButtonNext->setEnabled(true);
        step->QLMButtonNext->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(WaitFor([&] { return Focused() == step->QLMButtonNext; }));
        Key(QStringLiteral("Return"));
        ASSERT_TRUE(WaitFor([&] { return creator->GetStepIndex() == i + 1; })) << "Return on DALEJ";
        QTest::qWait(300); // the step slides in
    }
    EXPECT_EQ(shown, expected);

    // The summary's start by keyboard, then Esc in the confirmation: it closes, the creator stays.
    auto *summary =
        qobject_cast<TFiscalizationSummaryFrame *>(creator->FindFrame(TCreatorFrame::SummaryStepIndex));
    ASSERT_NE(summary, nullptr);
    ASSERT_TRUE(TabUntil(summary->QLMButtonStartFiscalization));
    Key(QStringLiteral("Return"));
    ASSERT_TRUE(WaitFor([&] { return creator->FiscalizationPopup1->isVisible(); }));
    EXPECT_TRUE(WaitFor([&] { return Focused() == creator->Fiscalize; }))
        << "the confirmation starts on " << NameOf(Focused()).toStdString();
    QTest::qWait(100);
    ExpectNothingCutOff(creator->FiscalizationPopup1, QStringLiteral("confirmation"));
    Shot(QStringLiteral("creator-confirmation-") + ScreenSize());
    // Tab stays inside the popup.
    Key(QStringLiteral("Tab"));
    QTest::qWait(50);
    EXPECT_TRUE(Focused() && creator->FiscalizationPopup1->isAncestorOf(Focused()))
        << "Tab left the popup for " << NameOf(Focused()).toStdString();
    Key(QStringLiteral("Escape"));
    ASSERT_TRUE(WaitFor([&] { return !creator->FiscalizationPopup1->isVisible(); }))
        << "Esc did not close the confirmation";
    QTest::qWait(100);
    EXPECT_EQ(form.MainTabControl->currentWidget(), form.TabItemCreator) << "Esc left the creator";
    EXPECT_EQ(creator->GetStepIndex(), TCreatorFrame::SummaryStepIndex);
    EXPECT_EQ(Focused(), summary->QLMButtonStartFiscalization);
    Shot(QStringLiteral("creator-confirmation-closed-") + ScreenSize());
    // With no popup Esc leaves the creator for the main page.
    EscToMainPage();
}

// ---- The device details page and its pop-up ----

TEST_F(CreatorRealDisplay, TheDeviceDetailsByKeyboardAndEscClosingItsPopup)
{
    REQUIRE_REAL_DISPLAY();
    for (TQLMColorTheme theme : {QLMBright, QLMDark}) {
        SCOPED_TRACE(ThemeName(theme).toStdString());
        TMainForm &form = Start(theme);
        Connect();
        ASSERT_TRUE(TabUntil(form.MainFrame->QLMButtonMoreInfo)) << "Tab never reaches \"PARAMETRY PRACY\"";
        Open(form.TabItemMoreInfo);
        TMoreDeviceInfoFrame *details = form.MoreDeviceInfoFrame;
        // The printing devices' pop-up by keyboard; Esc closes it and leaves the page open.
        ASSERT_TRUE(TabUntil(details->QLMButtonPrintingDeviceProperties));
        Key(QStringLiteral("Return"));
        ASSERT_TRUE(WaitFor([&] { return details->PrintingDevicePropertiesPopupVisible(); }));
        QTest::qWait(100);
        ExpectNothingCutOff(details->PrintingDevicePropertiesPopup, QStringLiteral("printing devices"));
        Shot(Name(QStringLiteral("details-printing-devices"), theme));
        Key(QStringLiteral("Escape"));
        ASSERT_TRUE(WaitFor([&] { return !details->PrintingDevicePropertiesPopupVisible(); }));
        EXPECT_EQ(form.MainTabControl->currentWidget(), form.TabItemMoreInfo);
        // Each of the pages, turned by "DALEJ".
        for (int page = 0; page < 3; ++page) {
            SCOPED_TRACE(page);
            ExpectNothingCutOff(details, QStringLiteral("details page %1").arg(page));
            Shot(Name(QStringLiteral("details-%1").arg(page), theme));
            const QList<QWidget *> stops = TabStops(details);
            ASSERT_FALSE(stops.isEmpty());
            TabRound(stops.first(), stops);
            if (!details->QLMButtonNext->isEnabled())
                break;
            ASSERT_TRUE(TabUntil(details->QLMButtonNext));
            Key(QStringLiteral("Return"));
            ASSERT_TRUE(WaitFor([&] { return details->PageIndex() == page + 1; }));
            QTest::qWait(300);
        }
        // Esc leads back to the main page.
        EscToMainPage();
    }
}

// ---- The advanced-options page: its rows and the edit steps ----

TEST_F(CreatorRealDisplay, TheAdvancedOptionsByKeyboardInBothThemes)
{
    REQUIRE_REAL_DISPLAY();
    for (TQLMColorTheme theme : {QLMBright, QLMDark}) {
        SCOPED_TRACE(ThemeName(theme).toStdString());
        TMainForm &form = Start(theme);
        Connect();
        auto *page = form.TabItemAdvancedSettings->findChild<TAdvancedSettingsFrame *>();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(TabUntil(form.QLMButtonAdvancedSettings));
        Open(form.TabItemAdvancedSettings);
        ExpectNothingCutOff(page, QStringLiteral("advanced options"));
        Shot(Name(QStringLiteral("advanced"), theme));
        const QList<QWidget *> stops = TabStops(page);
        ASSERT_FALSE(stops.isEmpty());
        TabRound(stops.first(), stops);

        // The edit row leads to the steps of the programmed data.
        ASSERT_TRUE(TabUntil(page->QLMButtonEdit)) << "Tab never reaches the edit row's button";
        Key(QStringLiteral("Return"));
        ASSERT_TRUE(WaitFor([&] { return page->MainTabControl->currentWidget() == page->EditTab; }));
        QTest::qWait(300);
        if (Dialog().isVisible()) {
            ADD_FAILURE() << "the edit steps opened with a message: "
                          << Dialog().QLMLabelDialogDetails->Text().toStdString();
            Key(QStringLiteral("Escape"));
        }
        TCreatorHostFrame *steps = page->EditSteps;
        for (int i = 0; i < steps->StepCount(); ++i)
            steps->ActivateButton(i, true, true);
        for (int i = 0; i < steps->StepCount(); ++i) {
            const QString step = steps->Rows()[i].FrameName;
            SCOPED_TRACE(step.toStdString());
            OpenStep(steps, i);
            if (HasFatalFailure())
                return;
            ExpectNothingCutOff(steps->FindFrame(i), step);
            Shot(Name(QStringLiteral("advanced-") + step, theme));
            if (i == 0) {
                QList<QWidget *> stopsOfStep = TabStops(steps->FindFrame(i));
                stopsOfStep << TabStops(steps->StepButtonsPanel);
                TabRound(steps->FindButton(i), stopsOfStep);
            }
        }
        EscToMainPage();
    }
}

} // namespace

int main(int argc, char **argv)
{
    return realdisplay::Main(argc, argv);
}
