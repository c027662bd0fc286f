// The basic themed controls: panel marking and fog, the two theme walks, button looks, parameter rows,
// check boxes and radio buttons, accessibility and the bottom-bar record.
#include "QLM.Controls.h"

#include <QGraphicsDropShadowEffect>
#include <QTest>
#include <gtest/gtest.h>

TEST(QLMPanel, MarkingAPanelChangesOnlyItsStroke)
{
    // The marked strokes are those of QLMPanelColors: orange in the bright theme and light grey in
    // the dark one.
    for (auto [theme, marked] : {std::pair{QLMBright, 0xFFF39200u}, std::pair{QLMDark, 0xFFE8E8E8u}}) {
        TQLMPanel panel;
        panel.SetTheme(theme);
        // Read before marking, since it serves twice: the fill must not move, and the unmarked
        // stroke must equal it, which leaves the outline invisible until the panel is marked.
        const TAlphaColor fill = panel.Fill().Color;
        panel.SetIsMarked(true);
        EXPECT_EQ(panel.Fill().Color, fill);
        EXPECT_EQ(panel.Stroke().Color, marked);
        panel.SetIsMarked(false);
        EXPECT_EQ(panel.Stroke().Color, fill);
    }
}

TEST(QLMPanel, DefaultsOfThePanelKinds)
{
    TQLMPanel panel;
    EXPECT_EQ(panel.size(), QSize(150, 150));
    EXPECT_EQ(panel.XRadius(), 5) << "horizontal layout";
    panel.SetScreenLayout(QLMVertical);
    // The corner radius depends on the screen layout, 5 for horizontal and 3 for vertical, and
    // follows a later change of layout.
    EXPECT_EQ(panel.XRadius(), 3);

    TQLMRectPanel rect;
    EXPECT_EQ(rect.size(), QSize(150, 30));
    EXPECT_EQ(rect.Stroke().Color, 0xFFCFCFCFu);
    TQLMRoundRectPanel round;
    EXPECT_EQ(round.XRadius(), 3);

    QWidget form;
    form.resize(400, 300);
    auto *background = new TQLMBackground(&form);
    auto *bar = new TQLMBottomBar(&form);
    form.show();
    // Resized after show, because Qt delivers the resize event of a hidden widget only when it is
    // shown. The bar takes the lowest 60 of 320 pixels, so it starts at y 260 and leaves 260 for
    // the background.
    form.resize(500, 320);
    EXPECT_EQ(bar->geometry(), QRect(0, 260, 500, 60));
    EXPECT_EQ(background->geometry(), QRect(0, 0, 500, 260)) << "the background fills what the bar leaves";
}

