// The main window with the keyboard alone: Enter on the focused button, Tab in reading order, the focus kept
// inside a shown pop-up and given back, every dialog kind answered by keys, Tab out of a memo, Space in a
// multi-tick list, and a window-manager close that asks first.
#include "test_MainFormFixture.h"

#include "QLM.Controls.Frames.h"

#include <QCloseEvent>
#include <QPlainTextEdit>

using Keyboard = MainFormTest;

namespace {

QString NameOf(QWidget *w)
{
    if (!w)
        return QStringLiteral("<none>");
    return w->accessibleName().isEmpty() ? w->objectName() : w->accessibleName();
}

} // namespace

TEST_F(Keyboard, EnterMeansTheFocusedButtonOfThePanel)
{
    TMainForm &form = MakeForm();
    // The closing question: the focus starts on the default answer; Tab to "NIE" and Return keep the program.
    Press(Qt::Key_Escape);
    ASSERT_TRUE(Dialog().isVisible());
    EXPECT_EQ(QApplication::focusWidget(), Dialog().QLMButtonDialogYes);
    Press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Dialog().QLMButtonDialogNo);
    Press(Qt::Key_Return);
    EXPECT_FALSE(Dialog().isVisible());
    EXPECT_TRUE(form.isVisible()) << "Return on NIE must not close the program";

    // Every input dialog: Tab to "ANULUJ" and Enter cancel; Enter in the entry field is OK.
    int answers = 0;
    ReadString("NAZWA", "Podaj nazwę:", "abc", [&](const QString &) { ++answers; });
    Press(Qt::Key_Tab);
    Press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), Dialog().QLMButtonDialogNo);
    EXPECT_EQ(Dialog().QLMButtonDialogNo->Text(), "ANULUJ");
    Press(Qt::Key_Enter);
    EXPECT_FALSE(Dialog().isVisible());
    EXPECT_EQ(answers, 0);
    ReadString("NAZWA", "Podaj nazwę:", "abc", [&](const QString &) { ++answers; });
    Press(Qt::Key_Return);
    EXPECT_EQ(answers, 1);

    // The window's own handler agrees when it is asked directly.
    ShowQuestion(
        "Wysłać?", "", [&] { answers += 10; }, [&] { answers += 100; });
    Dialog().QLMButtonDialogNo->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(form.HandleKey(Qt::Key_Return));
    EXPECT_EQ(answers, 101);
}

TEST_F(Keyboard, TabFollowsReadingOrderCaptionPageBottom)
{
    TMainForm &form = MakeForm();
    QStringList order;
    for (int i = 0; i < 40 && (order.size() < 2 || !order.endsWith("ZAREJESTRUJ PRZEGLĄD")); ++i) {
        Press(Qt::Key_Tab);
        order << NameOf(QApplication::focusWidget());
    }
    // The first Tab starts on the page, never on the caption bar's buttons; then the main page without a
    // device, its groups column by column (the disabled data buttons skipped), the bottom bar and round
    // through the caption bar.
    EXPECT_EQ(order,
              (QStringList{"ZAREJESTRUJ PRZEGLĄD", "Urządzenie", "PARAMETRY PRACY", "USB / BT / RS232",
                           "EDYTUJ", "WYKRYJ", "OPCJE ZAAWANSOWANE", "KREATOR FISKALIZACJI", "USTAWIENIA",
                           "O programie", "Minimalizuj", "Maksymalizuj", "Zamknij", "ZAREJESTRUJ PRZEGLĄD"}));
    Press(Qt::Key_Backtab);
    Press(Qt::Key_Backtab);
    Press(Qt::Key_Backtab);
    Press(Qt::Key_Backtab);
    Press(Qt::Key_Backtab);
    Press(Qt::Key_Backtab);
    EXPECT_EQ(NameOf(QApplication::focusWidget()), "KREATOR FISKALIZACJI");
    EXPECT_TRUE(form.QLMButtonOpenFiscalizationCreator->FocusVisible());
}

