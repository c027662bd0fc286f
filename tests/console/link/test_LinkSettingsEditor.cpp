// The link settings editor (loading with its own defaults, building, copying, searching from it) and the
// progress window (its arithmetic, widening, Esc and the question).
#include "CommConfigEditor.h"
#include "CommonDialogs.h"
#include "ConsoleCommunication.h"
#include "ConsoleFolders.h"
#include "DeviceEmulator.h"
#include "LinkTestSupport.h"
#include "MessageBoxes.h"
#include "ProgressInfo.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace console;

namespace {

// A fixed list in place of the machine's ports; its first entry is the one an unknown port name
// falls back to.
const QStringList Ports{"COM1", "COM2", "/dev/ttyUSB0"};

// Form is built before SetUp replaces the port source, so a test sees the ports of its own source
// only after LoadConfigString. Tests that need other ports set the source first and load
// afterwards.
struct Editor : ::testing::Test {
    // Qt's test mode moves the standard folders to separate places, so the tests keep away from
    // the user's own files. It is set once, before the first editor is built.
    static void SetUpTestSuite() { QStandardPaths::setTestModeEnabled(true); }
    void SetUp() override
    {
        SetSerialPortsSource([] { return Ports; });
    }
    void TearDown() override { SetSerialPortsSource(nullptr); }
    template <typename T> T *C(const char *Name) { return Form.Control<T>(Name); }
    QString Text(const char *Name) { return C<QLineEdit>(Name)->text(); }
    QString Item(const char *Name) { return C<QComboBox>(Name)->currentText(); }
    // The pairs that end each built string when nothing was loaded for them. The two folders are
    // asked for at run time because they differ between machines.
    QString LogPairs()
    {
        return "CreateLog=1;LogFolderName=" + GetAppDataFolder(false) +
               ";DecreaseLogSize=1;ShowLogOnException=1;StorageFolderName=" + GetStorageFolder() +
               ";CheckUpdates=1;";
    }

    TScriptedMessageBoxes Boxes;
    TCommConfigEditor Form;
};

} // namespace

TEST_F(Editor, AnEmptyStringShowsTheSerialPageWithTheEditorsDefaults)
{
    Form.LoadConfigString(QString());
    EXPECT_EQ(C<QTabWidget>("Connections")->currentWidget()->objectName(), "RS232");
    EXPECT_EQ(Item("ConnectionType"), "Port szeregowy");
    EXPECT_EQ(Item("SerialPortSpeed"), "115200");
    // The editor has a default of its own here: 60000, where a new link starts with 10000.
    EXPECT_EQ(Text("SerialPortReadTimeout"), "60000");
    for (const char *box :
         {"LogTransmission", "DecreaseLogSize", "ShowLogOnException", "AutomaticallyCheckUpdates"})
        EXPECT_TRUE(C<QCheckBox>(box)->isChecked()) << box;
    // The port list is the machine's, and the serial example of the defaults on its first port.
    EXPECT_EQ(C<QComboBox>("SerialPortName")->count(), Ports.size());
    EXPECT_EQ(Form.BuildConfigString(),
              "PortName=COM1;DataBits=8;Speed=115200;Parity=N;StopBits=1;FlowControl=N;"
              "ReadTimeout=60000;WriteTimeout=500;DetectionTimeout=500;" +
                  LogPairs());
}

TEST_F(Editor, ComboValuesFallBackToTheDefaultsItem)
{
    // One form takes all the rows, so each load must start from the defaults again: the row with
    // the empty string shows "None" although the row before the last flow control one was "RTS /
    // CTS". Both a word and its letter are understood, as "Odd" and "E" show. A value the list
    // does not offer, such as 4800 or COM9, selects the default item and is not added.
    const struct {
        const char *ConfigString;
        const char *Combo;
        const char *Item;
    } cases[] = {
        {"Parity=Odd;", "SerialPortParity", "Odd"},
        {"Parity=X;", "SerialPortParity", "None"},
        {"Parity=E;", "SerialPortParity", "Even"},
        {"Speed=4800;", "SerialPortSpeed", "115200"},
        {"DataBits=7;", "SerialPortDataBits", "7"},
        {"StopBits=3;", "SerialPortStopBits", "1"},
        {"FlowControl=H;", "SerialPortFlowControl", "RTS / CTS"},
        {"FlowControl=Xon;", "SerialPortFlowControl", "Xon / Xoff"},
        {"", "SerialPortFlowControl", "None"},
        {"PortName=COM9;", "SerialPortName", "COM1"},
        {"PortName=/dev/ttyUSB0;", "SerialPortName", "/dev/ttyUSB0"},
    };
    for (const auto &c : cases) {
        Form.LoadConfigString(QString::fromUtf8(c.ConfigString));
        EXPECT_EQ(Item(c.Combo), c.Item) << c.ConfigString;
    }
}

