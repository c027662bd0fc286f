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
#include "Frame.Creator.GraphicLogoFrame.h"
#include "Frame.Creator.HeaderDataFrame.h"
#include "Frame.Creator.HeaderTextFrame.h"
#include "Frame.Creator.SummaryFrame.h"
#include "Frame.MoreDeviceInfo.h"
#include "Frame.Parameters.h"
#include "LinkTestSupport.h"
#include "QLM.Controls.CaptionBar.h"
#include "RealDisplaySupport.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QComboBox>
#include <QGraphicsDropShadowEffect>
#include <QHash>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <sys/types.h>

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

// What assistive technology hears for a control: its accessible name as Qt's accessibility interface
// gives it (the tree the AT-SPI bridge publishes).
QString SpokenName(QWidget *w)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name).trimmed() : QString();
}

// What a screen reader finds on the accessibility bus in the window now: every control that shows and takes
// the focus has a name, not its object name, its value or a lone glyph, and no two share one.
void ExpectNamedOnTheBus(QWidget *Window, const QString &Where)
{
    if (!realdisplay::AccessibilityBusUp()) {
        std::fprintf(stderr, "%s: no session bus, the names on the accessibility bus are not read\n",
                     qPrintable(Where));
        return;
    }
    bool ok = false;
    QString error;
    const QList<realdisplay::TAccessibleControl> controls = realdisplay::AccessibleControls(ok, error);
    ASSERT_TRUE(ok) << Where.toStdString() << ": " << error.toStdString();
    EXPECT_GT(controls.size(), 3) << Where.toStdString() << ": the reader saw the window's controls";
    QSet<QString> objectNames;
    QSet<QString> values;
    for (QWidget *w : Window->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        if (!w->objectName().isEmpty())
            objectNames.insert(w->objectName());
        if (auto *combo = qobject_cast<QComboBox *>(w); combo && !combo->currentText().trimmed().isEmpty() &&
                                                        combo->accessibleName() != combo->currentText())
            values.insert(combo->currentText().trimmed());
    }
    QHash<QString, QString> seen;
    for (const realdisplay::TAccessibleControl &c : controls) {
        const std::string what =
            (Where + QStringLiteral(": ") + c.Role + QStringLiteral(" \"") + c.Name + QStringLiteral("\""))
                .toStdString();
        const QString name = c.Name.trimmed();
        if (name.isEmpty()) {
            ADD_FAILURE() << what << " has no name on the bus";
            continue;
        }
        EXPECT_FALSE(objectNames.contains(name)) << what << " is named by its object name";
        EXPECT_FALSE(name.size() <= 2 && !name.front().isLetterOrNumber()) << what << " is named by a glyph";
        if (c.Role == QLatin1String("combo box"))
            EXPECT_FALSE(values.contains(name)) << what << " is named by its value";
        if (seen.contains(name))
            ADD_FAILURE() << what << " has the name of another " << seen.value(name).toStdString();
        seen.insert(name, c.Role);
    }
}