// The fog: with ShowFogIfDisabled a "disabled" panel stays usable underneath and is covered instead.
TEST(QLMPanel, FogReplacesDisablingWhileItExists)
{
    // One action on the panel and the state expected after it. The steps share one panel, and each
    // starts from what the previous one left, so their order matters.
    struct Step {
        const char *what;
        std::function<void(TQLMPanel &)> action;
        bool enabled;       // as the panel reports it
        bool widgetEnabled; // as the framework sees it
        bool fogShown;
    };
    const Step steps[] = {
        {"disable without fog", [](TQLMPanel &p) { p.SetEnabled(false); }, false, false, false},
        {"fog on re-applies the disabled state", [](TQLMPanel &p) { p.SetShowFogIfDisabled(true); }, false,
         true, true},
        {"enable hides the fog", [](TQLMPanel &p) { p.SetEnabled(true); }, true, true, false},
        {"disable shows it again", [](TQLMPanel &p) { p.SetEnabled(false); }, false, true, true},
        {"fog off disables the panel itself", [](TQLMPanel &p) { p.SetShowFogIfDisabled(false); }, false,
         false, false},
        {"enable without fog", [](TQLMPanel &p) { p.SetEnabled(true); }, true, true, false},
    };
    QWidget form;
    auto *panel = new TQLMPanel(&form);
    // Qt disables children along with their parent, so the child shows whether the panel itself
    // was disabled or just covered.
    auto *child = new TQLMButton(panel);
    // The form has to be shown, as isVisible() is false for any widget whose window is hidden.
    form.show();
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.action(*panel);
        EXPECT_EQ(panel->Enabled(), step.enabled);
        EXPECT_EQ(panel->isEnabled(), step.widgetEnabled);
        EXPECT_EQ(child->isEnabled(), step.widgetEnabled) << "children react while the panel is";
        // Fog() is null while the fog feature is off, so the pointer is tested before the
        // visibility.
        const bool fogShown = panel->Fog() && panel->Fog()->isVisible();
        EXPECT_EQ(fogShown, step.fogShown);
        if (fogShown) {
            // The fog covers the whole panel at three quarters opacity and has no outline of its
            // own.
            EXPECT_EQ(panel->Fog()->geometry(), panel->rect());
            EXPECT_EQ(panel->Fog()->Opacity(), 0.75);
            EXPECT_EQ(panel->Fog()->Fill().Color, 0xFF0F4681u);
            EXPECT_EQ(panel->Fog()->Stroke().Kind, TBrushKind::None);
        }
    }
    // Switching the feature off does away with the fog instead of merely hiding it.
    EXPECT_EQ(panel->Fog(), nullptr);
}

namespace {

// A form with panels that take and refuse the theme, and controls of every kind the walks handle.
struct ThemeTree {
    // Each control is created with a parent declared above it. Members are initialised in
    // declaration order, so moving a child above its parent would pass on an uninitialised
    // pointer.
    QWidget form;
    TQLMPanel *shielded = new TQLMPanel(&form);
    TQLMLabel *inShielded = new TQLMLabel(shielded);
    TQLMPanel *panelInShielded = new TQLMPanel(shielded);
    TQLMPanel *open = new TQLMPanel(&form);
    TQLMPanel *shieldedInOpen = new TQLMPanel(open);
    TQLMLabel *inShieldedInOpen = new TQLMLabel(shieldedInOpen);
    TQLMButton *buttonInOpen = new TQLMButton(open);
    TQLMPanel *nested = new TQLMPanel(open);
    TQLMPanel *deeper = new TQLMPanel(nested);
    TQLMLabel *label = new TQLMLabel(&form);
    TQLMLabel *lockedLabel = new TQLMLabel(&form);
    TQLMCheckBox *checkBox = new TQLMCheckBox(&form);
    TQLMRadioButton *radio = new TQLMRadioButton(&form);
    TQLMButton *buttonOnForm = new TQLMButton(&form);
    int nestedChanges = 0;

    ThemeTree()
    {
        shielded->SetCanChangeTheme(false);
        shieldedInOpen->SetCanChangeTheme(false);
        lockedLabel->SetCanChangeTheme(false);
        // Counts how often the theme handler runs on the panel in the middle of the chain open,
        // nested, deeper. A walk that visited nested twice would give 2.
        nested->SetOnThemeChange([this](QObject *) { ++nestedChanges; });
    }
};

} // namespace

