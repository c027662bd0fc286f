// The dialog panel: what each request shows, how its answers reach the callbacks, and the progress display.
#include "test_MainFormFixture.h"

#include "TestSupport.h"

#include <QListWidget>

using DialogPanel = MainFormTest;

TEST_F(DialogPanel, YesRunsOnlyTheCallbackOfTheDialogShownAndClearsIt)
{
    // The dialog routines called below are free functions that work on the main window, so it has
    // to exist before the first of them.
    MakeForm();
    QStringList calls;
    // A question replaced by an input dialog: neither its Yes nor its No may run for the new dialog.
    ShowQuestion(
        "Pierwsze?", "", [&] { calls << "yes1"; }, [&] { calls << "no1"; });
    ReadString("NAZWA", "Podaj nazwę:", "abc", [&](const QString &v) { calls << "read:" + v; });
    // The cursor stands behind the preset text, so typing "d" gives "abcd"; had the text been
    // selected, the answer would be just "d".
    QTest::keyClicks(Dialog().QLMPanelDialogEdit, "d");
    QTest::mouseClick(Dialog().QLMButtonDialogYes, Qt::LeftButton);
    EXPECT_EQ(calls, QStringList{"read:abcd"});
    EXPECT_FALSE(Dialog().isVisible());
    EXPECT_FALSE(Form->PopupsBackgroundFog->isVisible());

    // The same answer once more reaches nothing: the callback was cleared with the panel.
    Dialog().QLMButtonDialogYesClick();
    EXPECT_EQ(calls.size(), 1);

    calls.clear();
    ShowQuestion(
        "Drugie?", "", [&] { calls << "yes2"; }, [&] { calls << "no2"; });
    // Replaces the question before it is answered. Both handlers are then called although this
    // dialog shows no Yes or No, so a callback left behind would enter its name in calls.
    ShowInfo("Informacja", "", false);
    Dialog().QLMButtonDialogNoClick();
    Dialog().QLMButtonDialogYesClick();
    EXPECT_TRUE(calls.isEmpty()) << calls.join(",").toStdString();
}

TEST_F(DialogPanel, CloseButtonAndEscDiscardTheCallbacks)
{
    MakeForm();
    int runs = 0;
    ShowQuestion(
        "Zamknąć?", "", [&] { ++runs; }, [&] { ++runs; });
    QTest::mouseClick(Dialog().QLMButtonCloseDialog, Qt::LeftButton);
    EXPECT_FALSE(Dialog().isVisible());

    ShowQuestion(
        "Zamknąć?", "", [&] { ++runs; }, [&] { ++runs; });
    // Escape must take the same way as the close button above: the dialog goes and neither
    // callback runs.
    Press(Qt::Key_Escape);
    EXPECT_FALSE(Dialog().isVisible());
    // Neither answer of the closed questions survives into a later dialog.
    SelectIndex("WYBÓR", "Pozycja:", {"a", "b"}, 1, 5, [&](int v) { runs += 100 + v; });
    Press(Qt::Key_Return);
    EXPECT_EQ(runs, 101);
}

TEST_F(DialogPanel, ADialogOpenedFromACallbackKeepsItsOwnCallback)
{
    MakeForm();
    QStringList calls;
    ShowQuestion(
        "Dalej?", "",
        [&] {
            calls << "yes";
            // Runs while the Yes of the first dialog is still being handled. The panel has to let
            // go of the old callback before it calls it; clearing afterwards would wipe the one
            // set here, and "read:7" would be missing.
            ReadString("NUMER", "Numer:", "7", [&](const QString &v) { calls << "read:" + v; });
        },
        nullptr);
    Press(Qt::Key_Return);
    ASSERT_TRUE(Dialog().isVisible());
    EXPECT_TRUE(Dialog().QLMPanelDialogEdit->isVisible());
    Press(Qt::Key_Return);
    EXPECT_EQ(calls, (QStringList{"yes", "read:7"}));
}