TEST_F(Editor, TheTCPCopyIsTheQuotedStringAfterTheKey)
{
    // The string names no time-outs, so the 30000, 30000 and 500 in the copy come from the
    // editor's defaults.
    Form.LoadConfigString("PortName=TCP/IP;Host=192.0.2.7;Port=6001;");
    EXPECT_EQ(C<QTabWidget>("Connections")->currentWidget()->objectName(), "TCPIP");
    Form.CopyConfigStringToClipboard();
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith("ConfigString=\"PortName=TCP/IP;Host=")) << copied.toStdString();
    EXPECT_TRUE(copied.endsWith("CheckUpdates=1;\"")) << copied.toStdString();
    EXPECT_EQ(copied, "ConfigString=\"PortName=TCP/IP;Host=192.0.2.7;Port=6001;ConnectionTimeout=30000;"
                      "TCPIPTimeout=30000;TCPIPDetectionTimeout=500;" +
                          LogPairs() + "\"");
    ASSERT_EQ(Boxes.Requests().size(), 1);
    EXPECT_EQ(Boxes.Requests()[0].Text, "Konfiguracja komunikacji została skopiowana do schowka.");

    // Hiding the host takes more than Host out of the string: the three time-out pairs go as well,
    // and only the port remains of the TCP settings.
    Form.SetTCPIPHostVisible(false);
    EXPECT_TRUE(C<QLineEdit>("TCPIPHost")->isHidden());
    EXPECT_EQ(Form.BuildConfigString(), "PortName=TCP/IP;Port=6001;" + LogPairs());
}

TEST_F(Editor, ABuiltStringLoadsBackToItself)
{
    // One string for each kind of link, with its keys in the order the editor writes them, since
    // the comparison is exact. Time-outs such as 1500, 1234 and 900 differ from the defaults, so a
    // value lost in loading would come back as the default and show up.
    const QString cases[] = {
        "PortName=TCP/IP;Host=10.1.2.3;Port=6001;ConnectionTimeout=1500;TCPIPTimeout=2500;"
        "TCPIPDetectionTimeout=700;CreateLog=0;LogFolderName=/tmp/logs/"
        ";DecreaseLogSize=0;ShowLogOnException=1;"
        "StorageFolderName=/tmp/data/;CheckUpdates=0;",
        "PortName=/dev/ttyUSB0;DataBits=7;Speed=38400;Parity=M;StopBits=2;FlowControl=H;ReadTimeout=1234;"
        "WriteTimeout=99;DetectionTimeout=77;CreateLog=1;LogFolderName=/l/;DecreaseLogSize=1;"
        "ShowLogOnException=0;StorageFolderName=/s/;CheckUpdates=1;",
        "PortName=KAVRCommHub;HubChannelID=4;HubChannelName=KRT;HubLinkName=Halvor;KAVRCommHubTimeout=900;"
        "KAVRCommHubDetectionTimeout=300;ConnectToHubAsMaster=0;CreateLog=1;LogFolderName=/l/;"
        "DecreaseLogSize=1;ShowLogOnException=1;StorageFolderName=/s/;CheckUpdates=1;",
    };
    for (const QString &cs : cases) {
        // A new editor for each string, so that no value can be left over from the string before.
        TCommConfigEditor fresh;
        fresh.LoadConfigString(cs);
        EXPECT_EQ(fresh.BuildConfigString(), cs);
    }
}