// Every focusable control of the page is named for what it does: not by its object name, its value or a
// lone glyph, and no two of them the same.
void ExpectNamedControls(const QList<QWidget *> &Controls, const QString &Where)
{
    QHash<QString, QString> seen;
    for (QWidget *w : Controls) {
        const QString name = SpokenName(w);
        const std::string what = (Where + QStringLiteral(": ") + w->objectName()).toStdString();
        if (name.isEmpty()) {
            ADD_FAILURE() << what << " has no name";
            continue;
        }
        EXPECT_NE(name, w->objectName()) << what << " is named by its object name";
        EXPECT_GT(name.size(), 2) << what << " is named by a glyph: " << name.toStdString();
        if (auto *combo = qobject_cast<QComboBox *>(w); combo && !combo->currentText().isEmpty()) {
            EXPECT_NE(name, combo->currentText().trimmed()) << what << " is named by its value";
        }
        if (seen.contains(name))
            ADD_FAILURE() << what << " has the name of " << seen.value(name).toStdString() << ": "
                          << name.toStdString();
        seen.insert(name, w->objectName());
    }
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

    // WaitFor, with what a handler raises meanwhile handed to the window's handler, as the program's
    // application object does with every exception that leaves an event handler.
    bool WaitHandling(const std::function<bool()> &Condition, int TimeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            try {
                return WaitFor(Condition, int(std::max<qint64>(TimeoutMs - clock.elapsed(), 0)));
            } catch (...) {
                Form->OnApplicationException(nullptr, std::current_exception());
            }
        }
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
        QList<QWidget *> categoryButtons;
        for (QWidget *w : form.TabItemDeviceCategory->findChildren<TQLMButton *>())
            if (w->isVisible() && (w->focusPolicy() & Qt::TabFocus))
                categoryButtons << w;
        ExpectNamedControls(categoryButtons, QStringLiteral("category page"));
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
                const QList<QWidget *> round = TabRound(creator->FindButton(i), stops);
                // The summary's Tab follows its reading order: top to bottom, left to right.
                if (i == TCreatorFrame::SummaryStepIndex) {
                    QList<QWidget *> inPanel;
                    auto *summary = qobject_cast<TFiscalizationSummaryFrame *>(frame);
                    for (QWidget *w : round)
                        if (summary && summary->QLMPanel1->isAncestorOf(w))
                            inPanel << w;
                    EXPECT_GE(inPanel.size(), 5) << "the summary's rows are not in its Tab round";
                    for (qsizetype k = 1; k < inPanel.size(); ++k) {
                        const QPoint a = inPanel[k - 1]->mapTo(summary->QLMPanel1, QPoint(0, 0));
                        const QPoint b = inPanel[k]->mapTo(summary->QLMPanel1, QPoint(0, 0));
                        EXPECT_TRUE(b.y() > a.y() + 4 || (std::abs(b.y() - a.y()) <= 4 && b.x() > a.x()))
                            << NameOf(inPanel[k]).toStdString() << " comes after "
                            << NameOf(inPanel[k - 1]).toStdString() << " against the reading order";
                    }
                }
            }
            if (theme == QLMBright) {
                QList<QWidget *> named = TabStops(frame);
                // The header's format tiles are clicked, and heard, as buttons are.
                for (QWidget *w : frame->findChildren<TRectangle *>())
                    if (w->isVisible() && w->objectName().startsWith(QStringLiteral("Rectangle")) &&
                        w->cursor().shape() == Qt::PointingHandCursor && !named.contains(w))
                        named << w;
                ExpectNamedControls(named, step);
                ExpectNamedOnTheBus(&form, step);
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
    // "Numer ewidencyjny" looks disabled while a first fiscalization is chosen.
    {
        TQLMEditBackground *fileNumber = summary->QLMEditFileNumberBackground;
        ASSERT_TRUE(summary->QLMRadioButtonFirstFiscalization->isChecked());
        ASSERT_FALSE(fileNumber->isEnabled());
        const QImage disabled = fileNumber->grab().toImage();
        summary->QLMRadioButtonNextFiscalization->click();
        ASSERT_TRUE(WaitFor([&] { return fileNumber->isEnabled(); }));
        QTest::qWait(50);
        EXPECT_NE(fileNumber->grab().toImage(), disabled) << "the disabled file number looks enabled";
        summary->QLMRadioButtonFirstFiscalization->click();
        ASSERT_TRUE(WaitFor([&] { return !fileNumber->isEnabled(); }));
    }
    ASSERT_TRUE(TabUntil(summary->QLMButtonStartFiscalization));
    Key(QStringLiteral("Return"));
    ASSERT_TRUE(WaitFor([&] { return creator->FiscalizationPopup1->isVisible(); }));
    // The keyboard starts on the way back: Return there closes the confirmation and sends no "@f".
    EXPECT_TRUE(WaitFor([&] { return Focused() == creator->CancelFiscalizationPopup1; }))
        << "the confirmation starts on " << NameOf(Focused()).toStdString();
    QTest::qWait(100);
    ExpectNothingCutOff(creator->FiscalizationPopup1, QStringLiteral("confirmation"));
    Shot(QStringLiteral("creator-confirmation-") + ScreenSize());
    Emulator.clearTranscript();
    Key(QStringLiteral("Return"));
    ASSERT_TRUE(WaitFor([&] { return !creator->FiscalizationPopup1->isVisible(); }))
        << "Return on the confirmation's first focus did not close it";
    QTest::qWait(200);
    EXPECT_FALSE(Emulator.requestKeys().contains("@f")) << "Return fiscalized";
    EXPECT_FALSE(creator->FiscalizationPopup2->isVisible()) << "Return started the run";
    EXPECT_FALSE(summary->GetIsCompleted()) << "a start that sent nothing counts as done";
    EXPECT_FALSE(creator->ButtonTick(TCreatorFrame::SummaryStepIndex)->isVisible());
    Shot(QStringLiteral("creator-confirmation-return-") + ScreenSize());
    // Again, and Esc: closed, nothing sent, the step not done.
    ASSERT_TRUE(TabUntil(summary->QLMButtonStartFiscalization));
    Key(QStringLiteral("Return"));
    ASSERT_TRUE(WaitFor([&] { return creator->FiscalizationPopup1->isVisible(); }));
    QTest::qWait(100);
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
    EXPECT_FALSE(Emulator.requestKeys().contains("@f"));
    EXPECT_FALSE(summary->GetIsCompleted()) << "Esc on the confirmation left the step done";
    EXPECT_FALSE(summary->QLMButtonNext->isEnabled());
    Shot(QStringLiteral("creator-confirmation-closed-") + ScreenSize());
    // With no popup Esc leaves the creator for the main page.
    EscToMainPage();
}