TEST_F(DialogPanel, EnterAnswersOnlyThroughAVisibleYesOrOK)
{
    MakeForm();
    int yes = 0;
    ShowInfo("Postęp", "", true); // no OK button: Enter does nothing, Esc closes
    // Enter looks for a visible button to answer through. This notice has none, so the key must
    // not close it.
    Press(Qt::Key_Return);
    EXPECT_TRUE(Dialog().isVisible());
    Press(Qt::Key_Escape);
    EXPECT_FALSE(Dialog().isVisible());

    ShowWarning("Uwaga", "szczegóły", false); // OK closes like the close button
    // Key_Enter is the key of the number pad, Key_Return the one of the main block. Both must
    // answer, so the tests use one as well as the other.
    Press(Qt::Key_Enter);
    EXPECT_FALSE(Dialog().isVisible());

    ShowQuestion(
        "Tak?", "", [&] { ++yes; }, nullptr);
    Press(Qt::Key_Enter);
    EXPECT_EQ(yes, 1);
}

TEST_F(DialogPanel, InputDialogsAnswerWithWhatTheUserChose)
{
    MakeForm();
    // -1 is a real answer meaning that no row is selected, so the starting value has to be another
    // one to show that the callback ran.
    int index = -2;
    SelectIndex("WYBÓR", "Pozycja:", {"a", "b", "c"}, 0, 3, [&](int v) { index = v; });
    EXPECT_EQ(Dialog().QLMPanelDialogList->currentRow(), 0);
    // 31 pixels for a row and 8 for the frame around them: three rows give 101.
    EXPECT_EQ(Dialog().QLMPanelDialogListBackground->height(), 3 * 31 + 8);
    Dialog().QLMPanelDialogList->setCurrentRow(2);
    Press(Qt::Key_Return);
    EXPECT_EQ(index, 2);

    // More items than rows: the list shows the rows asked for and scrolls.
    SelectIndex("WYBÓR", "Pozycja:", {"a", "b", "c", "d", "e", "f"}, -1, 4, [&](int v) { index = v; });
    // Six items would need 194 pixels; the four rows asked for limit the height to 132.
    EXPECT_EQ(Dialog().QLMPanelDialogListBackground->height(), 4 * 31 + 8);
    Press(Qt::Key_Return);
    EXPECT_EQ(index, -1);

    QString text;
    SelectOrReadString("PORT", "Port:", {"COM1", "COM3"}, "COM7", 5, [&](const QString &v) { text = v; });
    // COM7 is not among the items, so no row is selected and the default stands in the entry field
    // alone.
    EXPECT_EQ(Dialog().QLMPanelDialogList->currentRow(), -1);
    EXPECT_EQ(Dialog().QLMPanelDialogEdit->text(), "COM7");
    EXPECT_EQ(Dialog().QLMPanelDialogEdit->cursorPosition(), 4);
    // Choosing a row copies its text into the field, replacing COM7. The answer comes from the
    // field and not from the row, so the typed "0" turns COM3 into COM30.
    Dialog().QLMPanelDialogList->setCurrentRow(1);
    EXPECT_EQ(Dialog().QLMPanelDialogEdit->text(), "COM3");
    QTest::keyClicks(Dialog().QLMPanelDialogEdit, "0");
    Dialog().QLMButtonDialogYesClick();
    EXPECT_EQ(text, "COM30");

    // The 99 cannot be a result, so a callback that did not run is told apart from one that
    // delivered something.
    QList<int> checked{99};
    // The order of the given indexes does not matter: {2, 0} checks rows 0 and 2. After the
    // changes below rows 1 and 2 are checked, and they come back in row order.
    GetCheckedIndexes("STAWKI", "Zaznacz:", {"A", "B", "C"}, {2, 0}, 5,
                      [&](const QList<int> &v) { checked = v; });
    QListWidget *list = Dialog().QLMPanelDialogList;
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(list->item(2)->checkState(), Qt::Checked);
    list->item(0)->setCheckState(Qt::Unchecked);
    list->item(1)->setCheckState(Qt::Checked);
    Dialog().QLMButtonDialogYesClick();
    EXPECT_EQ(checked, (QList<int>{1, 2}));

    GetCheckedIndexes("STAWKI", "Zaznacz:", {"A", "B"}, {1}, 5, [&](const QList<int> &v) { checked = v; });
    // The list widget is the same one, refilled, but its items are new, so item(1) has to be
    // fetched again. With the last check removed the callback still runs and delivers an empty
    // list.
    list->item(1)->setCheckState(Qt::Unchecked);
    Dialog().QLMButtonDialogYesClick();
    EXPECT_TRUE(checked.isEmpty());
}

