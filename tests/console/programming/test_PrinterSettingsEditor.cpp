// The parameter editor on the device emulator over TCP and a pseudo-terminal: the editors of each kind mark
// what they change, "Wyślij" sends the marked rows, "Odbierz" reads all or a range, values outside a list are
// reported in one box, the search, the parameter file through the file chooser (0600), and the password
// rows: masked in the cell, the sent and received views and the link log, real on the wire.
#include "../link/ConsoleLinkOnEmulator.h"
#include "ConsoleControls.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "FileChooser.h"
#include "FramePrinterSettings.h"
#include "LinkLogCapture.h"
#include "MessageBoxes.h"
#include "OperationsDlg.h"
#include "ProgrammingTestSupport.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace console;

namespace {

// Drives the parameter editor as its user does, with a device emulator at the other end of a TCP
// or pseudo-terminal link. A test opens a row's editor by moving the current cell, changes the
// value, sends or reads, and compares the grid with the frames and parameters the emulator holds.
// Values the device should answer with are planted in the emulator before the read. Collecting the
// frames also empties the transcript, so each check sees only what was sent since the one before.
// The network list and the search prompt are static hooks shared by all frames, so tests that set
// them put them back.
QByteArray U(const char *Text)
{
    return ToBytes(QString::fromUtf8(Text));
}

// Picks the frames out of the emulator's transcript in the order they came. "#n" is left out so
// that the tests compare the parameter commands alone.
QList<QByteArray> SentFrames(const DeviceEmulator &Emu)
{
    QList<QByteArray> sent;
    for (const auto &entry : Emu.transcript())
        if (entry.request.kind == EmulatorRequestKind::Frame && entry.request.data != "#n")
            sent.append(entry.request.data);
    return sent;
}

// Waits until Count frames have come or 10 seconds are over, and then returns what is there, so a
// timeout shows up as a failed comparison in the caller.
QList<QByteArray> WaitForFrames(DeviceEmulator &Emu, int Count)
{
    QElapsedTimer waited;
    waited.start();
    while (SentFrames(Emu).size() < Count && waited.elapsed() < 10000)
        QThread::msleep(2);
    // The frames are read again after the emulator is idle: one frame too many is then in the
    // result as well and fails the test instead of slipping into the next check.
    Emu.waitForIdle();
    const QList<QByteArray> sent = SentFrames(Emu);
    Emu.clearTranscript();
    return sent;
}

// Members are built from top to bottom, so the emulator exists before the link that connects to
// it, and the frame goes before both when the test ends.
class PrinterSettingsEditor : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test works with a link that
        // is not connected.
        ASSERT_TRUE(On.Connected);
        On.Link->SetCharacterSet(0);
        Frame.resize(700, 500);
        Frame.show();
        Frame.SetCommunicationObject(On.Link.get());
    }
    // Takes the link out of the frame while both still exist.
    void TearDown() override { Frame.SetCommunicationObject(nullptr); }

    int Row(int Index) const { return ParameterRow(Frame.State()["Grid"], Index); }
    // Reads the widget's text as bytes, so it can be compared with U and with the emulator's
    // values.
    QByteArray Cell(int Index) const { return ToBytes(Frame.Grid->Cell(2, Row(Index))); }
    bool Marked(int Index) const
    {
        return ToBytes(Frame.Grid->Cell(1, Row(Index))) == QByteArray(1, MarkedRow);
    }
    // Selects the value cell, which opens its editor.
    QWidget *OpenEditor(int Index)
    {
        Frame.Grid->setCurrentCell(Row(Index), 0);
        Frame.Grid->setCurrentCell(Row(Index), 2);
        return Frame.ValueEditor();
    }

    TScriptedMessageBoxes Boxes;
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = true}};
    TLinkOnEmulator On{Emu, GetParam()};
    TPrinterSettingsFrame Frame;
};