// ---- The main page's inspection button: drawn whole inside its group, at every size ----

TEST_F(CreatorRealDisplay, TheInspectionButtonLiesInsideItsGroupAndTabShowsIt)
{
    REQUIRE_REAL_DISPLAY();
    TMainForm &form = Start(QLMBright);
    Connect();
    TQLMButton *button = form.MainFrame->QLMButtonRegisterInspection;
    QWidget *group = button->parentWidget();
    const QRect inGroup(button->mapTo(group, QPoint(0, 0)), button->size());
    EXPECT_TRUE(group->rect().contains(inGroup))
        << "the button lies at " << inGroup.y() << ".." << inGroup.bottom() << " in a group "
        << group->height() << " high";
    ASSERT_TRUE(TabUntil(button)) << "Tab never reaches the inspection button";
    QTest::qWait(200);
    EXPECT_FALSE(button->visibleRegion().isEmpty()) << "the focused button is not drawn";
    EXPECT_TRUE((QRegion(button->rect()) - button->visibleRegion()).isEmpty()) << "the focused button is cut";
    EXPECT_TRUE(SeenOnScreen(button));
    Shot(QStringLiteral("main-inspection-button-") + ScreenSize());
    // Its dialog starts on its first field, which takes what is typed (no identifier stored).
    Key(QStringLiteral("Return"));
    ASSERT_TRUE(WaitFor([&] { return Dialog().isVisible(); }));
    EXPECT_TRUE(WaitFor([&] { return Focused() == Dialog().QLMPanelDialogEdit; }))
        << "the dialog starts on " << NameOf(Focused()).toStdString();
    Xdotool(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("AB12")});
    EXPECT_TRUE(WaitFor([&] { return Dialog().QLMPanelDialogEdit->text() == QLatin1String("AB12"); }))
        << "typed: " << Dialog().QLMPanelDialogEdit->text().toStdString();
    Shot(QStringLiteral("main-inspection-dialog-") + ScreenSize());
    Key(QStringLiteral("Escape"));
    ASSERT_TRUE(WaitFor([&] { return !Dialog().isVisible(); }));
}

// ---- The caption bar's home button: going home never ends on "Zamknij" ----

