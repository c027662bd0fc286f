// The main window as the detector's dialog panel: progress while it searches, the interruption by Esc and the
// message when nothing answers.
#include "test_MainFormFixture.h"

#include "DeviceEmulator.h"
#include "FiscalPrinter.Detector.h"
#include "Form.Main.Application.h"

#include <QTcpServer>

using MainFormDetector = MainFormTest;

namespace {

// A loopback port with nothing listening on it.
int ClosedPort()
{
    QTcpServer server;
    // With no port given, the system picks a free one. The server is destroyed on return, which
    // closes the port again, so a connection to the returned number finds no listener.
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

} // namespace

TEST_F(MainFormDetector, FindsTheDeviceWithTheProgressDisplayOfThePanel)
{
    MakeForm();
    DeviceEmulator emulator;
    TCommunication *link = nullptr;
    Form->GetCommunication(link);
    TFiscalPrinterDetector detector(link, Form.get());
    detector.IPAddresses() << "127.0.0.1";
    // The closed port comes first, so the search has to get past a failed attempt before it finds
    // the emulator. One address with two ports makes two attempts, which is the bar's maximum
    // checked below.
    detector.TCPIPPorts() << ClosedPort() << emulator.tcpPort();
    EXPECT_TRUE(detector.Execute());
    Form->LeaveCommunication();
    EXPECT_EQ(detector.TCPIPPort(), emulator.tcpPort());
    EXPECT_FALSE(Dialog().isVisible());
    // Hiding the panel leaves its labels and bar as they were, so the progress display can still
    // be checked after the search.
    EXPECT_EQ(Dialog().QLMLabelDialogCaption->Text(), "POSZUKIWANIE URZĄDZENIA");
    EXPECT_EQ(Dialog().QLMDialogProgressBar->Max(), 2);
}

TEST_F(MainFormDetector, EscStopsTheSearchAndTheErrorReachesThePanel)
{
    MakeForm();
    TCommunication *link = nullptr;
    Form->GetCommunication(link);
    TFiscalPrinterDetector detector(link, Form.get());
    detector.IPAddresses() << "127.0.0.1";
    for (int i = 0; i < 4; ++i)
        detector.TCPIPPorts() << ClosedPort();
    // The key waits in the queue until the search processes events, so it arrives while the ports
    // are being tried.
    QApplication::postEvent(Form.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    // As when the search runs from a button: the exception leaves the handler.
    DeliverGuarded([&] { return detector.Execute(); });
    // DeliverGuarded catches the exception, so this line is reached and the link is given back
    // even though the search was broken off.
    Form->LeaveCommunication();
    EXPECT_TRUE(detector.IPAddress().isEmpty());
    ASSERT_TRUE(Dialog().isVisible());
    EXPECT_EQ(Dialog().QLMLabelDialogCaption->Text(), "BŁĄD!");
    EXPECT_EQ(Dialog().QLMLabelDialogDetails->Text(), "Operacja została przerwana przez użytkownika.");
}

TEST_F(MainFormDetector, NothingFoundIsShownAsAnError)
{
    MakeForm();
    TCommunication *link = nullptr;
    Form->GetCommunication(link);
    TFiscalPrinterDetector detector(link, Form.get());
    detector.IPAddresses() << "127.0.0.1";
    detector.TCPIPPorts() << ClosedPort();
    // An unsuccessful search is an ordinary result: Execute shows the message itself and returns
    // false, without an exception, so no guarded delivery is needed here.
    EXPECT_FALSE(detector.Execute());
    Form->LeaveCommunication();
    ASSERT_TRUE(Dialog().isVisible());
    EXPECT_EQ(Dialog().QLMLabelDialogCaption->Text(), "BŁĄD!");
    EXPECT_TRUE(
        Dialog().QLMLabelDialogText->Text().startsWith("Nie wykryto urządzenia połączonego z siecią."));
}
