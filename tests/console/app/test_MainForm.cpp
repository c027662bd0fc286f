// The console's main window against the device emulator: the commands it sends itself, the serial-port
// pop-up, the documents it opens and hands the file actions to, the beep gesture, the busy guard during a
// playback and closing with a child that refuses.
#include "MainFormFixture.h"

#include "../ui/ModalAnswers.h"
#include "ConsoleBusy.h"
#include "FDTypDlg.h"
#include "OperationsDlg.h"
#include "RealDisplaySupport.h"
#include "SequenceListForm.h"
#include "TestSupport.h"

#include <QAction>
#include <QActionGroup>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// The two packets differ only in the value inside the inner element, 0 here and 1 below. The
// protocol test compares the received bytes with them exactly, so a changed space or attribute
// quote would fail it.
const QByteArray Xml0 =
    "<pakiet><konfiguracja akcja=\"ustaw\"><ustaw identyfikator=\"5\">0</ustaw></konfiguracja>"
    "</pakiet>";
const QByteArray Xml1 =
    "<pakiet><konfiguracja akcja=\"ustaw\"><ustaw identyfikator=\"5\">1</ustaw></konfiguracja>"
    "</pakiet>";

} // namespace

// ---- pure parts ----

TEST(DailyReportDate, TakesTheTwoDigitYearMonthAndDayOfTheClockText)
{
    // The fields are compared as text, so leading zeros must survive: "2024-03-07 10:15" gives
    // "24", "03" and "07". The daily report test further down expects the same three texts inside
    // the command.
    const struct {
        const char *Clock, *Year, *Month, *Day;
    } cases[] = {
        {"2024-03-07 10:15", "24", "03", "07"},
        {"1999-12-31 23:59", "99", "12", "31"},
        {"2030-01-01 00:00", "30", "01", "01"},
    };
    for (const auto &c : cases) {
        const TDailyReportDate d = DailyReportDate(QString::fromLatin1(c.Clock));
        EXPECT_EQ(d.Year, c.Year) << c.Clock;
        EXPECT_EQ(d.Month, c.Month) << c.Clock;
        EXPECT_EQ(d.Day, c.Day) << c.Clock;
    }
}