TEST_F(Editor, DetectionSelectsTheFoundPortAndSpeed)
{
    linktest::FourPorts four(0);
    const QStringList ports = four.ports;
    // The list is captured by value, so the source does not depend on a local variable. It must be
    // in place before the load, which fills the port box the result is later selected in.
    SetSerialPortsSource([ports] { return ports; });
    Form.LoadConfigString(QString());
    Form.show();
    // The whole search runs inside this click, so its box and the selected items can be checked
    // right after it.
    QTest::mouseClick(C<QPushButton>("DetectDevice"), Qt::LeftButton);
    ASSERT_EQ(Boxes.Requests().size(), 1);
    EXPECT_EQ(Boxes.Requests()[0].Text, "Wykryto urządzenie podłączone do portu szeregowego " + ports[3] +
                                            ".\r\nWykryta prędkość komunikacji wynosi 115200 b/s.");
    EXPECT_EQ(Item("SerialPortName"), ports[3]);
    EXPECT_EQ(Item("SerialPortSpeed"), "115200");
}

TEST_F(Editor, EscAndNoLetTheSearchGoOnWithTheEditorOpen)
{
    linktest::FourPorts four(0, 1);
    const QStringList ports = four.ports;
    SetSerialPortsSource([ports] { return ports; });
    Form.LoadConfigString(QString());
    // open() makes the editor modal but returns at once, where exec() would hold the test here.
    Form.open();
    // The answer is queued before the click because the question comes up while the click is still
    // being handled.
    Boxes.Answer(TMessageButton::No);
    // Esc while the search runs goes to the editor, the active modal window; it must not close it.
    QTimer::singleShot(0, [this] { QTest::keyClick(&Form, Qt::Key_Escape); });
    QTest::mouseClick(C<QPushButton>("DetectDevice"), Qt::LeftButton);
    ASSERT_EQ(Boxes.Requests().size(), 2);
    EXPECT_EQ(Boxes.Requests()[0].Text, "Czy rzeczywiście przerwać realizowaną operację?");
    EXPECT_TRUE(Boxes.Requests()[1].Text.startsWith("Wykryto urządzenie"));
    // A rejected dialog has the result 0 too, so it is the visible window that shows Esc did not
    // close the editor.
    EXPECT_TRUE(Form.isVisible());
    EXPECT_EQ(Form.result(), 0);
    EXPECT_EQ(Item("SerialPortName"), ports[1]);
    EXPECT_EQ(Item("SerialPortSpeed"), "115200");
}

TEST_F(Editor, PicturesOfThePages)
{
    Form.LoadConfigString(QString());
    Form.show();
    const QString dir = testsupport::outputDir("link-settings-editor");
    // The connection types serve as indexes into the combo box, so its items must stand in the
    // order of their values. Choosing one also turns the page, and the page's name keeps the three
    // pictures in separate files.
    for (int type : {cctRS232, cctKAVRCommHub, cctTCPIP}) {
        C<QComboBox>("ConnectionType")->setCurrentIndex(type);
        const QString name = C<QTabWidget>("Connections")->currentWidget()->objectName();
        EXPECT_TRUE(Form.grab().save(dir + "/" + name + ".png"));
    }
}

namespace {

// Most of these tests leave the window open, so TearDown hides it, also after a failed check, and
// the next test starts without window or wait cursor. Hiding must be harmless when no window is
// left, as after the first test. Form() asks for the instance each time because the window comes
// and goes.
struct Progress : ::testing::Test {
    void TearDown() override { HideProgressInfo(); }
    TProgressInfoForm *Form() { return TProgressInfoForm::Instance(); }
    TScriptedMessageBoxes Boxes;
};

} // namespace