TEST_P(PrinterSettingsEditor, EditorsMarkWhatTheyChangeAndTheSendCarriesIt)
{
    EXPECT_EQ(Frame.Title->text(), "Ustawianie parametrów pracy drukarki");
    EXPECT_EQ(Frame.Grid->rowCount(), 351);
    // Nothing marked: nothing goes out but the base's last-error read.
    EXPECT_THROW(Frame.ButtonSendClick(), console::ENothingToSend);
    Emu.waitForIdle();
    EXPECT_TRUE(SentFrames(Emu).isEmpty());
    Emu.clearTranscript();

    auto *speed = qobject_cast<QComboBox *>(OpenEditor(13));
    ASSERT_NE(speed, nullptr);
    EXPECT_FALSE(speed->isEditable());
    EXPECT_EQ(speed->count(), 8);
    EXPECT_EQ(speed->currentText(), QString::fromUtf8("3 – 9600"));
    speed->setCurrentIndex(5);
    EXPECT_TRUE(Marked(13));
    // The value is back where it began, but the mark stays: a row counts as changed once its
    // editor has changed it. That is why parameter 13 is in the frame sent below.
    speed->setCurrentIndex(3);
    EXPECT_EQ(Cell(13), U("3 – 9600"));

    auto *mapping = qobject_cast<QComboBox *>(OpenEditor(26));
    ASSERT_NE(mapping, nullptr);
    // The second item has position 1, and the position is what this row sends.
    mapping->setCurrentIndex(1);

    // The checked list: items 1 and 3 give 5.
    auto *header = qobject_cast<QComboBox *>(OpenEditor(141));
    ASSERT_NE(header, nullptr);
    QAbstractItemView *view = header->view();
    // The row starts at 7, which is 1 + 2 + 4. The space key clears the item at index 1, worth 2,
    // and leaves 5.
    view->setCurrentIndex(header->model()->index(1, 0));
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_EQ(header->currentText(), "5");
    EXPECT_EQ(Cell(141), "5");
    EXPECT_TRUE(Marked(141));

    // An edit: its hint is the tool tip; the same value typed again marks nothing.
    auto *edit = qobject_cast<QLineEdit *>(OpenEditor(0));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->toolTip().startsWith("Czas od 0 s do 999 s"));
    edit->selectAll();
    // The input method event puts the whole text in at once. Typed key by key it would pass
    // through "9" and "99", which differ from the cell's value.
    QInputMethodEvent retype;
    retype.setCommitString(QStringLiteral("999"));
    QApplication::sendEvent(edit, &retype);
    EXPECT_FALSE(Marked(0));

    // The SSID row offers the visible networks in an editable list.
    TPrinterSettingsFrame::WiFiNetworks = [] { return QByteArrayList{"Biuro", "Magazyn"}; };
    // The hook is set before the editor opens, so the list holds these two names and not the
    // networks around the machine running the test.
    auto *ssid = qobject_cast<QComboBox *>(OpenEditor(151));
    ASSERT_NE(ssid, nullptr);
    EXPECT_TRUE(ssid->isEditable());
    EXPECT_EQ(ssid->count(), 2);
    EXPECT_EQ(ssid->maxVisibleItems(), 8);
    // A scroll by the scroll bar hides the editor.
    Frame.Grid->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(Frame.ValueEditor(), nullptr);
    TPrinterSettingsFrame::WiFiNetworks = [] { return QByteArrayList(); };

    // A click on the mark column toggles the row.
    Frame.Grid->setCurrentCell(Row(2), 1);
    QTest::keyClick(Frame.Grid, Qt::Key_Space);
    EXPECT_TRUE(Marked(2));
    QTest::keyClick(Frame.Grid, Qt::Key_Space);
    EXPECT_FALSE(Marked(2));

    Frame.ButtonSendClick();
    // Three rows were marked by their editors. Parameter 0 was typed again unchanged and parameter
    // 2 was toggled twice, so neither is in the frame.
    EXPECT_EQ(WaitForFrames(Emu, 1), QList<QByteArray>{"3^c13\r3\r26\r1\r141\r5\r"});
    const EmulatorState state = Emu.state();
    EXPECT_EQ(state.parameters.value(13), "3");
    EXPECT_EQ(state.parameters.value(26), "1");
    EXPECT_EQ(state.parameters.value(141), "5");

    // The header's mark marks every row, and unmarks them again.
    Frame.Grid->horizontalHeader()->sectionClicked(1);
    EXPECT_TRUE(Marked(0) && Marked(363));
    Frame.Grid->horizontalHeader()->sectionClicked(1);
    EXPECT_FALSE(Marked(13) || Marked(363));
    EXPECT_TRUE(Boxes.Requests().isEmpty());
}