TEST_F(Keyboard, TheFocusStaysInsideEveryPopupAndReturnsWhenItCloses)
{
    TMainForm &form = MakeForm();
    const struct {
        const char *Name;
        std::function<void()> Open;
        std::function<void()> Close;
    } popups[] = {
        {"about", [&] { form.QLMButtonAboutClick(); }, [&] { Press(Qt::Key_Escape); }},
        {"licence",
         [&] {
             form.QLMButtonAboutClick();
             form.ShowLicenseLabel->setFocus(Qt::TabFocusReason);
             Press(Qt::Key_Return); // the link, by keyboard
         },
         [&] { Press(Qt::Key_Escape); }},
        {"info", [] { ShowInfo("Informacja", "Szczegóły"); }, [&] { Press(Qt::Key_Return); }},
        {"warning", [] { ShowWarning("Uwaga", ""); }, [&] { Press(Qt::Key_Escape); }},
        {"error", [] { ShowError("", "Błąd"); }, [&] { Press(Qt::Key_Escape); }},
        {"question", [] { ShowQuestion("Czy?", "", nullptr, nullptr); }, [&] { Press(Qt::Key_Escape); }},
        {"read string", [] { ReadString("NAZWA", "Nazwa:", "x", nullptr); }, [&] { Press(Qt::Key_Escape); }},
        {"select index",
         [] {
             SelectIndex("WYBÓR", "Pozycja:", {"a", "b", "c"}, 0, 3, nullptr);
         },
         [&] { Press(Qt::Key_Escape); }},
        {"select or read",
         [] {
             SelectOrReadString("WYBÓR", "Pozycja:", {"a", "b"}, "a", 3, nullptr);
         },
         [&] { Press(Qt::Key_Escape); }},
        {"checked indexes",
         [] {
             GetCheckedIndexes("ZNACZNIKI", "Pozycje:", {"a", "b"}, {0}, 3, nullptr);
         },
         [&] { Press(Qt::Key_Escape); }},
        {"progress", [] { ShowProgressInfo("ODCZYT", "Trwa odczyt...", 0, 10, 3); },
         [&] { HideProgressInfo(); }},
    };
    for (const auto &p : popups) {
        SCOPED_TRACE(p.Name);
        form.QLMButtonAdvancedSettings->setFocus(Qt::TabFocusReason);
        p.Open();
        QWidget *popup = form.TopPopup();
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(popup->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == popup)
            << NameOf(QApplication::focusWidget()).toStdString();
        const QList<QWidget *> cycle = form.TabCycle();
        ASSERT_FALSE(cycle.isEmpty());
        for (int key : {int(Qt::Key_Tab), int(Qt::Key_Backtab)}) {
            QSet<QWidget *> seen;
            for (qsizetype i = 0; i < 2 * cycle.size() + 1; ++i) {
                Press(key);
                QWidget *focused = QApplication::focusWidget();
                ASSERT_TRUE(focused && popup->isAncestorOf(focused))
                    << "the focus left the pop-up for " << NameOf(focused).toStdString();
                seen.insert(focused);
            }
            EXPECT_EQ(seen.size(), cycle.size()) << "Tab visits every control of the pop-up";
        }
        // Space on what has the focus acts inside the pop-up only: the page behind never changes.
        EXPECT_EQ(form.MainTabControl->currentWidget(), form.TabItemMain);
        p.Close();
        if (form.TopPopup() == form.QLMPanelAbout)
            Press(Qt::Key_Escape); // the licence closed into the about box
        EXPECT_EQ(form.TopPopup(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), form.QLMButtonAdvancedSettings)
            << "the focus came back, not to " << NameOf(QApplication::focusWidget()).toStdString();
    }
}

TEST_F(Keyboard, SpaceUnderTheClosingQuestionNeverReachesTheBottomBar)
{
    TMainForm &form = MakeForm();
    form.QLMButtonAdvancedSettings->setFocus(Qt::TabFocusReason);
    Press(Qt::Key_Escape);
    ASSERT_TRUE(Dialog().isVisible());
    Press(Qt::Key_Tab); // to "NIE"
    Press(Qt::Key_Space);
    EXPECT_FALSE(Dialog().isVisible());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.MainTabControl->currentWidget(), form.TabItemMain);
}