TEST_F(DialogPanel, AnErrorWithoutMainTextShowsItsDetailsRightUnderTheIcon)
{
    MakeForm();
    ShowError("", "Opis błędu", false);
    const int gap = Dialog().QLMImageDialogType->x();
    // bottom() is the last row inside the icon, hence the 1. An icon at 40 with a height of 48
    // ends at 87; the free space starts at 88, and the gap equals the icon's distance from the
    // left edge.
    const int underIcon = Dialog().QLMImageDialogType->geometry().bottom() + 1 + gap;
    EXPECT_FALSE(Dialog().QLMLabelDialogText->isVisible());
    EXPECT_EQ(Dialog().QLMLabelDialogDetails->y(), underIcon);
    EXPECT_EQ(Dialog().QLMLabelDialogCaption->Text(), "BŁĄD!");
    EXPECT_TRUE(Dialog().QLMButtonDialogOK->isVisible());
    EXPECT_FALSE(Dialog().QLMButtonDialogYes->isVisible());
    // Centred in the fog.
    EXPECT_EQ(Dialog().geometry().center().x(), Form->PopupsBackgroundFog->geometry().center().x());

    // A long details text is wrapped to the panel; the panel grows with it.
    const int shortHeight = Dialog().height();
    ShowError("", QString("słowo ").repeated(60), false);
    // The text is about 360 characters without a break of its own, so the line breaks counted here
    // were put in by the wrapping.
    EXPECT_GT(Dialog().QLMLabelDialogDetails->Text().count('\n'), 1);
    EXPECT_LE(Dialog().QLMLabelDialogDetails->width(), Dialog().width() - 2 * gap);
    EXPECT_GT(Dialog().height(), shortHeight);
}