TEST_P(PrinterSettingsEditor, ReadsAllOrARangeAndReportsValuesOutsideTheLists)
{
    // The flag stays false until a read has succeeded.
    EXPECT_FALSE(Frame.SettingsRead());
    Emu.withState([](EmulatorState &S) { S.parameters = {{64, "1"}, {9, "7"}, {30, "75"}}; });
    // Reads everything: the request is "^c" with no range in front or behind.
    Frame.ReadSettings();
    EXPECT_EQ(WaitForFrames(Emu, 1), QList<QByteArray>{"^c"});
    EXPECT_TRUE(Frame.SettingsRead());
    EXPECT_EQ(Cell(64), U("1 – 80 mm"));
    EXPECT_EQ(Cell(9), U("7 – definiowana"));
    EXPECT_EQ(Cell(30), "75");
    EXPECT_TRUE(Boxes.Requests().isEmpty());

    // Change, send, read back: the device keeps the value and the row is unmarked again.
    auto *width = qobject_cast<QComboBox *>(OpenEditor(64));
    ASSERT_NE(width, nullptr);
    width->setCurrentIndex(0);
    Frame.ButtonSendClick();
    EXPECT_EQ(WaitForFrames(Emu, 1), QList<QByteArray>{"1^c64\r0\r"});
    // Sending leaves the mark in place. It goes only when the device's own value is read back, as
    // the check after the next read shows.
    EXPECT_TRUE(Marked(64));

    // The two controls are looked up by object name, so renaming them in the frame breaks this
    // test.
    auto *version = Frame.findChild<QComboBox *>(QStringLiteral("CommandVersion"));
    auto *from = Frame.findChild<QLineEdit *>(QStringLiteral("FromParameter"));
    ASSERT_TRUE(version && from);
    EXPECT_FALSE(from->isEnabled());
    // The second command version reads a range, and only then can the first parameter be typed.
    version->setCurrentIndex(1);
    EXPECT_TRUE(from->isEnabled());
    EXPECT_EQ(from->text(), "0");
    Frame.ButtonReadClick();
    // With the fields untouched, the range runs from 0 to 363, the highest parameter, so it still
    // covers the whole table.
    EXPECT_EQ(WaitForFrames(Emu, 1), QList<QByteArray>{"0;1^c0/363/"});
    EXPECT_EQ(Cell(64), U("0 – 57 mm"));
    EXPECT_FALSE(Marked(64));

    // Values outside a list: shown in the cell and reported together.
    Emu.withState([](EmulatorState &S) { S.parameters = {{64, "9"}}; });
    Frame.ButtonReadClick();
    // The returned frames are of no interest here. The call waits for the exchange and empties the
    // transcript for the next check.
    WaitForFrames(Emu, 1);
    EXPECT_EQ(Cell(64), "9 - < poza zakresem >");
    ASSERT_EQ(Boxes.Requests().size(), 1);
    EXPECT_EQ(Boxes.Requests()[0].Caption, "Ostrzeżenie");
    EXPECT_EQ(Boxes.Requests()[0].Text, "Parametr 64 ma wartość poza zakresem.");
    Emu.withState([](EmulatorState &S) { S.parameters = {{64, "9"}, {66, "3"}}; });
    Frame.ButtonReadClick();
    WaitForFrames(Emu, 1);
    ASSERT_EQ(Boxes.Requests().size(), 2);
    // Two parameters still give one box, with the plural wording and the numbers joined by a
    // comma.
    EXPECT_EQ(Boxes.Requests()[1].Text, "Parametry 64, 66 mają wartości poza zakresem.");

    // A marked out-of-range row sends the number it shows: the device keeps its 9.
    Frame.Grid->setCurrentCell(Row(64), 1);
    QTest::keyClick(Frame.Grid, Qt::Key_Space);
    Frame.ButtonSendClick();
    EXPECT_EQ(WaitForFrames(Emu, 1), QList<QByteArray>{"1^c64\r9\r"});
    EXPECT_EQ(Emu.state().parameters.value(64), "9");
}