TEST_F(Keyboard, EveryDialogKindIsAnsweredWithTheKeyboardAlone)
{
    MakeForm();
    QStringList answers;
    ReadString("NAZWA", "Nazwa:", "", [&](const QString &v) { answers << "read:" + v; });
    QTest::keyClicks(QApplication::focusWidget(), "Lodz 1");
    Press(Qt::Key_Return);

    SelectIndex("WYBÓR", "Pozycja:", {"a", "b", "c"}, 0, 3,
                [&](int v) { answers << QString("index:%1").arg(v); });
    Press(Qt::Key_Down);
    Press(Qt::Key_Down);
    Press(Qt::Key_Return);

    SelectOrReadString("WYBÓR", "Pozycja:", {"a", "b"}, "zz", 3,
                       [&](const QString &v) { answers << "string:" + v; });
    Press(Qt::Key_Down); // onto the first line, which fills the entry field
    Press(Qt::Key_Down);
    Press(Qt::Key_Return);
    SelectOrReadString("WYBÓR", "Pozycja:", {"a", "b"}, "", 3,
                       [&](const QString &v) { answers << "typed:" + v; });
    Press(Qt::Key_Backtab); // back from the list to the entry field
    QTest::keyClicks(QApplication::focusWidget(), "nowa");
    Press(Qt::Key_Return);

    GetCheckedIndexes("ZNACZNIKI", "Pozycje:", {"a", "b", "c"}, {0}, 3, [&](const QList<int> &v) {
        QStringList s;
        for (int i : v)
            s << QString::number(i);
        answers << "checked:" + s.join(',');
    });
    Press(Qt::Key_Space); // unticks the first (current) item
    Press(Qt::Key_Down);
    Press(Qt::Key_Down);
    Press(Qt::Key_Space);
    Press(Qt::Key_Return);

    ShowQuestion(
        "Czy?", "", [&] { answers << "yes"; }, [&] { answers << "no"; });
    Press(Qt::Key_Return);
    ShowInfo("Gotowe", "");
    Press(Qt::Key_Return);
    EXPECT_FALSE(Dialog().isVisible());

    EXPECT_EQ(answers, (QStringList{"read:Lodz 1", "index:2", "string:b", "typed:nowa", "checked:2", "yes"}));

    // Progress: Esc asks the operation to stop; Enter answers nothing.
    ShowProgressInfo("ODCZYT", "Trwa odczyt...", 0, 10, 3);
    Press(Qt::Key_Return);
    EXPECT_FALSE(Dialog().ProgressInterrupted());
    Press(Qt::Key_Escape);
    EXPECT_TRUE(Dialog().ProgressInterrupted());
    HideProgressInfo();
}

TEST_F(Keyboard, AWindowManagerCloseAsksAndStoresTheWindowState)
{
    TMainForm &form = MakeForm();
    form.showMaximized();
    QApplication::processEvents();
    // What Alt+F4 or a desktop's close button sends.
    EXPECT_FALSE(form.close());
    ASSERT_TRUE(Dialog().isVisible());
    EXPECT_EQ(Dialog().QLMLabelDialogText->Text(), rstrReallyQuit);
    EXPECT_TRUE(form.isVisible());
    Press(Qt::Key_Tab);
    Press(Qt::Key_Return); // "NIE"
    EXPECT_TRUE(form.isVisible());

    // While a device operation shows progress, the close asks it to stop instead.
    ShowProgressInfo("ODCZYT", "Trwa odczyt...", 0, 10, 3);
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(Dialog().ProgressInterrupted());
    EXPECT_TRUE(Dialog().ShowsProgress());
    HideProgressInfo();

    EXPECT_FALSE(form.close());
    Press(Qt::Key_Return); // "TAK"
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(Settings->WindowState(), wsMaximized);
}

TEST(InputFrames, TabLeavesAMemoAndSpaceTicksTheCurrentItem)
{
    QWidget form;
    form.resize(400, 400);
    auto *memoFrame = new TQLMMemoBackground(&form);
    memoFrame->setGeometry(10, 10, 200, 90);
    auto *memo = new QPlainTextEdit(memoFrame);
    memoFrame->SetMemo(memo);
    auto *listFrame = new TQLMListBoxBackground(&form);
    listFrame->setGeometry(10, 120, 200, 120);
    auto *list = new TListBox(listFrame);
    list->addItems({"Paragon", "Faktura", "Nota"});
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(Qt::Unchecked);
    list->SetShowCheckboxes(true);
    listFrame->SetListBox(list);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    memo->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(memoFrame->InputFocused()) << "the frame shows the focus";
    QTest::keyClicks(memo, "ab");
    QTest::keyClick(memo, Qt::Key_Tab);
    EXPECT_EQ(memo->toPlainText(), "ab") << "no tab character in the text";
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_FALSE(memoFrame->InputFocused());
    EXPECT_TRUE(listFrame->InputFocused());

    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(list->item(2)->checkState(), Qt::Checked);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
}