TEST_F(DialogPanel, CloseDuringProgressOnlyAsksTheOperationToStop)
{
    MakeForm();
    ShowProgressInfo("POSZUKIWANIE", "Start...", 0, 4, 0);
    // Starts as true so that the false after the call proves the routine wrote it.
    bool interrupted = true;
    UpdateProgressInfo("Krok 1", 0, 4, 1, interrupted);
    EXPECT_FALSE(interrupted);
    EXPECT_EQ(Dialog().QLMDialogProgressBar->Pos(), 1);
    EXPECT_EQ(Dialog().QLMLabelDialogText->Text(), "Krok 1");

    // The key arrives while the operation lets the window process its events.
    QApplication::postEvent(Form.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    UpdateProgressInfo("Krok 2", 0, 4, 2, interrupted);
    EXPECT_TRUE(interrupted);
    // Escape leaves the panel open, because the operation is still running. It closes when the
    // operation reacts and calls InterruptProgress, which hides the panel and then throws.
    EXPECT_TRUE(Dialog().isVisible());

    try {
        InterruptProgress();
        FAIL() << "no exception";
    } catch (const EInterruptedByUser &e) {
        EXPECT_EQ(e.Message(), "Operacja została przerwana przez użytkownika.");
    }
    EXPECT_FALSE(Dialog().isVisible());
    EXPECT_FALSE(Form->PopupsBackgroundFog->isVisible());

    // A new progress display starts uninterrupted.
    ShowProgressInfo("ODCZYT", "Start...", 0, 10, 0);
    // The Escape of the earlier operation must not carry over, or the new one would stop at its
    // first update.
    EXPECT_FALSE(Form->ProgressInterrupted());
    HideProgressInfo();
    EXPECT_FALSE(Dialog().isVisible());
}

TEST_F(DialogPanel, WithoutMainWindowTheRoutinesDoNothing)
{
    // No window is made in this test, so the routines find no MainForm to work on.
    ASSERT_EQ(MainForm, nullptr);
    int runs = 0;
    ShowQuestion(
        "?", "", [&] { ++runs; }, nullptr);
    ShowInfo("i");
    // Stays true to the end, which shows that the update leaves the caller's variable alone when
    // there is no window.
    bool interrupted = true;
    UpdateProgressInfo("x", 0, 1, 0, interrupted);
    EXPECT_NO_THROW(InterruptProgress());
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(interrupted);
}

TEST_F(DialogPanel, ScreenshotsOfEveryKindInBothThemes)
{
    for (TQLMColorTheme theme : {QLMBright, QLMDark}) {
        MakeForm(theme);
        const QString suffix = theme == QLMBright ? "bright" : "dark";
        // The functions take no arguments, so one loop can open kinds with quite different
        // parameters. The callbacks are null because nothing is answered here.
        const struct {
            const char *Name;
            std::function<void()> Show;
        } kinds[] = {
            {"info", [] { ShowInfo("Zapisano parametry.", "Plik: parametry.cfg", false); }},
            {"warning",
             [] { ShowWarning("Stawki PTU zostały zapisane z ostrzeżeniem.", "Kod 1020", false); }},
            {"error",
             [] {
                 ShowError("", "Utracono połączenie z drukarką. Konieczne jest ponowne jej wykrycie.", false);
             }},
            {"question",
             [] { ShowQuestion("Czy rzeczywiście chcesz zamknąć program?", "", nullptr, nullptr); }},
            {"read-string", [] { ReadString("NUMER", "Podaj identyfikator serwisanta:", "AB12", nullptr); }},
            {"select-index",
             [] {
                 SelectIndex("PORT", "Wybierz port:", {"COM1", "COM3", "COM4"}, 1, 3, nullptr);
             }},
            {"select-or-read",
             [] {
                 SelectOrReadString("HOST", "Adres urządzenia:", {"10.0.0.5", "10.0.0.6"}, "10.0.0.6", 4,
                                    nullptr);
             }},
            {"checked-indexes",
             [] {
                 GetCheckedIndexes("STAWKI", "Zaznacz stawki:", {"A 23%", "B 8%", "C 5%"}, {0, 2}, 3,
                                   nullptr);
             }},
            {"progress",
             [] {
                 ShowProgressInfo("POSZUKIWANIE URZĄDZENIA", "Protokół QUELMAR (COM3, 115200)...", 0, 4, 2);
             }},
        };
        for (const auto &kind : kinds) {
            kind.Show();
            // Lets pending layout and paint events run before the picture is taken.
            QApplication::processEvents();
            const QImage image = Form->grab().toImage();
            // Kind and theme together make the name unique, for example dialog-info-bright.png, so
            // the second theme does not overwrite the first.
            const QString file =
                testsupport::outputDir("screens") + "/dialog-" + kind.Name + "-" + suffix + ".png";
            EXPECT_TRUE(image.save(file)) << file.toStdString();
            // The panel is painted: the pixel in its middle differs from the fog's.
            const QPoint inside = Dialog().geometry().topLeft() + QPoint(Dialog().width() / 2, 20);
            // This point is near the left edge at half the height of the window, where the fog
            // shows and the centred panel does not reach.
            const QPoint outside(5, Form->height() / 2);
            EXPECT_NE(image.pixel(inside), image.pixel(outside)) << kind.Name;
        }
        HideProgressInfo();
        // Destroys the window before the next theme gets its own, so two main windows do not exist
        // at the same time.
        Form.reset();
    }
}