TEST(QLMThemeWalks, ChangeThemeStopsAtShieldedPanelsButPanelThemeWalksThrough)
{
    ThemeTree t;
    ChangeTheme(&t.form, QLMDark);

    // Shielded directly on the form: neither it nor anything inside changes.
    EXPECT_EQ(t.shielded->Theme(), QLMBright);
    EXPECT_EQ(t.inShielded->Theme(), QLMBright);
    EXPECT_EQ(t.panelInShielded->Theme(), QLMBright);
    EXPECT_EQ(t.shielded->Fill().Color, 0xFFE8E8E8u);
    // Inside a panel that takes the theme, a shielded panel keeps its colours but its children change.
    EXPECT_EQ(t.open->Theme(), QLMDark);
    EXPECT_EQ(t.shieldedInOpen->Theme(), QLMBright);
    EXPECT_EQ(t.inShieldedInOpen->Theme(), QLMDark);
    EXPECT_EQ(t.buttonInOpen->Theme(), QLMDark) << "buttons change with the panel they lie on";
    EXPECT_EQ(t.deeper->Theme(), QLMDark);
    EXPECT_EQ(t.nestedChanges, 1) << "one change per panel, however deep";
    // Loose controls on the form.
    EXPECT_EQ(t.label->Theme(), QLMDark);
    EXPECT_EQ(t.lockedLabel->Theme(), QLMBright);
    EXPECT_EQ(t.checkBox->Theme(), QLMDark);
    // The box behind the check mark takes the dark fill of the edit fields, so the theme has
    // reached the parts inside the control as well.
    EXPECT_EQ(t.checkBox->Background()->Fill().Color, 0xFF232323u);
    EXPECT_EQ(t.radio->Theme(), QLMDark);
    EXPECT_EQ(t.buttonOnForm->Theme(), QLMBright) << "ChangeTheme itself does not handle buttons";

    // Run on the tree as ChangeTheme left it, so what turns dark now is what that walk had passed
    // over: the contents of the shielded panel and the button on the form.
    SetThemeForAllChildren(&t.form, QLMDark);
    EXPECT_EQ(t.inShielded->Theme(), QLMDark) << "the inner walk goes through refusing panels";
    // The walk enters a refusing panel, but the panel itself still declines the theme.
    EXPECT_EQ(t.shielded->Theme(), QLMBright);
    EXPECT_EQ(t.buttonOnForm->Theme(), QLMDark);
}

TEST(QLMThemeWalks, BottomBarStaysBlue)
{
    QWidget form;
    auto *background = new TQLMBackground(&form);
    // The bar lies on the background and not on the form, so the walk reaches it from inside
    // another panel.
    auto *bar = new TQLMBottomBar(background);
    for (TQLMColorTheme theme : {QLMDark, QLMBright}) {
        ChangeTheme(&form, theme);
        // Sets the theme directly too, in case the walk skipped the bar. The bar keeps reporting
        // the bright theme either way.
        bar->SetTheme(theme);
        EXPECT_EQ(bar->Fill().Color, 0xFF0F4681u);
        EXPECT_EQ(bar->Theme(), QLMBright);
    }
}

TEST(QLMButton, LookFollowsFillingEnablingAndTheme)
{
    struct Case {
        bool filled;
        bool enabled;
        TQLMColorTheme theme;
        // Empty for an outline button, which paints no fill.
        std::optional<TAlphaColor> fill;
        TAlphaColor stroke, text;
    };
    // Enabled buttons take the theme's button colour, 0xFF4B74A1 in bright and 0xFFF39200 in dark,
    // while disabled ones take 0xFF7996B4 in both. A filled button uses that colour for fill and
    // stroke, an outline button for the stroke alone.
    const Case cases[] = {
        {true, true, QLMBright, 0xFF4B74A1, 0xFF4B74A1, 0xFFFFFFFF},
        {true, false, QLMBright, 0xFF7996B4, 0xFF7996B4, 0xFFFFFFFF},
        {true, true, QLMDark, 0xFFF39200, 0xFFF39200, 0xFFFFFFFF},
        {true, false, QLMDark, 0xFF7996B4, 0xFF7996B4, 0xFFFFFFFF},
        // An outline button keeps its own colour for the text in the bright theme, enabled or not.
        {false, true, QLMBright, std::nullopt, 0xFF4B74A1, 0xFF4B74A1},
        {false, false, QLMBright, std::nullopt, 0xFF7996B4, 0xFF4B74A1},
        {false, true, QLMDark, std::nullopt, 0xFFF39200, 0xFFFFFFFF},
        {false, false, QLMDark, std::nullopt, 0xFF7996B4, 0xFFFFFFFF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "filled " << c.filled << " enabled " << c.enabled << " dark "
                                        << (c.theme == QLMDark));
        TQLMButton button;
        button.SetTheme(c.theme);
        button.SetIsFilled(c.filled);
        button.setEnabled(c.enabled);
        // Without a fill the brush kind is all that counts, so no colour is compared.
        if (c.fill) {
            EXPECT_EQ(button.PaintedFill().Kind, TBrushKind::Solid);
            EXPECT_EQ(button.PaintedFill().Color, *c.fill);
        } else {
            EXPECT_EQ(button.PaintedFill().Kind, TBrushKind::None);
        }
        EXPECT_EQ(button.PaintedStroke(), c.stroke);
        EXPECT_EQ(button.PaintedText(), c.text);
    }
}