TEST(DocumentTypeForFile, TheReceiptFilterOpensAReceiptTheOthersGoByExtension)
{
    // Filter 1 gives type 1 whatever the name, even for ".fv" or no extension. Otherwise the
    // extension decides, without regard to case (".PAR" gives 1), and 0 stands for one that names
    // no document type here, such as ".pgr", ".txt" or none.
    const struct {
        int Filter;
        const char *File;
        int Type;
    } cases[] = {
        {1, "/x/a.par", 1}, {1, "/x/a.fv", 1},  {1, "/x/a", 1}, {2, "/x/a.PAR", 1}, {2, "/x/a.apt", 2},
        {2, "/x/a.fv", 3},  {2, "/x/a.pgr", 0}, {2, "/x/a", 0}, {0, "/x/a.txt", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DocumentTypeForFile(c.Filter, QString::fromLatin1(c.File)), c.Type)
            << c.Filter << " " << c.File;
}

TEST(DocumentTypeForFile, TheReceiptFilterWarnsOfAnotherTypesExtension)
{
    // The text is compared whole: it quotes the file name without its folder and breaks the line
    // with CR LF, so a change to either shows here.
    EXPECT_EQ(
        DocumentTypeMismatchWarning(1, "/x/faktura.fv"),
        QString::fromUtf8("Plik \"faktura.fv\" ma rozszerzenie pliku faktury, a został otwarty jako paragon "
                          "(wybrany filtr plików paragonów).\r\nZapisanie go zapisze paragon w miejsce "
                          "tego pliku."));
    // The upper-case ".APT" checks that the warning, like the type lookup, ignores the case of the
    // extension.
    EXPECT_TRUE(DocumentTypeMismatchWarning(1, "/x/lek.APT").contains("paragonu aptecznego"));
    // These combinations must stay silent: under filter 1 an extension of the receipt's own, none
    // or an unknown one, and under filter 2 any listed file, since there the extension has already
    // picked the type.
    for (const auto &[filter, file] : std::initializer_list<std::pair<int, const char *>>{
             {1, "/x/a.par"}, {1, "/x/a"}, {1, "/x/a.txt"}, {2, "/x/a.fv"}, {2, "/x/a.apt"}})
        EXPECT_TRUE(DocumentTypeMismatchWarning(filter, QString::fromLatin1(file)).isEmpty())
            << filter << " " << file;
}

// ---- commands sent straight from the window ----

TEST_F(MainFormTest, ProtocolSwitchesSendTheXmlPacketUnframedThenTheNativeOneFramed)
{
    // An empty Xml means that the action sends the native frame alone, so the expected number of
    // requests below is 1 for that row and 2 for the others.
    const struct {
        QAction *TMainForm::*Action;
        QByteArray Xml;
        QByteArray Native;
    } cases[] = {
        {&TMainForm::SetQuelmarZgodnyProtocolInPrinter, Xml0, "1^c5\r0\r"},
        {&TMainForm::SetQuelmarProtocolInPrinter, Xml1, "1^c5\r1\r"},
        {&TMainForm::SetXMLProtocolInPrinter, QByteArray(), "1^c5\r2\r"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Native.toStdString());
        // The transcript is emptied for every row, so that the indexes and the count below refer
        // to this action's requests only.
        Emu.clearTranscript();
        (Form.get()->*c.Action)->trigger();
        ASSERT_TRUE(Emu.waitForRequests(c.Xml.isEmpty() ? 1 : 2));
        // Waiting for the expected number proves only that enough arrived. Waiting for idle as
        // well gives a surplus request time to show up before the exact count is checked.
        Emu.waitForIdle();
        const QList<EmulatorTranscriptEntry> t = Emu.transcript();
        ASSERT_EQ(t.size(), c.Xml.isEmpty() ? 1 : 2);
        if (!c.Xml.isEmpty()) {
            EXPECT_EQ(t[0].request.kind, EmulatorRequestKind::Text);
            EXPECT_EQ(t[0].request.raw, c.Xml) << "the XML packet goes without frame and check characters";
        }
        // The native frame is the last request in both shapes of the exchange, after the XML
        // packet or alone, so last() serves all three rows.
        const EmulatorRequest &native = t.last().request;
        EXPECT_EQ(native.kind, EmulatorRequestKind::Frame);
        EXPECT_EQ(native.data, c.Native);
        EXPECT_EQ(native.check, emulator::CheckState::Good);
    }
    // The third row sends no XML, so the emulator still holds the packet of the second row.
    EXPECT_EQ(Emu.state().values.value("xml"), Xml1);
    EXPECT_TRUE(Boxes.Requests().isEmpty());
}

TEST_F(MainFormTest, DailyReportWithoutConfirmationSendsTheDeviceDate)
{
    // A fixed device clock makes the expected command exact: 7 March 2024 must come back as
    // "1;24;03;07#r". The computer's own date would give another text.
    Emu.withState([](EmulatorState &s) { s.setClock(QDateTime(QDate(2024, 3, 7), QTime(10, 15))); });
    Form->ActionDailyReportWithoutConfirmation->trigger();
    // The order matters: "#c" asks the device for its clock, and the report that follows carries
    // the date taken from the reply.
    EXPECT_EQ(Frames(Emu, 2), (QList<QByteArray>{"#c", "1;24;03;07#r"}));
    EXPECT_EQ(Emu.state().values.value("dailyReports"), "1");

    Emu.clearTranscript();
    Form->ActionDailyReportWithConfirmation->trigger();
    EXPECT_EQ(Frames(Emu, 1), (QList<QByteArray>{"#r"})) << "the device asks for the date on its keyboard";
    EXPECT_TRUE(Boxes.Requests().isEmpty());
}

TEST_F(MainFormTest, CashResetPaysOutTheCashInHandAndTheDeviceIsThenAtZero)
{
    // The amount is set in the device and not in the window, so finding 123.45 in the command
    // shows that the window asked the device for it first.
    Emu.withState([](EmulatorState &s) { s.values["cash"] = "123.45"; });
    Form->ActionResetCash->trigger();
    const QList<QByteArray> frames = Frames(Emu, 2);
    // last() must not be called on an empty list, so a command that never arrived has to stop the
    // test here.
    ASSERT_FALSE(frames.isEmpty());
    EXPECT_EQ(frames.last(), "#d123.45/");
    EXPECT_EQ(Emu.state().values.value("cash"), "0.00");

    // A second reset pays out nothing more.
    Emu.clearTranscript();
    // The device now holds 0.00, and the command is still sent, with that amount. An amount
    // remembered from the first reset would appear as "#d123.45/".
    Form->ActionResetCash->trigger();
    EXPECT_EQ(Frames(Emu, 2).last(), "#d0.00/");
    EXPECT_EQ(Emu.state().values.value("cash"), "0.00");
}

TEST_F(MainFormTest, CancelAndDrawerSendTheirCommands)
{
    Form->ActionCancel->trigger();
    Form->ActionOpenDrawer->trigger();
    const QList<QByteArray> frames = Frames(Emu, 2);
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames[0], "0$e");
    EXPECT_TRUE(frames[1].contains("$d")) << frames[1].toStdString();
}