// Passing over the value column opens each cell's editor and closes it again: with the arrows, a search hit
// and F3 nothing is written back, nothing is marked and nothing is sent, also for an SSID that is no network
// visible from here and a bit mask with bits beyond its list's items.
TEST_P(PrinterSettingsEditor, PassingOverTheEditorsChangesNothing)
{
    // "Ukryta" is not among the networks offered below. In 15 the bits 1, 2 and 4 belong to the
    // list's items and 8 lies beyond them.
    Emu.withState([](EmulatorState &S) { S.parameters = {{151, "Ukryta"}, {141, "15"}}; });
    Frame.ReadSettings();
    WaitForFrames(Emu, 1);
    ASSERT_EQ(Cell(151), "Ukryta");
    ASSERT_EQ(Cell(141), "15");
    TPrinterSettingsFrame::WiFiNetworks = [] { return QByteArrayList{"Biuro", "Magazyn"}; };
    // Counts the marked rows from row 1, past the heading, so a mark set on a neighbouring row is
    // noticed too.
    auto markedRows = [this] {
        int marked = 0;
        for (int row = 1; row < Frame.Grid->rowCount(); ++row)
            marked += ToBytes(Frame.Grid->Cell(1, row)) == QByteArray(1, MarkedRow);
        return marked;
    };

    // The arrows, down over the SSID row, the checked list's row and a list row, as the keys reach the open
    // editor: each editor passes them on to the grid.
    QApplication::setActiveWindow(&Frame);
    for (const int index : {151, 141, 13}) {
        // Starts one row above in the value column, so that the Down key itself carries the cell
        // into the row and opens its editor.
        Frame.Grid->setCurrentCell(Row(index) - 1, 2);
        Frame.Grid->setFocus();
        QTest::keyClick(Frame.Grid, Qt::Key_Down);
        ASSERT_EQ(Frame.Grid->currentRow(), Row(index));
        // All three rows are edited with some kind of combo box, which would change its selection
        // on an arrow key if it kept the key for itself.
        auto *editor = qobject_cast<QComboBox *>(Frame.ValueEditor());
        ASSERT_NE(editor, nullptr) << index;
        if (index != 13)
            EXPECT_EQ(editor->currentText(), index == 151 ? "Ukryta" : "15") << "the editor shows the cell";
        const QString before = Frame.Grid->Cell(2, Row(index));
        editor->setFocus();
        // An editable combo box takes its keys in the inner line edit. The plain list of parameter
        // 13 has none, so there the box itself gets them.
        QWidget *focus = editor->lineEdit() ? static_cast<QWidget *>(editor->lineEdit()) : editor;
        QTest::keyClick(focus, Qt::Key_Down);
        EXPECT_EQ(Frame.Grid->currentRow(), Row(index) + 1) << index;
        // After the move the focus may be in the editor of the row below, whatever its kind. Up
        // goes to the widget that has it, or to the grid if none has.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : Frame.Grid, Qt::Key_Up);
        EXPECT_EQ(Frame.Grid->currentRow(), Row(index)) << index;
        EXPECT_EQ(Frame.Grid->Cell(2, Row(index)), before) << index;
        // Leaves through the label column, which closes the editor and gives it its last chance to
        // write back before the next row is tried.
        Frame.Grid->setCurrentCell(Row(index) + 1, 0);
    }
    // A search hit and F3 over the SSID rows.
    TPrinterSettingsFrame::SearchPrompt = [](QString &Text) {
        Text = QStringLiteral("SSID");
        return true;
    };
    Frame.Grid->setCurrentCell(1, 0);
    Frame.Find->click();
    EXPECT_NE(Frame.ValueEditor(), nullptr);
    // Each F3 leaves one open editor and opens another, the path on which a value might be written
    // back by mistake.
    for (int i = 0; i < 3; ++i) {
        Frame.Grid->setFocus();
        QTest::keyClick(Frame.Grid, Qt::Key_F3);
    }
    Frame.RepeatFind->click();
    TPrinterSettingsFrame::SearchPrompt = nullptr;
    // Closes the last editor before the cells are compared.
    Frame.Grid->setCurrentCell(1, 0);
    EXPECT_EQ(Cell(151), "Ukryta");
    EXPECT_EQ(Cell(141), "15");
    EXPECT_EQ(markedRows(), 0);
    EXPECT_THROW(Frame.ButtonSendClick(), console::ENothingToSend);
    Emu.waitForIdle();
    EXPECT_TRUE(SentFrames(Emu).isEmpty());
    Emu.clearTranscript();

    // What the technician changes goes out: one item of the checked list, the bit beyond the items kept.
    auto *header = qobject_cast<QComboBox *>(OpenEditor(141));
    ASSERT_NE(header, nullptr);
    // Clears the first item, worth 1: 15 becomes 14, which is 2 + 4 + 8. The 8 has no item of its
    // own and has to survive.
    header->view()->setCurrentIndex(header->model()->index(0, 0));
    QTest::keyClick(header->view(), Qt::Key_Space);
    EXPECT_EQ(header->currentText(), "14");
    Frame.Grid->setCurrentCell(1, 0);
    // The change marks its own row and none of those passed over before, so the frame below
    // carries one parameter.
    EXPECT_EQ(markedRows(), 1);
    Frame.ButtonSendClick();
    EXPECT_EQ(WaitForFrames(Emu, 1), QList<QByteArray>{"1^c141\r14\r"});
    EXPECT_EQ(Emu.state().parameters.value(151), "Ukryta");
    TPrinterSettingsFrame::WiFiNetworks = [] { return QByteArrayList(); };
    EXPECT_TRUE(Boxes.Requests().isEmpty());
}