TEST(QLMButton, CornersAndShadow)
{
    TQLMButton button;
    EXPECT_EQ(button.PaintedRadius(), 3);
    button.SetRounded(true);
    // The radius is half of the height less the outline: (30 - 1) / 2 = 14.5, and with an outline
    // of 2 it is (30 - 2) / 2 = 14.
    EXPECT_DOUBLE_EQ(button.PaintedRadius(), 14.5) << "height 30, outline 1: a pill";
    button.SetOutlineThickness(2);
    EXPECT_DOUBLE_EQ(button.PaintedRadius(), 14);

    EXPECT_TRUE(button.ShadowEffect());
    EXPECT_TRUE(button.Shadow()->isEnabled());
    EXPECT_EQ(button.ShadowTrigger(), "IsPressed=false");
    button.SetIsFilled(false);
    EXPECT_FALSE(button.Shadow()->isEnabled()) << "an outline button has no shadow";
    // The trigger is emptied together with the shadow, so releasing the button has no condition
    // left that would bring the shadow back.
    EXPECT_EQ(button.ShadowTrigger(), "");
    // Switched off first, so that the following call is a real change whatever the property held
    // before.
    button.SetShadowEffect(false);
    button.SetShadowEffect(true);
    EXPECT_TRUE(button.Shadow()->isEnabled()) << "switched on explicitly, whatever the filling";

    button.setDown(true);
    // In Qt, setDown() changes the state without emitting pressed(), so the signal has to be sent
    // by hand. The down state is set first, as it would be in a real press.
    emit button.pressed();
    EXPECT_FALSE(button.Shadow()->isEnabled()) << "no shadow while pressed";
}

TEST(QLMButton, ThemeRefusedAndTextAccessible)
{
    TQLMButton button;
    button.SetCanChangeTheme(false);
    button.SetTheme(QLMDark);
    // This is the bright theme's button colour, so the refused theme has left the painted fill
    // alone.
    EXPECT_EQ(button.PaintedFill().Color, 0xFF4B74A1u);
    button.SetText("ODŚWIEŻ");
    EXPECT_EQ(button.accessibleName(), "ODŚWIEŻ");
}