TEST_F(MainFormTest, AFailingCommandIsShownAndTheWindowStays)
{
    // The silent device makes the command fail while it waits for a reply, and the shortened read
    // timeout keeps that wait brief.
    Emu.addFault(EmulatorFault::silence("*", -1));
    Link->SetReadTimeout(300);
    Emu.setStrict(false);
    Form->ActionDailyReportWithoutConfirmation->trigger();
    ASSERT_FALSE(Boxes.Requests().isEmpty()) << "the failure reached no box";
    EXPECT_EQ(Boxes.Requests().last().Kind, console::TMessageKind::Error);
    // A guard still held after the error would make the window refuse the commands that follow, so
    // the failure path has to release it too.
    EXPECT_FALSE(console::TBusyGuard::Busy()) << "the guard was not given back";
    // The clock query did go out, so the error comes from the missing reply and not from a command
    // that was never sent.
    EXPECT_TRUE(Frames(Emu).contains("#c"));
    EXPECT_FALSE(Frames(Emu).contains("1;24;03;07#r"));
}

// ---- the busy guard ----

TEST_F(MainFormTest, DailyReportDuringAPlaybackWaitIsRefused)
{
    console::TOperationsDlg operations(console::TOperationsCatalogue{}, Link.get(), Form.get());
    // The 1200 is the wait that belongs to the sequence. It has to be clearly longer than the 300
    // ms of the timer below, or the click would come after the playback.
    operations.Sequences.push_back(TSequence(QStringLiteral("szuflada"), 1200, "\x1bP1$d \r40\x1b\\"));
    bool fired = false;
    // Nothing between here and the check of fired runs the event loop except the playback itself,
    // so the timer can fire only while PlayBTClick waits. That makes the click a truly nested one.
    QTimer::singleShot(300, Form.get(), [&] {
        fired = true;
        Form->ActionDailyReportWithConfirmation->trigger();
    });
    operations.PlayBTClick(false);
    // Without this check the test could pass for the wrong reason, with no click made and
    // therefore no report sent.
    ASSERT_TRUE(fired);
    ASSERT_EQ(Boxes.Requests().size(), 1);
    EXPECT_EQ(Boxes.Requests()[0].Text, console::rstrOperationInProgress);
    for (const QByteArray &f : Frames(Emu))
        EXPECT_FALSE(f.endsWith("#r")) << "the daily report went out during the playback";
}

// ---- the serial-port pop-up ----

class PortMenuTest : public ConsoleSettingsTest {
protected:
    // Each emulator has a pseudo-terminal of its own and no TCP port. Its path serves as the name
    // of a serial port that can really be opened, so the test can tell by the transcripts which
    // device a command reached.
    DeviceEmulator First{DeviceEmulator::Options{.tcp = false, .tcpPort = 0, .pty = true}};
    DeviceEmulator Second{DeviceEmulator::Options{.tcp = false, .tcpPort = 0, .pty = true}};
};