TEST_P(PrinterSettingsEditor, SearchFindsTheNextRowAndWraps)
{
    // The prompt gets the text to search for by reference and returns true to go ahead. In a new
    // frame the text offered is empty.
    TPrinterSettingsFrame::SearchPrompt = [](QString &Text) {
        EXPECT_TRUE(Text.isEmpty());
        Text = QStringLiteral("kontrast");
        return true;
    };
    // The search goes on from the current row, so starting at row 1 fixes the order of the hits.
    Frame.Grid->setCurrentCell(1, 0);
    Frame.Find->click();
    QList<int> found{RowParameter(Frame.State()["Grid"], Frame.Grid->currentRow())};
    EXPECT_EQ(Frame.Grid->currentColumn(), 2);
    EXPECT_NE(Frame.ValueEditor(), nullptr) << "its editor opens";
    // From here the remembered text is used without a new prompt, in three ways: the button, F3
    // and a direct call.
    Frame.RepeatFind->click();
    found.append(RowParameter(Frame.State()["Grid"], Frame.Grid->currentRow()));
    Frame.Grid->setFocus();
    QTest::keyClick(Frame.Grid, Qt::Key_F3);
    found.append(RowParameter(Frame.State()["Grid"], Frame.Grid->currentRow()));
    EXPECT_NE(Frame.ValueEditor(), nullptr) << "the editor opens on the row found again";
    Frame.Search(false);
    found.append(RowParameter(Frame.State()["Grid"], Frame.Grid->currentRow()));
    // The fourth hit is parameter 2 again, since the search goes round to the top after 85.
    EXPECT_EQ(found, (QList<int>{2, 30, 85, 2}));
    TPrinterSettingsFrame::SearchPrompt = nullptr;
}