TEST(QLMParameter, ColoursLayoutAndAccessibility)
{
    TQLMParameter row;
    row.SetLabelText("Numer unikatowy:");
    row.SetValueText("ABC12345678");
    EXPECT_EQ(row.accessibleName(), "Numer unikatowy:");
    EXPECT_EQ(row.accessibleDescription(), "ABC12345678");
    // The value starts at 116 and stops 4 pixels before the row's right edge, which makes it 264
    // wide in a row of 384.
    EXPECT_EQ(row.Value()->geometry(), QRect(116, 0, 384 - 116 - 4, 32));
    EXPECT_EQ(row.Sides(), SideTop);

    struct Case {
        TQLMColorTheme theme;
        // The alert changes the value's colour and nothing else: blue to red in the bright theme,
        // white to orange in the dark one.
        bool alerted;
        TAlphaColor fill, stroke, label, value;
    };
    const Case cases[] = {
        {QLMBright, false, 0xFFE8E8E8, 0xFFCFCFCF, 0xFF7996B4, 0xFF0F4681},
        {QLMBright, true, 0xFFE8E8E8, 0xFFCFCFCF, 0xFF7996B4, 0xFFE30613},
        {QLMDark, false, 0xFF0F4681, 0xFF7996B4, 0xFF7996B4, 0xFFFFFFFF},
        {QLMDark, true, 0xFF0F4681, 0xFF7996B4, 0xFF7996B4, 0xFFF39200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "dark " << (c.theme == QLMDark) << " alerted " << c.alerted);
        row.SetTheme(c.theme);
        row.SetAlerted(c.alerted);
        // Any colour type gives the parameter colours.
        row.SetColorType(QLMButtonColors);
        EXPECT_EQ(row.Fill().Color, c.fill);
        EXPECT_EQ(row.Stroke().Color, c.stroke);
        EXPECT_EQ(row.Label()->palette().color(QPalette::WindowText).rgba(), c.label);
        EXPECT_EQ(row.Value()->palette().color(QPalette::WindowText).rgba(), c.value);
    }
}

TEST(QLMGroup, CaptionFollowsWidthAndTheme)
{
    TQLMGroup group;
    EXPECT_EQ(group.CaptionText(), "TITLE:");
    group.SetCaptionText("DANE SERWISU");
    EXPECT_EQ(group.accessibleName(), "DANE SERWISU");
    // Shown before the resize so that the caption is laid out at once. It keeps 10 pixels on both
    // sides, which gives 300 - 20 = 280.
    group.show();
    group.resize(300, 100);
    EXPECT_EQ(group.CaptionLabel()->geometry().topLeft(), QPoint(10, 10));
    EXPECT_EQ(group.CaptionLabel()->width(), 280);
    EXPECT_EQ(group.CaptionLabel()->palette().color(QPalette::WindowText).rgba(), 0xFF0F4681u);
    group.SetTheme(QLMDark);
    EXPECT_EQ(group.CaptionLabel()->palette().color(QPalette::WindowText).rgba(), 0xFFFFFFFFu);
    EXPECT_EQ(group.Fill().Color, 0xFF0F4681u);
}

// The checks shared by the check box and the radio button, which offer the same members. The size
// argument is the side of the square box in pixels.
template <typename Box> void CheckBoxBehaviour(int size)
{
    QWidget form;
    auto *box = new Box(&form);
    box->SetText("Drukuj logo");
    int changes = 0;
    box->SetOnChange([&](QObject *sender) {
        EXPECT_EQ(sender, box);
        ++changes;
    });
    form.show();
    EXPECT_EQ(box->accessibleName(), "Drukuj logo");
    EXPECT_EQ(box->Label()->Text(), "Drukuj logo");
    // The form is already visible here, so a hidden point really means unchecked.
    EXPECT_FALSE(box->Point()->isVisible());

    // A click on the text toggles the box like one on the box itself.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 10, box->height() / 2));
    // The click went 10 pixels from the right edge, while the box sits at the left, so it can only
    // have hit the text side.
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(box->Point()->isVisible());
    EXPECT_EQ(changes, 1);

    // The box is centred vertically: for instance a height of 30 and a size of 22 put it at y 4.
    // The label follows after a gap of 8, at x 30 for the check box and 32 for the radio button.
    EXPECT_EQ(box->Background()->geometry(), QRect(0, (box->height() - size) / 2, size, size));
    EXPECT_EQ(box->Label()->x(), size + 8);
    // Mirrors the layout: the box moves to the right edge and the label starts at 0. Its text is
    // aligned right so that it still ends next to the box.
    box->SetTextOnTheLeft(true);
    EXPECT_EQ(box->Background()->x(), box->width() - size);
    EXPECT_EQ(box->Label()->x(), 0);
    EXPECT_TRUE(box->Label()->alignment() & Qt::AlignRight);

    // The default type has an entry in the label column alone, blue in bright and white in dark.
    // The box and the point therefore get their colours from elsewhere.
    EXPECT_EQ(box->ColorType(), QLMRadioButtonColors);
    EXPECT_EQ(box->Label()->PaintedColor().rgba(), 0xFF0F4681u);
    box->SetTheme(QLMDark);
    EXPECT_EQ(box->Label()->PaintedColor().rgba(), 0xFFFFFFFFu);
    // Fill and frame match the QLMEditColors pairs. The point inverts against the fill, white on
    // dark and black on bright.
    EXPECT_EQ(box->Background()->Fill().Color, 0xFF232323u);
    EXPECT_EQ(box->Background()->Stroke().Color, 0xFF41678Fu);
    EXPECT_EQ(box->Point()->Fill().Color, 0xFFFFFFFFu);
    // Goes back to bright to show that the parts follow the theme in both directions.
    box->SetTheme(QLMBright);
    EXPECT_EQ(box->Background()->Fill().Color, 0xFFFFFFFFu);
    EXPECT_EQ(box->Point()->Fill().Color, 0xFF000000u);
}