TEST_F(CreatorRealDisplay, TheSecondClickOfAPairOnTheHomeButtonDoesNotClose)
{
    REQUIRE_REAL_DISPLAY();
    TMainForm &form = Start(QLMBright);
    Connect();
    ASSERT_TRUE(TabUntil(form.QLMButtonAdvancedSettings));
    Open(form.TabItemAdvancedSettings);
    TQLMSysButton *close = form.CaptionBar->SysButtonClose();
    ASSERT_EQ(close->ButtonType(), TQLMSysButtonType::ReturnToMainForm);
    const QPoint centre = close->mapToGlobal(close->rect().center());
    Xdotool({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y())});
    // A double-click as a hurried person makes it: home, and the second press lands on "Zamknij".
    Xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
             QStringLiteral("--delay"), QStringLiteral("120"), QStringLiteral("1")});
    ASSERT_TRUE(WaitFor([&] { return form.MainTabControl->currentWidget() == form.TabItemMain; }));
    QTest::qWait(500);
    EXPECT_FALSE(Dialog().isVisible())
        << "the second click asked to close: " << Dialog().QLMLabelDialogText->Text().toStdString();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(close->ButtonType(), TQLMSysButtonType::Close);
    // The keyboard starts on the page, not on the caption's button.
    EXPECT_TRUE(Focused() && form.MainFrame->isAncestorOf(Focused()))
        << "the focus is on " << NameOf(Focused()).toStdString();
    Shot(QStringLiteral("home-double-click-") + ScreenSize());
    if (Dialog().isVisible())
        Key(QStringLiteral("Escape"));
    // A click a moment later is taken: the closing question.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    Xdotool({QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(WaitFor([&] { return Dialog().isVisible(); })) << "a later click on Zamknij was not taken";
    Shot(QStringLiteral("home-then-close-") + ScreenSize());
    Key(QStringLiteral("Escape"));
    ASSERT_TRUE(WaitFor([&] { return !Dialog().isVisible(); }));
}

// ---- "Edycja zaprogramowanych danych": the header read, edited and written back ----