TEST_F(PortMenuTest, ListsThePlatformNamesChecksTheCurrentOneAndSelectsTheChosenOne)
{
    // The first two names are only list entries and are never opened here. The last two belong to
    // the emulators, the first of which is the current port.
    const QStringList ports = {"/dev/ttyUSB0", "/dev/ttyS1", First.ptyPath(), Second.ptyPath()};
    console::SetSerialPortNamesSource([ports] { return ports; });
    TMainForm form;
    // The link is declared after the form and has it as parent, so it is destroyed first and takes
    // itself off the parent's list of children. In the opposite order the form would delete an
    // object that lives on the stack.
    TQX210 link(form.Settings(), {"PortName=" + First.ptyPath()}, &form);
    form.SetLink(&link);
    ASSERT_EQ(link.PrinterPortName, First.ptyPath());

    QStringList shown, checked;
    bool popped = false;
    // The action triggered below does not return while the menu is open, so the checks and the
    // choice are queued beforehand and run inside the menu's own event loop.
    QTimer::singleShot(100, &form, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // A failed assertion here leaves only the lambda. The flag popped then stays false, and
        // the assertion after the trigger ends the test itself.
        ASSERT_NE(menu, nullptr) << "no pop-up menu";
        popped = true;
        EXPECT_TRUE(form.SelectPortTB->isDown()) << "the button is not shown pressed while the menu is open";
        // The menu opens 4 pixels under the button's lower edge, aligned with its left side,
        // compared in screen coordinates.
        const QPoint below = form.SelectPortTB->mapToGlobal(QPoint(0, form.SelectPortTB->height() + 4));
        EXPECT_EQ(menu->pos(), below);
        QAction *second = nullptr;
        for (QAction *a : menu->actions()) {
            shown << a->text();
            if (a->isChecked())
                checked << a->text();
            if (a->text() == Second.ptyPath())
                second = a;
        }
        ASSERT_NE(second, nullptr);
        // The item is chosen by keyboard, which does not depend on where the menu lies. Return
        // also closes the menu and so lets the trigger below come back.
        menu->setActiveAction(second);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    form.ActionCOMSelect->trigger();
    ASSERT_TRUE(popped);
    EXPECT_FALSE(form.SelectPortTB->isDown());
    // Both names and order must match. The count of 4 in the next check rules out two lists that
    // agree only because both are empty.
    EXPECT_EQ(shown, console::GetSerialPortNames());
    EXPECT_EQ(shown.size(), 4);
    EXPECT_EQ(checked, QStringList{First.ptyPath()});
    EXPECT_TRUE(Boxes.Requests().isEmpty()) << Boxes.Requests().value(0).Text.toStdString();

    // The chosen name itself is opened: the next command reaches the second device, and the menu marks it.
    EXPECT_EQ(link.PrinterPortName, Second.ptyPath());
    EXPECT_TRUE(form.ActionCOMOpen->isChecked());
    EXPECT_FALSE(form.ActionCOMClose->isChecked());
    // Switching ports may have left traffic at the first device. Clearing it makes the empty
    // transcript below mean that the cancel command did not go there.
    First.clearTranscript();
    form.ActionCancel->trigger();
    EXPECT_TRUE(Second.waitForRequests(1));
    EXPECT_EQ(Frames(Second, 1), QList<QByteArray>{"0$e"});
    EXPECT_TRUE(First.transcript().isEmpty());
    QStringList checkedNow;
    for (QAction *a : form.COMMenu->actions())
        if (a->isChecked())
            checkedNow << a->text();
    EXPECT_EQ(checkedNow, QStringList{Second.ptyPath()});

    // Closing the port unchecks every item and shows the buttons as closed.
    form.ActionCOMClose->trigger();
    for (QAction *a : form.COMMenu->actions())
        EXPECT_FALSE(a->isChecked()) << a->text().toStdString();
    EXPECT_FALSE(form.ActionCOMOpen->isChecked());
    EXPECT_TRUE(form.ActionCOMClose->isChecked());
    EXPECT_FALSE(form.ActionCOMReset->isEnabled());

    // A click refused while another operation runs leaves the buttons as the port is.
    {
        // The guard plays the part of a running operation. Both objects end with this block, so
        // the checks after it see the window with nothing running.
        console::TBusyGuard held;
        console::TBusyGuard::TDispatchScope nested;
        // A checkable action changes its own check mark before its handler runs, so a handler that
        // refuses must put the mark back to match the closed port.
        form.ActionCOMOpen->trigger();
    }
    EXPECT_FALSE(form.ActionCOMOpen->isChecked()) << "the refused click left the open button pressed";
    EXPECT_TRUE(form.ActionCOMClose->isChecked());
    // The list of boxes was still empty after the port was chosen, so the single one here is the
    // refusal.
    ASSERT_EQ(Boxes.Requests().size(), 1);
    EXPECT_EQ(Boxes.Requests()[0].Text, console::rstrOperationInProgress);
    // The window must let go of the link before the link is destroyed at the end of the test, or
    // it would be left with a dangling pointer.
    form.SetLink(nullptr);
}

// ---- documents ----

namespace {

// Chooses File under the filter entry at FilterIndex (1-based) in the open dialog, once it shows. The dialog
// may keep itself open while it reads the folder: then it is answered again at the next tick.
void AnswerOpenDialog(const QString &File, int FilterIndex)
{
    // The dialog blocks its caller, so this function must be called before the action that opens
    // it. The timer belongs to no parent and deletes itself once the dialog has closed.
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, File, FilterIndex] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != QLatin1String("OpenDialog"))
            return;
        // The index is 1-based as in the callers' tables, while the list of filters starts at 0.
        dialog->selectNameFilter(dialog->nameFilters().value(FilterIndex - 1));
        // The dialog reads its folder in a thread of its own and returns the file chosen in its list before
        // a typed one: as a person does, go to the file's folder, wait until the list shows the file, choose
        // it there and type its name (on a busy machine the folder comes late, and the file chosen the last
        // time would be taken).
        const QFileInfo info(File);
        // Canonical paths are compared because they resolve symbolic links: a temporary folder
        // reached through a link would otherwise never match, and the folder would be set again at
        // every tick.
        if (dialog->directory().canonicalPath() != info.canonicalPath()) {
            dialog->setDirectory(info.absolutePath());
            return;
        }
        auto *list = dialog->findChild<QListView *>(QStringLiteral("listView"));
        ASSERT_NE(list, nullptr);
        const QAbstractItemModel *model = list->model();
        bool listed = false;
        // The search runs over the rows under the list's root index, which is the folder on show,
        // and stops at the first match. Rows elsewhere in the model do not count.
        for (int row = 0; model && row < model->rowCount(list->rootIndex()) && !listed; ++row)
            listed = model->index(row, 0, list->rootIndex()).data().toString() == info.fileName();
        if (!listed)
            return;
        dialog->selectFile(File);
        // As a person types the path: selectFile leaves a focused name edit alone.
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setText(File);
        // QFileDialog declares accept as protected, while it is public in QDialog. The call is
        // virtual, so the file dialog's own version still runs.
        static_cast<QDialog *>(dialog)->accept();
        // A dialog that is still visible did not take the answer. The timer then keeps running and
        // the whole sequence is tried again after 20 ms.
        if (!dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

void AnswerDocumentType(int Row)
{
    // Queued before the action that opens the dialog. Row is captured by value because the answer
    // runs after this function has returned; a negative row presses Cancel.
    OnModal(QStringLiteral("DocTypesDlg"), {[Row](QWidget *w) {
                auto *dialog = static_cast<console::TDocTypesDlg *>(w);
                if (Row < 0) {
                    Click(w, "Cancel");
                    return;
                }
                dialog->TypesLB->setCurrentRow(Row);
                Click(w, "OK");
            }});
}

} // namespace

TEST_F(MainFormTest, OpenPicksTheEditorByFilterThenByExtensionElseAsks)
{
    // The filter numbers in the table below depend on this order: 1 is the receipt filter and 2 is
    // all files.
    ASSERT_EQ(Form->OpenDialog->nameFilters(), (QStringList{QStringLiteral("Pliki paragonów(*.par)"),
                                                            QStringLiteral("Wszystkie pliki(*.*)")}));
    const QString folder = Dir.filePath("dokumenty");
    QDir().mkpath(folder);
    for (const char *name : {"a.par", "b.apt", "c.fv", "d.txt"})
        testsupport::writeFile(folder + "/" + name, "x");
    const struct {
        const char *File;
        int Filter;
        int Ask; // the row chosen in the document-type dialog, -1 cancelled, -2 not asked
        int OpensType;
    } cases[] = {
        {"a.par", 1, -2, 1}, // the receipt filter opens a receipt editor without asking
        {"b.apt", 2, -2, 2}, // every file: the extension decides
        {"c.fv", 2, -2, 0},  // an invoice: no editor of that type, nothing opens
        {"d.txt", 2, 0, 1},  // an unknown extension asks; "Paragon"
        {"d.txt", 2, -1, 0}, // asked and cancelled
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.File);
        // Opened editors stay open from row to row, so the number of children is compared with the
        // one before the action and not with a fixed number.
        const int before = Children();
        // Cleared so that an editor left from an earlier row cannot pass for the one this row
        // should create.
        TStandInEditor::LastCreated = nullptr;
        AnswerOpenDialog(folder + "/" + c.File, c.Filter);
        if (c.Ask != -2)
            AnswerDocumentType(c.Ask);
        // The number of editors ever created is checked besides the open children, so an editor
        // made and closed again at once would also be noticed.
        const int createdBefore = TStandInEditor::Created;
        Form->ActionFileOpen->trigger();
        if (c.OpensType == 0) {
            EXPECT_EQ(Children(), before);
            EXPECT_EQ(TStandInEditor::Created, createdBefore);
            continue;
        }
        ASSERT_EQ(Children(), before + 1);
        ASSERT_NE(TStandInEditor::LastCreated, nullptr);
        EXPECT_EQ(TStandInEditor::LastCreated->DocumentType(), c.OpensType);
        EXPECT_EQ(TStandInEditor::LastCreated->Log, QStringList{"load " + folder + "/" + c.File});
        EXPECT_EQ(Form->DocumentType, c.OpensType);
    }
    // The folder of the last file opened is where the dialog starts next time.
    Form->close();
    // The settings are read only after the window has closed, through a new object, so the value
    // comes from the file and not from the window's memory.
    EXPECT_EQ(TIniFile(GetSettingsFileName()).ReadString("Configuration", "CurrDir", ""), folder);
}