TEST_P(PrinterSettingsEditor, ParameterFilesThroughTheChooser)
{
    TScriptedFileChooser files;
    const QString name = On.Dir.filePath("ustawienia.cfg");
    auto *speed = qobject_cast<QComboBox *>(OpenEditor(13));
    ASSERT_NE(speed, nullptr);
    speed->setCurrentIndex(7);
    // The answer is queued before the click, because the chooser is asked while the click is still
    // being handled.
    files.Answer(name);
    Frame.findChild<QPushButton *>(QStringLiteral("Save"))->click();
    ASSERT_EQ(files.Requests().size(), 1);
    EXPECT_EQ(files.Requests()[0].Kind, TFileDialogKind::Save);
    EXPECT_EQ(files.Requests()[0].Title, "Do jakiego pliku zapisać parametry pracy drukarki?");
    EXPECT_EQ(files.Requests()[0].DefaultExt, "cfg");
    // Collects the permission bits of the group and of others. None may be set, since the file
    // holds passwords in plain text.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFile::permissions(name) & others, QFileDevice::Permissions()) << "only its owner reads it";
    EXPECT_TRUE(QFile::permissions(name) & QFileDevice::ReadOwner);

    // A second frame with no link: loading a file needs no device.
    TPrinterSettingsFrame other;
    other.show();
    files.Answer(name);
    other.findChild<QPushButton *>(QStringLiteral("Load"))->click();
    EXPECT_EQ(files.Requests()[1].Title, "Z jakiego pliku odczytać parametry pracy drukarki?");
    // The comparison takes in the marks, so the row of parameter 13 has to arrive marked as it was
    // saved.
    EXPECT_EQ(other.State()["Grid"].Cells, Frame.State()["Grid"].Cells);

    // A file that cannot be read: the message, and the grid keeps what it had.
    files.Answer(On.Dir.filePath("brak.cfg"));
    other.findChild<QPushButton *>(QStringLiteral("Load"))->click();
    ASSERT_EQ(Boxes.Requests().size(), 1);
    EXPECT_EQ(Boxes.Requests()[0].Text, "Odczyt parametrów pracy drukarki nie powiódł się...");
    // A failed load must not leave the grid half filled, so all its cells are compared, not just
    // one.
    EXPECT_EQ(other.State()["Grid"].Cells, Frame.State()["Grid"].Cells);
}