TEST_F(CreatorRealDisplay, TheEditPageReadsEditsAndWritesTheHeader)
{
    REQUIRE_REAL_DISPLAY();
    TMainForm &form = Start(QLMBright);
    Connect();
    auto *page = form.TabItemAdvancedSettings->findChild<TAdvancedSettingsFrame *>();
    ASSERT_NE(page, nullptr);
    // A clock the device has, far from the computer's: the page shows it on entry.
    Emulator.withState([](EmulatorState &s) { s.clockOffsetMs = -3LL * 24 * 3600 * 1000; });
    ASSERT_TRUE(TabUntil(form.QLMButtonAdvancedSettings));
    Open(form.TabItemAdvancedSettings);
    Emulator.clearTranscript();
    ASSERT_TRUE(TabUntil(page->QLMButtonEdit));
    Key(QStringLiteral("Return"));
    ASSERT_TRUE(WaitFor([&] { return page->MainTabControl->currentWidget() == page->EditTab; }));
    QTest::qWait(300);
    ASSERT_FALSE(Dialog().isVisible()) << Dialog().QLMLabelDialogDetails->Text().toStdString();
    EXPECT_TRUE(WaitFor([&] { return Emulator.requestKeys().contains("#c"); }, 3000))
        << "entering the page did not read the device's clock";

    TCreatorHostFrame *steps = page->EditSteps;
    auto *text = steps->FindFrame(TAdvancedEditSteps::HeaderDataStepIndex + 1);
    auto *contents = steps->FindFrame(TAdvancedEditSteps::HeaderDataStepIndex + 2);
    auto *line1 = text->findChild<QLineEdit *>(QStringLiteral("Line01"));
    ASSERT_NE(line1, nullptr);

    // The taxpayer on NUMER NIP makes the header's lines (name, address, postal code, city); a line typed
    // by hand on NAGŁÓWEK goes with them; DANE INSTALACJI's send writes them.
    auto *data = qobject_cast<TFiscalizationHeaderDataFrame *>(
        steps->FindFrame(TAdvancedEditSteps::HeaderDataStepIndex));
    ASSERT_NE(data, nullptr);
    OpenStep(steps, TAdvancedEditSteps::HeaderDataStepIndex);
    ASSERT_FALSE(HasFatalFailure());
    data->EditTaxPayerName->setText(QStringLiteral("SKLEP POD LIPAMI"));
    data->EditTaxPayerStreet->setText(QStringLiteral("Piotrkowska"));
    data->EditTaxPayerBuilding->setText(QStringLiteral("1"));
    data->EditTaxPayerPostalCode->setText(QStringLiteral("90-001"));
    data->EditTaxPayerCity->setText(QStringLiteral("Łódź"));
    data->EditTaxPayerPostOffice->setText(QStringLiteral("Łódź"));
    if (data->NIP->text().isEmpty())
        data->NIP->setText(QStringLiteral("1234563218"));
    // NUMER NIP's DALEJ makes the lines and leads to NAGŁÓWEK.
    ASSERT_TRUE(WaitFor([&] { return data->QLMButtonNext->isEnabled(); }));
    data->QLMButtonNext->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(WaitFor([&] { return Focused() == data->QLMButtonNext; }));
    Key(QStringLiteral("Return"));
    ASSERT_TRUE(WaitFor([&] { return steps->GetStepIndex() == TAdvancedEditSteps::HeaderDataStepIndex + 1; }))
        << Dialog().QLMLabelDialogDetails->Text().toStdString();
    QTest::qWait(300);
    ASSERT_FALSE(Dialog().isVisible()) << Dialog().QLMLabelDialogDetails->Text().toStdString();
    EXPECT_TRUE(WaitFor([&] { return line1->text().contains(QStringLiteral("SKLEP POD LIPAMI")); }))
        << "the taxpayer never reached the header's lines: " << line1->text().toStdString();
    OpenStep(steps, TAdvancedEditSteps::HeaderDataStepIndex + 2);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(contents->QLMButtonSend->isEnabled()) << "the lines never reached DANE INSTALACJI";
    Emulator.clearTranscript();
    contents->QLMButtonSend->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(WaitFor([&] { return Focused() == contents->QLMButtonSend; }));
    Key(QStringLiteral("Return"));
    const auto headerWritten = [&] {
        const QList<QByteArray> keys = Emulator.requestKeys();
        return std::any_of(keys.begin(), keys.end(), [](const QByteArray &k) { return k.endsWith("#a"); });
    };
    if (!WaitFor(headerWritten, 10000)) {
        Shot(QStringLiteral("edit-header-not-written-") + ScreenSize());
        FAIL() << "nothing was written: " << Emulator.requestKeys().join(' ').toStdString() << " / "
               << Dialog().QLMLabelDialogDetails->Text().toStdString();
    }
    QTest::qWait(300);
    ASSERT_FALSE(Dialog().isVisible() &&
                 Dialog().QLMLabelDialogDetails->Text().contains(QStringLiteral("BŁĄD")))
        << Dialog().QLMLabelDialogDetails->Text().toStdString();
    if (Dialog().isVisible())
        Form->CloseDialog();
    const auto headerHolds = [&](const QByteArray &Text) {
        const QList<QByteArray> lines = Emulator.state().headerLines;
        return std::any_of(lines.begin(), lines.end(), [&](const QByteArray &l) { return l.contains(Text); });
    };
    EXPECT_TRUE(headerHolds("SKLEP POD LIPAMI"));
    Shot(QStringLiteral("edit-header-written-") + ScreenSize());

    // Read back into emptied lines by NAGŁÓWEK's "ODCZYTAJ Z DRUKARKI".
    OpenStep(steps, TAdvancedEditSteps::HeaderDataStepIndex + 1);
    ASSERT_FALSE(HasFatalFailure());
    const QString written = line1->text();
    line1->clear();
    auto *read = text->findChild<QAbstractButton *>(QStringLiteral("QLMButtonReadFromDevice"));
    ASSERT_NE(read, nullptr);
    read->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(WaitFor([&] { return Focused() == read; }));
    Key(QStringLiteral("Return"));
    EXPECT_TRUE(WaitFor([&] { return line1->text() == written; }))
        << "read: " << line1->text().toStdString() << " / "
        << Dialog().QLMLabelDialogDetails->Text().toStdString();
    ASSERT_FALSE(Dialog().isVisible()) << Dialog().QLMLabelDialogDetails->Text().toStdString();
    Shot(QStringLiteral("edit-header-read-") + ScreenSize());

    // Edited (a line typed under the address) and written again.
    QLineEdit *free = nullptr;
    for (QLineEdit *edit : text->findChildren<QLineEdit *>())
        if (edit->objectName().startsWith(QStringLiteral("Line")) && edit->text().isEmpty() &&
            edit->isVisible() && (!free || edit->objectName() < free->objectName()))
            free = edit;
    ASSERT_NE(free, nullptr);
    free->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(WaitFor([&] { return Focused() == free; }));
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
             QStringLiteral("ZAPRASZAMY")});
    ASSERT_TRUE(WaitFor([&] { return free->text() == QLatin1String("ZAPRASZAMY"); }));
    OpenStep(steps, TAdvancedEditSteps::HeaderDataStepIndex + 2);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(contents->QLMButtonSend->isEnabled());
    contents->QLMButtonSend->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(WaitFor([&] { return Focused() == contents->QLMButtonSend; }));
    Key(QStringLiteral("Return"));
    EXPECT_TRUE(WaitFor([&] { return headerHolds("ZAPRASZAMY") && headerHolds("SKLEP POD LIPAMI"); }, 10000))
        << Dialog().QLMLabelDialogDetails->Text().toStdString();
    if (Dialog().isVisible())
        Form->CloseDialog();
    EscToMainPage();
}