TEST_F(MainFormTest, ARunThatOpensNoFileKeepsTheStoredFolder)
{
    // The folder has to be stored before the new window is made, because that window reads it
    // while it is being built. The old link is detached and destroyed first, so the old window
    // does not keep a pointer to it.
    TIniFile(GetSettingsFileName()).WriteString("Configuration", "CurrDir", Dir.path());
    Form->SetLink(nullptr);
    Link.reset();
    Form = std::make_unique<TMainForm>();
    EXPECT_EQ(Form->OpenDialog->directory().absolutePath(), QDir(Dir.path()).absolutePath());
    Form->close();
    EXPECT_EQ(TIniFile(GetSettingsFileName()).ReadString("Configuration", "CurrDir", ""), Dir.path());
}

TEST_F(MainFormTest, NewAsksTheTypeAndCancelOpensNothing)
{
    // The counts add up over the rows: cancel and row 2, a type without an editor, leave 0, then
    // row 0 makes it 1 and row 1 makes it 2.
    const struct {
        int Row;
        int Children;
    } cases[] = {{-1, 0}, {2, 0}, {0, 1}, {1, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Row);
        AnswerDocumentType(c.Row);
        Form->ActionFileNew->trigger();
        EXPECT_EQ(Children(), c.Children);
    }
    // The menu items open their type without asking; one with no editor opens nothing.
    Form->ActionFileNewInvoice->trigger();
    EXPECT_EQ(Children(), 2);
    Form->ActionFileNewPharmReceipt->trigger();
    EXPECT_EQ(Children(), 3);
    EXPECT_EQ(TStandInEditor::LastCreated->DocumentType(), 2);
    EXPECT_FALSE(Form->ActionFileNewReceiptGenerator->isVisible());
    EXPECT_FALSE(Form->ActionFileNewReceiptGenerator->isEnabled());
}