// The cell of a row as the grid paints it.
QImage PaintedValue(TPrinterSettingsFrame &Frame, int Row)
{
    // Painting through the delegate into an image of fixed size leaves out scroll position and
    // selection, so two pictures of one row can be compared pixel by pixel.
    QImage image(150, 24, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.widget = Frame.Grid;
    option.palette = Frame.Grid->palette();
    option.font = Frame.Grid->font();
    Frame.Grid->itemDelegate()->paint(&painter, option, Frame.Grid->model()->index(Row, 2));
    return image;
}

TEST_P(PrinterSettingsEditor, PasswordsAreMaskedEverywhereButOnTheWire)
{
    // The capture starts before the first command, so the log is checked for both the send and the
    // read.
    TLinkLogCapture log;
    QPlainTextEdit sent, received;
    On.Link->SentView = &sent;
    On.Link->ReceivedView = &received;
    const QByteArray secret = "Tajne-Haslo-42";
    auto *edit = qobject_cast<QLineEdit *>(OpenEditor(152));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    QAction *reveal = edit->findChild<QAction *>(QStringLiteral("Reveal"));
    ASSERT_NE(reveal, nullptr);
    reveal->trigger();
    // Revealing changes only how the editor shows its text, and only after the action is
    // triggered.
    EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
    QTest::keyClicks(edit, QString::fromLatin1(secret));
    // Closing the editor leaves the value in the grid. The cell holds the real text, which the
    // send needs; the mask is applied when the cell is painted or read aloud.
    Frame.HideEditors();
    EXPECT_TRUE(Marked(152));
    EXPECT_EQ(Cell(152), secret);

    // The cell shows a mask of its own length, whatever the secret.
    const QImage painted = PaintedValue(Frame, Row(152));
    // A secret of 4 characters has to paint exactly like the one of 14, or the cell would give
    // away its length. The real value is put back before the send.
    Frame.Grid->SetCell(2, Row(152), QStringLiteral("inne"));
    EXPECT_EQ(PaintedValue(Frame, Row(152)), painted);
    Frame.Grid->SetCell(2, Row(152), QString::fromLatin1(secret));
    EXPECT_FALSE(Frame.Grid->item(Row(152), 2)->data(Qt::AccessibleTextRole).toString().contains("Tajne"))
        << "assistive technology reads the mask";

    Frame.ButtonSendClick();
    const QList<QByteArray> frames = WaitForFrames(Emu, 1);
    EXPECT_EQ(frames, QList<QByteArray>{"1^c152\r" + secret + "\r"}) << "real on the wire";
    EXPECT_EQ(Emu.state().parameters.value(152), secret);
    EXPECT_FALSE(sent.toPlainText().contains(QString::fromLatin1(secret)))
        << sent.toPlainText().toStdString();
    // The parameter number stays readable, which also proves that the view was filled and did not
    // pass the check above by being empty.
    EXPECT_TRUE(sent.toPlainText().contains("152")) << sent.toPlainText().toStdString();

    // Adds an ordinary parameter next to the stored password, so the answer has one value to show
    // and one to mask.
    Emu.withState([](EmulatorState &S) { S.parameters.insert(13, "3"); });
    Frame.ButtonReadClick();
    WaitForFrames(Emu, 1);
    // The device's answer reaches the cell unmasked; masking touches only the view and the log.
    EXPECT_EQ(Cell(152), secret);
    EXPECT_FALSE(received.toPlainText().contains(QString::fromLatin1(secret)))
        << received.toPlainText().toStdString();
    EXPECT_TRUE(received.toPlainText().contains("13")) << received.toPlainText().toStdString();
    EXPECT_FALSE(log.Text().contains(QString::fromLatin1(secret))) << log.Text().toStdString();
    // The two views are local to this test, so the link has to let go of them before they are
    // destroyed.
    On.Link->SentView = nullptr;
    On.Link->ReceivedView = nullptr;
}

// The operations window reads the parameters the first time their page is shown, and only then.
TEST_P(PrinterSettingsEditor, TheWindowReadsOnce)
{
    Emu.withState([](EmulatorState &S) { S.parameters = {{64, "0"}}; });
    // A small catalogue: each tree entry has a depth and a text with its tag in brackets, and the
    // tag leads to a page and the function that builds its frame. The clock page builds none and
    // serves only as a place to go back to.
    TOperationsCatalogue catalogue;
    catalogue.Tree = {{0, QStringLiteral("[-1]Programowanie")},
                      {1, QStringLiteral("[1]Ustawienie zegara")},
                      {1, QStringLiteral("[74]Parametry pracy drukarki")}};
    catalogue.Pages = {{1, QStringLiteral("SetDateAndTime"), [](QWidget *) { return nullptr; }},
                       {74, QStringLiteral("PrinterSettings"),
                        [](QWidget *Parent) { return new TPrinterSettingsFrame(Parent); }}};
    TOperationsDlg dlg(catalogue, On.Link.get());
    auto *page = dynamic_cast<TPrinterSettingsFrame *>(TOperationsDlg::FrameOf(dlg.FindPageByTag(74)));
    ASSERT_NE(page, nullptr);
    QTreeWidgetItem *folder = dlg.Tree->topLevelItem(0);
    // The parameter page is shown twice with the other page in between, yet the frames below hold
    // a single "^c".
    for (int round = 0; round < 2; ++round) {
        dlg.Tree->setCurrentItem(folder->child(0));
        dlg.Tree->setCurrentItem(folder->child(1));
    }
    EXPECT_EQ(WaitForFrames(Emu, 1), QList<QByteArray>{"^c"});
    EXPECT_TRUE(page->SettingsRead());
    EXPECT_EQ(ToBytes(page->Grid->Cell(2, ParameterRow(page->State()["Grid"], 64))), U("0 – 57 mm"));
    // One box for the two visits, so the second one neither reads nor asks again.
    ASSERT_EQ(Boxes.Requests().size(), 1);
    EXPECT_EQ(Boxes.Requests()[0].Caption, "Odczyt parametrów");
}

INSTANTIATE_TEST_SUITE_P(Links, PrinterSettingsEditor, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &Info) {
                             return Info.param ? "Tcp" : "Pty";
                         });