// ---- PARAMETRY PRACY by keyboard alone ----

TEST_F(CreatorRealDisplay, TheParameterRowsOpenByKeysAndRefuseANumberOutOfRange)
{
    REQUIRE_REAL_DISPLAY();
    TMainForm &form = Start(QLMBright);
    Emulator.withState([](EmulatorState &s) {
        s.parameters.clear();
        s.parameters[0] = "999";
        s.parameters[1] = "999";
        s.parameters[64] = "0";
    });
    Connect();
    auto *page = form.TabItemAdvancedSettings->findChild<TAdvancedSettingsFrame *>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(TabUntil(form.QLMButtonAdvancedSettings));
    Open(form.TabItemAdvancedSettings);
    ASSERT_TRUE(TabUntil(page->QLMButtonParameters));
    Key(QStringLiteral("Return"));
    ASSERT_TRUE(WaitFor([&] { return page->MainTabControl->currentWidget() == page->ParametersTab; }));
    QTableWidget *grid = page->ParametersFrame->ParametersGrid;
    ASSERT_TRUE(WaitFor([&] { return grid->rowCount() >= 2 && !Dialog().isVisible(); }, 60000))
        << grid->rowCount() << " rows; " << Dialog().QLMLabelDialogText->Text().toStdString() << " "
        << Dialog().QLMLabelDialogDetails->Text().toStdString();
    QTest::qWait(300);
    // The row of parameter 0 (0 to 9999 s).
    int row = -1;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, COL_NUMBER) && grid->item(r, COL_NUMBER)->text().toInt() == 0)
            row = r;
    ASSERT_GE(row, 0);
    ASSERT_TRUE(TabUntil(grid));
    grid->setCurrentCell(row, COL_VALUE);
    for (const QString &key : {QStringLiteral("F2"), QStringLiteral("Return"), QStringLiteral("space")}) {
        SCOPED_TRACE(key.toStdString());
        Key(key);
        ASSERT_TRUE(WaitFor([&] { return Dialog().isVisible(); })) << key.toStdString() << " opened nothing";
        EXPECT_TRUE(WaitFor([&] { return Focused() == Dialog().QLMPanelDialogEdit; }));
        Key(QStringLiteral("Escape"));
        ASSERT_TRUE(WaitFor([&] { return !Dialog().isVisible(); }));
        ASSERT_TRUE(WaitFor([&] { return Focused() == grid; }))
            << "the focus went to " << NameOf(Focused()).toStdString();
    }
    // Typed: what the row rules out is refused as typed.
    Key(QStringLiteral("F2"));
    ASSERT_TRUE(WaitFor([&] { return Focused() == Dialog().QLMPanelDialogEdit; }));
    Key(QStringLiteral("ctrl+a"));
    Xdotool(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("99999x")});
    QTest::qWait(200);
    EXPECT_EQ(Dialog().QLMPanelDialogEdit->text(), QStringLiteral("9999"));
    Shot(QStringLiteral("parameters-typed-") + ScreenSize());
    Key(QStringLiteral("Return"));
    ASSERT_TRUE(WaitFor([&] { return !Dialog().isVisible(); }));
    EXPECT_EQ(grid->item(row, COL_VALUE)->text(), QStringLiteral("9999"));
    // The send sends the rows the grid shows: parameter 0 as set.
    Emulator.clearTranscript();
    page->ParametersFrame->QLMButtonSend->setFocus(Qt::TabFocusReason);
    Key(QStringLiteral("Return"));
    EXPECT_TRUE(WaitFor([&] { return Emulator.state().parameters.value(0) == "9999"; }, 20000))
        << Emulator.state().parameters.value(0).toStdString();
    WaitFor([&] { return Dialog().isVisible(); }, 5000);
    Shot(QStringLiteral("parameters-sent-") + ScreenSize());
    if (Dialog().isVisible())
        Key(QStringLiteral("Escape"));
}