TEST_F(MainFormTest, FileActionsGoToTheActiveChild)
{
    Form->show();
    Form->ActionFileNewReceipt->trigger();
    TStandInEditor *first = TStandInEditor::LastCreated;
    Form->ActionFileNewPharmReceipt->trigger();
    TStandInEditor *second = TStandInEditor::LastCreated;
    // The newest child would otherwise be the active one. Activating the older shows that the
    // actions follow the active child and not the last one created.
    Form->MdiArea->setActiveSubWindow(first);

    Form->ActionFileSave->trigger();
    Form->ActionFileSaveAs->trigger();
    first->ChosenName.clear(); // the save dialog cancelled: nothing is saved
    Form->ActionFileSaveAs->trigger();
    Form->ActionFileSend->trigger();
    Form->ActionDatabaseTest->trigger();
    // In order: save chooses a name and saves, save as asks for one and saves, the cancelled save
    // as only asks, and then come the send and the database test. The missing third "save" is the
    // proof of the cancel.
    EXPECT_EQ(first->Log, (QStringList{"choose", "save /tmp/dokument.par", "choose asking",
                                       "save /tmp/dokument.par", "choose asking", "send", "database"}));
    EXPECT_TRUE(second->Log.isEmpty());
    EXPECT_EQ(Form->StatusBar->currentMessage(), rstrDocumentSent) << "sent, never said printed";

    // A send that fails shows its error and says on the status line that it stopped.
    first->SendFailure = QStringLiteral("Drukarka zgłosiła błąd");
    Form->ActionFileSend->trigger();
    ASSERT_EQ(Boxes.Requests().size(), 1);
    EXPECT_EQ(Boxes.Requests()[0].Text, first->SendFailure);
    EXPECT_EQ(Form->StatusBar->currentMessage(), rstrDocumentNotSent);

    // No child: nothing happens.
    Form->MdiArea->closeAllSubWindows();
    Form->ActionFileSend->trigger();
    // The one box is still that of the failed send, so the action without a child added none.
    EXPECT_EQ(Boxes.Requests().size(), 1);
}