TEST(QLMCheckBox, BoxPointLabelAndTheme)
{
    CheckBoxBehaviour<TQLMCheckBox>(22);
}

TEST(QLMRadioButton, BoxPointLabelAndTheme)
{
    CheckBoxBehaviour<TQLMRadioButton>(24);
    TQLMRadioButton radio;
    radio.SetText("TCP/IP");
    EXPECT_EQ(radio.GetText(), "TCP/IP");
}

TEST(QLMLabel, ThemeAndColourTypeRules)
{
    TQLMLabel label;
    label.SetColorType(QLMGreenOrGreen);
    EXPECT_EQ(label.PaintedColor().rgba(), 0xFF3AAA35u);
    // This type has no label colour. The label remembers the type but keeps the green pair it took
    // before.
    label.SetColorType(QLMEditColors);
    EXPECT_EQ(label.ColorType(), QLMEditColors);
    EXPECT_EQ(label.PaintedColor().rgba(), 0xFF3AAA35u) << "the edit type leaves the text colour";
    label.SetTheme(QLMDark);
    // The bright green 0xFF3AAA35 becomes 0xFF51E549, so the label has kept the whole pair and not
    // just the colour it was showing.
    EXPECT_EQ(label.PaintedColor().rgba(), 0xFF51E549u);
    label.SetCanChangeTheme(false);
    label.SetTheme(QLMBright);
    // Refused while the label is dark, so it stays dark; refusing keeps the current theme and does
    // not reset it.
    EXPECT_EQ(label.Theme(), QLMDark);
    label.SetText("Gotowa");
    EXPECT_EQ(label.accessibleName(), "Gotowa");
}

TEST(QLMBottomBarData, CreateSetsOnlyTheButtonFlags)
{
    // Both Changed flags are set in either pass, while the two values are the inverse of asStatus:
    // true makes both functions unavailable and false makes them available.
    for (bool asStatus : {true, false}) {
        const TBottomBarData data = TBottomBarData::Create(asStatus);
        EXPECT_TRUE(data.AdvancedSettingsAvailableChanged);
        EXPECT_TRUE(data.FiscalizationCreatorAvailableChanged);
        EXPECT_EQ(data.AdvancedSettingsAvailable, !asStatus);
        EXPECT_EQ(data.FiscalizationCreatorAvailable, !asStatus);
        // The device name and the status texts are neither flagged as changed nor filled, so the
        // record says nothing about them.
        EXPECT_FALSE(data.DeviceNameChanged || data.TopStatusLabelTextChanged || data.TopStatusTextChanged ||
                     data.BottomStatusLabelTextChanged || data.BottomStatusTextChanged);
        EXPECT_TRUE(data.DeviceName.isEmpty() && data.TopStatusText.isEmpty() &&
                    data.BottomStatusText.isEmpty());
    }
}