// ---- A link lost during a write: the device (the emulator's own program) ended by its PID in a logo send
// ----

namespace {

// The emulator as a program of its own on 127.0.0.1, ended by its PID.
class TEmulatorProcess {
public:
    explicit TEmulatorProcess(quint16 Port = 0)
    {
        FProcess.setProgram(QStringLiteral(HALVOR_EMULATOR_PROGRAM));
        FProcess.setArguments({QStringLiteral("--port"), QString::number(Port), QStringLiteral("--name"),
                               QStringLiteral("EIDER II ONLINE"), QStringLiteral("--device-version"),
                               QStringLiteral("1.20")});
        FProcess.start();
        if (!FProcess.waitForStarted(10000))
            return;
        QByteArray out;
        QElapsedTimer clock;
        clock.start();
        while (!out.contains('\n') && clock.elapsed() < 10000 && FProcess.state() == QProcess::Running) {
            FProcess.waitForReadyRead(200);
            out += FProcess.readAllStandardOutput();
        }
        const int colon = out.indexOf(':');
        if (out.startsWith("TCP ") && colon > 0)
            FPort = quint16(out.mid(colon + 1).trimmed().split('\n').value(0).toUInt());
    }
    ~TEmulatorProcess() { End(); }
    quint16 Port() const { return FPort; }
    qint64 Pid() const { return FProcess.processId(); }
    // Ends the program by its PID at once, as a device that is switched off.
    void End()
    {
        if (FProcess.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(FProcess.processId()), SIGKILL);
        FProcess.waitForFinished(10000);
    }

private:
    QProcess FProcess;
    quint16 FPort = 0;
};

} // namespace