TEST_F(MainFormTest, TheChildWindowKeysAndTheCloseEntry)
{
    Form->show();
    // Key events and the focus widget need an active window, so the form is made active before any
    // child is opened.
    QApplication::setActiveWindow(Form.get());
    Form->ActionFileNewReceipt->trigger();
    TStandInEditor *first = TStandInEditor::LastCreated;
    Form->ActionFileNewPharmReceipt->trigger();
    TStandInEditor *second = TStandInEditor::LastCreated;
    ASSERT_EQ(Form->MdiArea->activeSubWindow(), second);
    // A new child lies inside the area.
    const QRect view(QPoint(0, 0), Form->MdiArea->viewport()->size());
    EXPECT_TRUE(view.contains(second->geometry()));
    QWidget *focus = second->findChild<QLineEdit *>();
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(Form->MdiArea->activeSubWindow(), first) << "Ctrl+Tab";
    // Qt reports Tab with Shift as Backtab. The key goes to whatever has the focus now, because
    // the first switch moved it into the other child.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Form->MdiArea->activeSubWindow(), second) << "Ctrl+Shift+Tab";
    // Ctrl+F4 and "Zamknij" in "Okno" close the active child through its close question: a refusal keeps it.
    EXPECT_EQ(Form->ActionWindowClose->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F4));
    EXPECT_TRUE(Form->Window1->actions().contains(Form->ActionWindowClose));
    second->Changed = second->RefuseClose = true;
    Form->ActionWindowClose->trigger();
    EXPECT_TRUE(Form->MdiArea->subWindowList().contains(second));
    second->RefuseClose = false;
    // A closed child may be deleted only later, from the event loop. The guarded pointer turns
    // null when that happens, so the wait below never touches a deleted object.
    QPointer<QMdiSubWindow> closing(second);
    Form->ActionWindowClose->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !closing; }, 1000)) << "the child stays";
    EXPECT_EQ(Form->MdiArea->subWindowList(), QList<QMdiSubWindow *>{first});
}

TEST_F(MainFormTest, ClosingWithAChildThatRefusesKeepsTheProgram)
{
    Form->show();
    Form->ActionFileNewReceipt->trigger();
    TStandInEditor *changed = TStandInEditor::LastCreated;
    changed->Changed = changed->RefuseClose = true;
    Form->ActionFileNewReceipt->trigger();
    EXPECT_EQ(Children(), 2);

    EXPECT_FALSE(Form->close());
    EXPECT_TRUE(Form->isVisible());
    // The children are asked one by one, so a refusal does not bring back the one that has already
    // closed. The window as a whole stays open all the same.
    EXPECT_EQ(Children(), 1) << "the child that agreed closes, the refusing one stays";
    EXPECT_EQ(Form->MdiArea->subWindowList().value(0), changed);

    Form->ActionFileExit->trigger();
    EXPECT_TRUE(Form->isVisible()) << "\"Koniec\" closed over the refusal";

    changed->RefuseClose = false;
    EXPECT_TRUE(Form->close());
    EXPECT_EQ(Children(), 0);
}

// ---- the window's own parts ----

TEST_F(MainFormTest, CaptionHelpAndTheHiddenActionsAtCreation)
{
    EXPECT_TRUE(Form->windowTitle().startsWith(rstrMainFormCaption));
    EXPECT_GT(Form->windowTitle().size(), rstrMainFormCaption.size()) << "no version text";
    EXPECT_TRUE(Form->ActionSettings->toolTip().startsWith("Ustawienia programu:"));
    for (QAction *a : {Form->ActionHelpContents, Form->ActionHelpOn, Form->AdvEditor})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_FALSE(Form->HelpOnTB->isEnabled());
    EXPECT_FALSE(Form->SeqBT->isVisible());
    EXPECT_FALSE(Form->SelectMKI->isVisible());
    EXPECT_TRUE(Form->SelectPLK->isChecked());

    // Triggering from code works although the action is not shown. The link's version follows it,
    // to 1 here and back to 0 below, and the check mark moves along.
    Form->SelectMKI->trigger();
    EXPECT_EQ(Link->PrinterVersion, 1);
    EXPECT_TRUE(Form->SelectMKI->isChecked());
    Form->SelectPLK->trigger();
    EXPECT_EQ(Link->PrinterVersion, 0);
    EXPECT_FALSE(Form->SelectMKI->isChecked());
}

TEST_F(MainFormTest, TheHiddenSequencesActionOpensTheSequenceListInTheArea)
{
    const int before = static_cast<int>(Form->MdiArea->subWindowList().size());
    Form->Seqac->trigger();
    const QList<QMdiSubWindow *> windows = Form->MdiArea->subWindowList();
    ASSERT_EQ(windows.size(), before + 1);
    // The list is in order of creation by default, so the last entry is the window just opened.
    EXPECT_TRUE(qobject_cast<TSequetionForm *>(windows.back()));
}