TEST_F(Progress, OneWindowWithTheWaitCursorWhileItExists)
{
    ShowProgressInfo(5, "Szukam", "");
    TProgressInfoForm *first = Form();
    ShowProgressInfo(5, "Szukam dalej", "port 2");
    EXPECT_EQ(Form(), first);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // One call undoes both shows. Qt stacks override cursors, so a second one set by the second
    // show would still be there afterwards.
    HideProgressInfo();
    EXPECT_EQ(Form(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(Progress, MaximumAndBarFollowTheArithmetic)
{
    ShowProgressInfo(5, "Szukam", "");
    // A maximum of 0 becomes 1, so the position always has something other than zero to be
    // measured against.
    SetProgressMax(0);
    EXPECT_EQ(Form()->Max(), 1);
    SetProgressMax(10);
    SetProgressPosition(10);
    // The bar's parent is the track: at 10 of 10 the bar fills its inner width exactly.
    const int full = Form()->ProgressBar()->parentWidget()->contentsRect().width();
    EXPECT_EQ(Form()->ProgressBar()->width(), full);
    // Lowering the maximum from 10 to 4 pulls the position down with it, so the bar cannot run
    // past its track.
    SetProgressMax(4);
    EXPECT_EQ(Form()->Position(), 4);
    SetProgressPosition(0);
    EXPECT_EQ(Form()->ProgressBar()->width(), 0);
}

TEST_F(Progress, ALongTextWidensTheWindowAndASubTextMovesTheMainTextUp)
{
    ShowProgressInfo(5, "Krótko", "");
    const int width = Form()->width();
    const int centredTop = Form()->MainTextLabel()->y();
    EXPECT_TRUE(Form()->SubTextLabel()->isHidden());
    SetProgressMainText(QString(120, QChar('W')));
    EXPECT_GT(Form()->width(), width);
    // The label has to be at least 40 pixels wider than the text, not just as wide.
    EXPECT_GE(Form()->MainTextLabel()->width() - 40,
              Form()->MainTextLabel()->fontMetrics().horizontalAdvance(QString(120, QChar('W'))));
    // The short text is put back first, so the label's height is compared for the same main text
    // with and without a line below it.
    SetProgressMainText("Krótko");
    SetProgressSubText("port /dev/ttyUSB0");
    EXPECT_FALSE(Form()->SubTextLabel()->isHidden());
    EXPECT_LT(Form()->MainTextLabel()->y(), centredTop);
    // The second line starts right where the main text ends, so the two never overlap.
    EXPECT_EQ(Form()->SubTextLabel()->y(), Form()->MainTextLabel()->y() + Form()->MainTextLabel()->height());
}

TEST_F(Progress, EscIsAskedAboutAtTheNextNewPosition)
{
    // The key press itself only leaves a mark; SetProgressPosition asks the question, and only
    // when the position changes. A search that never moves the bar would therefore not notice Esc.
    ShowProgressInfo(5, "Szukam", "");
    SetProgressPosition(3);
    QTest::keyClick(Form(), Qt::Key_Escape, Qt::ShiftModifier); // not the cancel key
    SetProgressPosition(4);
    EXPECT_TRUE(Boxes.Requests().isEmpty());
    QTest::keyClick(Form(), Qt::Key_Escape);
    SetProgressPosition(4); // the same position asks nothing
    EXPECT_TRUE(Boxes.Requests().isEmpty());
    Boxes.Answer(TMessageButton::No);
    // The mark set at position 4 is still there and the move to 5 brings up the question. After No
    // the new position is taken and the work goes on; another Esc asks again.
    SetProgressPosition(5);
    ASSERT_EQ(Boxes.Requests().size(), 1);
    EXPECT_EQ(Boxes.Requests()[0].Default, TMessageButton::No);
    EXPECT_EQ(Form()->Position(), 5);
    QTest::keyClick(Form(), Qt::Key_Escape);
    Boxes.Answer(TMessageButton::Yes);
    // The exception comes before the new position is stored, so the bar stays at 5.
    EXPECT_THROW(SetProgressPosition(6), EOperationCancelledByUser);
    EXPECT_EQ(Form()->Position(), 5);
}

TEST_F(Progress, PicturesWithAndWithoutSubText)
{
    const QString dir = testsupport::outputDir("progress-window");
    ShowProgressInfo(5, "Poszukiwanie urządzenia - protokół QUELMAR (/dev/ttyUSB0, 115200)...", "");
    // Position 4 of 10 gives a partly filled bar, so that both bar and track can be seen in the
    // picture.
    SetProgressMax(10);
    SetProgressPosition(4);
    EXPECT_TRUE(Form()->grab().save(dir + "/without-subtext.png"));
    SetProgressSubText("Port 1 z 4");
    EXPECT_TRUE(Form()->grab().save(dir + "/with-subtext.png"));
}