// With no link the call returns quietly, and the flag stays false so that it does not claim a read
// that never took place.
TEST(PrinterSettingsFrame, ReadSettingsWithoutALinkDoesNothing)
{
    TPrinterSettingsFrame frame;
    EXPECT_NO_THROW(frame.ReadSettings());
    EXPECT_FALSE(frame.SettingsRead());
}

TEST(PrinterSettingsFrame, Pictures)
{
    TPrinterSettingsFrame frame;
    frame.resize(700, 460);
    frame.show();
    // Fails only if the picture cannot be saved. Its contents are not compared with anything.
    EXPECT_TRUE(frame.grab().save(testsupport::outputDir("console-programming") + "/printer-settings.png"));
}

// The checked list's pop-up entries tick and clear every item at once, as one change of the row; the search
// panels turn blue under the pointer and back when it leaves.
TEST(PrinterSettingsFrame, CheckedListEntriesAndSearchPanels)
{
    TPrinterSettingsFrame frame;
    frame.resize(700, 500);
    frame.show();
    const int row = ParameterRow(frame.State()["Grid"], 141);
    // The same two steps as in the fixture's OpenEditor, which a plain test does not have.
    frame.Grid->setCurrentCell(row, 0);
    frame.Grid->setCurrentCell(row, 2);
    auto *list = qobject_cast<QComboBox *>(frame.ValueEditor());
    ASSERT_NE(list, nullptr);
    auto *selectAll = list->findChild<QAction *>(QStringLiteral("SelectAll"));
    auto *deselectAll = list->findChild<QAction *>(QStringLiteral("DeselectAll"));
    ASSERT_TRUE(selectAll && deselectAll);
    EXPECT_EQ(selectAll->text(), QStringLiteral("&Select all"));
    EXPECT_EQ(deselectAll->text(), QStringLiteral("&Deselect all"));
    // The entries hang on both the line edit and the drop-down list, so either one's pop-up can
    // offer them.
    EXPECT_TRUE(list->lineEdit()->actions().contains(selectAll));
    EXPECT_TRUE(list->view()->actions().contains(deselectAll));

    // From the default 7 all bits go at once, and the cell shows "0" rather than an empty text.
    deselectAll->trigger();
    EXPECT_EQ(list->currentText(), QStringLiteral("0"));
    EXPECT_EQ(frame.Grid->Cell(2, row), QStringLiteral("0"));
    EXPECT_EQ(ToBytes(frame.Grid->Cell(1, row)), QByteArray(1, MarkedRow));
    selectAll->trigger();
    // One bit for each item: three items give 8 - 1 = 7.
    const int all = (1 << list->count()) - 1;
    EXPECT_EQ(list->currentText(), QString::number(all));
    EXPECT_EQ(frame.Grid->Cell(2, row), QString::number(all));

    for (QToolButton *panel : {frame.Find, frame.RepeatFind}) {
        const QColor normal = panel->palette().color(QPalette::ButtonText);
        // Were the normal colour blue already, the checks below would pass without any change of
        // colour.
        ASSERT_NE(normal, QColor(Qt::blue));
        // The events are sent straight to the button, so the test does not depend on where the
        // real pointer is.
        QEvent enter(QEvent::Enter), leave(QEvent::Leave);
        QApplication::sendEvent(panel, &enter);
        EXPECT_EQ(panel->palette().color(QPalette::ButtonText), QColor(Qt::blue));
        QApplication::sendEvent(panel, &leave);
        EXPECT_EQ(panel->palette().color(QPalette::ButtonText), normal);
        EXPECT_TRUE(panel->autoRaise()) << "raised only under the pointer, lowered while pressed";
    }
}

} // namespace