TEST_F(MainFormTest, ADoubleClickOnTheFreeAreaOpensTheLinkSettingsEditor)
{
    Form->show();
    bool opened = false;
    // The editor is modal and holds up the double click until it closes, so its answer is prepared
    // first. No child is open, so the point clicked below lies on the free area.
    OnModal(QStringLiteral("TCommConfigEditor"), {[&](QWidget *w) {
                opened = true;
                static_cast<QDialog *>(w)->reject();
            }});
    QTest::mouseDClick(Form->MdiArea->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(opened);
}

// ---- the beep gesture ----

namespace {

// When each BEL arrived (wall clock).
QList<QDateTime> BeepTimes(const DeviceEmulator &Emu)
{
    QList<QDateTime> times;
    // Only a request made of exactly one BEL byte counts. Two bytes received together as one
    // request would not match, so the count also shows that the beeps were sent apart.
    for (const EmulatorTranscriptEntry &e : Emu.transcript())
        if (e.request.kind == EmulatorRequestKind::Text && e.request.raw == "\x07")
            times << e.time;
    return times;
}

} // namespace

TEST_F(MainFormTest, TwoShiftCtrlPressesRightOfHelpBeepThreeTimesTwoSecondsLater)
{
    Form->show();
    QToolBar *bar = Form->ToolBar1;
    // The points lie 40 pixels past the help button's right edge and 5 before its left edge, at
    // half the bar's height. The presses go straight to the bar, and the assertion below makes
    // sure that the right one really falls within it.
    const QPoint right(Form->HelpOnTB->geometry().right() + 40, bar->height() / 2);
    const QPoint left(Form->HelpOnTB->geometry().left() - 5, bar->height() / 2);
    const Qt::KeyboardModifiers both = Qt::ShiftModifier | Qt::ControlModifier;
    ASSERT_LT(right.x(), bar->width());

    // Presses that do not count: left of the help button, or without both keys.
    QTest::mousePress(bar, Qt::LeftButton, both, left);
    QTest::mousePress(bar, Qt::LeftButton, Qt::ControlModifier, right);
    QTest::mousePress(bar, Qt::LeftButton, Qt::ShiftModifier, right);
    EXPECT_EQ(Form->BeepGesture.State(), TBeepGesture::Idle);
    // One counting press: nothing audible.
    QTest::mousePress(bar, Qt::LeftButton, both, right);
    EXPECT_EQ(Form->BeepGesture.State(), TBeepGesture::FirstPress);
    // Longer than the two seconds of the gesture, so a timer wrongly started by the first press
    // alone would have beeped by now.
    QTest::qWait(2300);
    EXPECT_TRUE(BeepTimes(Emu).isEmpty());

    // The second one starts the timer; presses while it runs change nothing.
    const QDateTime pressed = QDateTime::currentDateTime();
    QTest::mousePress(bar, Qt::LeftButton, both, right);
    EXPECT_TRUE(Form->BeepTimer->isActive());
    QTest::qWait(500);
    QTest::mousePress(bar, Qt::LeftButton, both, right);
    QTest::mousePress(bar, Qt::LeftButton, both, right);
    // The gesture returns to idle after its last beep. With a first beep by 3000 ms and two gaps
    // of at most 1200 ms that is about 5.4 seconds, well within the limit of 8.
    ASSERT_TRUE(realdisplay::WaitFor([&] { return Form->BeepGesture.State() == TBeepGesture::Idle; }, 8000));
    Emu.waitForIdle();
    const QList<QDateTime> beeps = BeepTimes(Emu);
    ASSERT_EQ(beeps.size(), 3) << "three BEL bytes, each on its own";
    EXPECT_EQ(Emu.state().values.value("beeps"), "3");
    EXPECT_GE(pressed.msecsTo(beeps[0]), 1900) << "the first beep came before the two seconds";
    EXPECT_LE(pressed.msecsTo(beeps[0]), 3000);
    for (int i = 1; i < 3; ++i) {
        EXPECT_GE(beeps[i - 1].msecsTo(beeps[i]), 600) << i;
        EXPECT_LE(beeps[i - 1].msecsTo(beeps[i]), 1200) << i;
    }
    EXPECT_FALSE(Form->BeepTimer->isActive());

    // A beep that finds another operation running is left out without a word.
    QTest::mousePress(bar, Qt::LeftButton, both, right);
    QTest::mousePress(bar, Qt::LeftButton, both, right);
    Emu.clearTranscript();
    {
        console::TBusyGuard held;
        // Without a guard really taken there would be no running operation, and the silence
        // checked below would prove nothing.
        ASSERT_TRUE(held);
        console::TBusyGuard::TDispatchScope nested;
        // The gesture still runs through to idle while its beeps are left out. The guard must be
        // held until then, or a late beep could go out.
        ASSERT_TRUE(
            realdisplay::WaitFor([&] { return Form->BeepGesture.State() == TBeepGesture::Idle; }, 8000));
    }
    EXPECT_TRUE(BeepTimes(Emu).isEmpty());
    EXPECT_TRUE(Boxes.Requests().isEmpty());
}