TEST_F(CreatorRealDisplay, ALinkLostDuringALogoSendIsSaidAndPOLACZFindsTheDeviceAgain)
{
    REQUIRE_REAL_DISPLAY();
    TMainForm &form = Start(QLMBright);
    auto device = std::make_unique<TEmulatorProcess>();
    ASSERT_NE(device->Port(), 0) << "the emulator program did not start";
    const quint16 port = device->Port();
    UseDeviceOverTCP(port);
    form.MainFrame->QLMButtonConnectClick(form.MainFrame->QLMButtonConnect);
    ASSERT_FALSE(Dialog().isVisible()) << Dialog().QLMLabelDialogDetails->Text().toStdString();
    ASSERT_TRUE(TabUntil(form.QLMButtonOpenFiscalizationCreator));
    Open(form.TabItemCreatorMode);
    ASSERT_TRUE(TabUntil(Pages->CreatorModeFrame->QLMButtonFiscalization));
    Open(form.TabItemDeviceCategory);
    ASSERT_TRUE(TabUntil(Pages->DeviceCategoryFrame->Categories.Find(TDeviceCategory::General)->Button));
    Open(form.TabItemCreator);
    TCreatorFrame *creator = Pages->CreatorFrame;
    for (int i = 0; i < creator->StepCount(); ++i)
        creator->ActivateButton(i, true, false);
    OpenStep(creator, TCreatorFrame::GraphicLogoStepIndex);
    ASSERT_FALSE(HasFatalFailure());
    auto *logo = qobject_cast<TFiscalizationGraphicLogoFrame *>(
        creator->FindFrame(TCreatorFrame::GraphicLogoStepIndex));
    ASSERT_NE(logo, nullptr);
    QImage picture(384, 120, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    for (int y = 0; y < picture.height(); y += 3)
        for (int x = (y / 3) % 7; x < picture.width(); x += 5)
            picture.setPixel(x, y, qRgb(0, 0, 0));
    logo->SetBitmap(picture);
    ASSERT_TRUE(logo->QLMButtonSend->isEnabled());

    // The device goes away when a few chunks are through.
    int chunkAtEnd = -1;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (logo->QLMProgressBar->isVisible() && logo->QLMProgressBar->Pos() >= 5) {
            watch.stop();
            chunkAtEnd = logo->QLMProgressBar->Pos();
            device->End();
        }
    });
    watch.start();
    logo->QLMButtonSend->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(WaitFor([&] { return Focused() == logo->QLMButtonSend; }));
    Key(QStringLiteral("Return"));
    ASSERT_TRUE(WaitHandling([&] { return Dialog().isVisible(); }, 90000)) << "the lost link was never said";
    ASSERT_GE(chunkAtEnd, 5) << "the emulator was not ended during the send";
    QTest::qWait(200);
    const QString details = Dialog().QLMLabelDialogDetails->Text();
    EXPECT_TRUE(details.startsWith(rstrReconnectDevice)) << details.toStdString();
    EXPECT_TRUE(details.simplified().contains(QStringLiteral("Logo nie zostało zaprogramowane")))
        << details.toStdString();
    EXPECT_FALSE(details.contains(QStringLiteral("Ostatnie zapytanie")))
        << "a frame dump: " << details.toStdString();
    EXPECT_EQ(form.TopStatus->Text(), rstrNotConnected) << "the status still says the device is there";
    EXPECT_FALSE(form.MainFrame->QLMButtonConnect->isEnabled());
    Shot(QStringLiteral("lost-link-logo-") + ScreenSize());
    Key(QStringLiteral("Escape"));
    ASSERT_TRUE(WaitFor([&] { return !Dialog().isVisible(); }));
    EXPECT_EQ(form.TopStatus->Text(), rstrNotConnected);

    // The device back on its port; EDYTUJ > POŁĄCZ on the main page finds it.
    device = std::make_unique<TEmulatorProcess>(port);
    ASSERT_EQ(device->Port(), port) << "the emulator could not listen on its port again";
    EscToMainPage();
    QTest::qWait(300);
    ASSERT_TRUE(TabUntil(form.MainFrame->QLMButtonTCPIPProperties)) << "EDYTUJ cannot be reached";
    Key(QStringLiteral("Return"));
    ASSERT_TRUE(WaitFor([&] { return form.MainFrame->TCPIPParamsFrame->isVisible(); }));
    QTest::qWait(200);
    // The settings panel opens in sight, whole, however low the window is.
    {
        QWidget *panel = form.MainFrame->TCPIPParamsFrame;
        const QRect onScreen(panel->mapToGlobal(QPoint(0, 0)), panel->size());
        EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(onScreen));
        EXPECT_TRUE((QRegion(panel->rect()) - panel->visibleRegion()).isEmpty())
            << "the Ethernet settings are cut: " << panel->visibleRegion().boundingRect().height() << " of "
            << panel->height() << " shown";
        Shot(QStringLiteral("ethernet-settings-") + ScreenSize());
    }
    ASSERT_TRUE(TabUntil(form.MainFrame->TCPIPParamsFrame->QLMButtonTCPIPParamsConnect))
        << "POŁĄCZ cannot be reached";
    Key(QStringLiteral("Return"));
    EXPECT_TRUE(WaitHandling(
        [&] { return form.MainFrame->QLMButtonConnect->isEnabled() && !Dialog().isVisible(); }, 30000))
        << Dialog().QLMLabelDialogDetails->Text().toStdString();
    EXPECT_NE(form.TopStatus->Text(), rstrNotConnected);
    Shot(QStringLiteral("lost-link-reconnected-") + ScreenSize());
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
    return realdisplay::MainOnAccessibilityBus(argc, argv);
}
