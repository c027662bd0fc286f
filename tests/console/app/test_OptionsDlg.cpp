// The program settings dialog against the emulator: what its creation sends and applies, the port list, what
// OK and Cancel apply, the second port, the protocol variants, the TCP/IP and hub properties dialogs, and the
// busy guard.
#include "../link/ConsoleLinkOnEmulator.h"
#include "CommHub.Fake.h"
#include "ConsoleBusy.h"
#include "ConsoleControls.h"
#include "FKAVRComHubPropDlg.h"
#include "MessageBoxes.h"
#include "OperationsDlg.h"
#include "OptionsDlgs.h"
#include "TCPOptionsDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace console;

namespace {

// The destructor sets nullptr, not the source that was there before, so these scopes don't stack:
// once an inner one ends, the outer list is gone too. Open a second scope only where nothing after
// it needs the first list.
struct PortSourceScope {
    explicit PortSourceScope(QStringList Names)
    {
        SetSerialPortNamesSource([Names] { return Names; });
    }
    ~PortSourceScope() { SetSerialPortNamesSource(nullptr); }
};

// The raw requests once Expected have arrived (or a short wait for more has passed).
QList<QByteArray> RawRequests(DeviceEmulator &Emu, int Expected)
{
    // Waiting for one request more than expected gives a surplus one time to arrive, so an exact
    // comparison in the caller also catches a command sent twice. With Expected 0 it waits for a
    // first request that should not come.
    Emu.waitForRequests(Expected + 1, 300);
    Emu.waitForIdle();
    QList<QByteArray> raw;
    // The transcript is read, not cleared: the result holds everything since the last
    // clearTranscript, so a caller that counts only new requests must clear first.
    for (const EmulatorTranscriptEntry &e : Emu.transcript())
        raw << e.request.raw;
    return raw;
}

// Runs Act on the modal dialog that opens next.
void OnNextModal(std::function<void(QWidget *)> Act)
{
    // The zero timer fires only when an event loop runs, here the loop of the dialog itself. So
    // this call must come before the blocking one, Act must close the dialog or that call never
    // returns, and whatever Act captures by reference must live until then.
    QTimer::singleShot(0, qApp, [Act] {
        QWidget *modal = QApplication::activeModalWidget();
        // ASSERT leaves only this lambda: the failure is recorded, Act is skipped and the test
        // goes on.
        ASSERT_NE(modal, nullptr);
        Act(modal);
    });
}

void SaveGrab(QWidget *W, const QString &Name)
{
    // The result of save is not checked, so the pictures are for looking at and no test outcome
    // depends on them.
    W->grab().save(QStringLiteral("/tmp/w30/") + Name + QStringLiteral(".png"));
}

// A link with neither port set.
struct TNoPortLink {
    explicit TNoPortLink(IQX210Host *Host = nullptr)
    {
        Ini = std::make_unique<TIniFile>(Dir.filePath(QStringLiteral("QX210Dg.Ini")));
        // The second port comes from the ini file, the printer port from the argument list below,
        // so both have to be set to "Brak".
        Ini->WriteString("Configuration", "CurrPC2Port", "Brak");
        Link = std::make_unique<TQX210>(Ini.get(), QStringList{QStringLiteral("PortName=Brak")}, Host);
    }
    // The order matters: members are destroyed in reverse, so the link goes first, then the ini
    // object it was given as a raw pointer, then the folder holding the file.
    QTemporaryDir Dir;
    std::unique_ptr<TIniFile> Ini;
    std::unique_ptr<TQX210> Link;
};

struct OptionsOnEmulator : ::testing::Test {
    TScriptedMessageBoxes boxes;
    // An empty source keeps the machine's own serial ports out of the tests; the list is then just
    // "Brak" and "TCP/IP".
    PortSourceScope ports{{}};
    DeviceEmulator emu;
};

} // namespace

TEST_F(OptionsOnEmulator, CreationSendsModeZeroOnceAndKeepsThePort)
{
    for (const bool tcp : {true, false}) {
        SCOPED_TRACE(tcp ? "TCP" : "pty not in the port list");
        // The emulator is shared by both rounds, so the first round's requests must go before the
        // second is counted.
        emu.clearTranscript();
        TLinkOnEmulator link(emu, tcp);
        ASSERT_TRUE(link.Connected);
        // Version 2 and character set 0 differ from the 0 and 2 expected below, so the checks
        // prove that creating the dialog changed them.
        link.Link->SetProtocolVersion(2);
        link.Link->SetCharacterSet(0);
        TOptionsDlg dlg(*link.Link);
        EXPECT_EQ(RawRequests(emu, 1), QList<QByteArray>{QByteArray::fromHex("1b50302365383"
                                                                             "91b5c")});
        EXPECT_EQ(link.Link->CharacterSet, 2);
        EXPECT_EQ(link.Link->GetProtocolVersion(), 0);
        // The pty path is not in the port list, as the fixture's source is empty, yet the combo
        // must show it and the link must keep it.
        const QString name = tcp ? QStringLiteral("TCP/IP") : emu.ptyPath();
        EXPECT_EQ(link.Link->PrinterPortName, name);
        EXPECT_EQ(dlg.PortNameCB->currentText(), name);
        EXPECT_EQ(link.Link->IsTCP(), tcp);
        EXPECT_TRUE(boxes.Requests().isEmpty());
    }
}

TEST_F(OptionsOnEmulator, CtrlTabWalksTheShownPagesOnly)
{
    TLinkOnEmulator link(emu, true);
    ASSERT_TRUE(link.Connected);
    TOptionsDlg dlg(*link.Link);
    dlg.show();
    const int hidden = dlg.PageControl->indexOf(dlg.ErrorsTab);
    QList<int> seen;
    // Two presses per page, hidden one included, are enough to go round the shown pages more than
    // once, so a stop or a jump at the wrap shows up.
    for (int i = 0; i < 2 * dlg.PageControl->count(); ++i) {
        QTest::keyClick(dlg.PageControl, Qt::Key_Tab, Qt::ControlModifier);
        seen << dlg.PageControl->currentIndex();
    }
    EXPECT_FALSE(seen.contains(hidden)) << "Ctrl+Tab reached the hidden page";
    // The set drops repeats, so its size is the number of different pages reached: all but the
    // hidden one.
    EXPECT_EQ(QSet<int>(seen.begin(), seen.end()).size(), dlg.PageControl->count() - 1)
        << "Ctrl+Tab stuck on a page";
}

TEST_F(OptionsOnEmulator, WithoutAPortNothingIsSent)
{
    TNoPortLink none;
    TQX210 &link = *none.Link;
    TOptionsDlg dlg(link);
    // The message comes from creating the dialog, before any click. ASSERT protects the [0] below
    // from an empty list.
    ASSERT_EQ(boxes.Requests().size(), 1);
    EXPECT_EQ(boxes.Requests()[0].Text, QStringLiteral("Wybierz port..."));
    EXPECT_TRUE(RawRequests(emu, 0).isEmpty());
    EXPECT_EQ(dlg.PortNameCB->currentText(), QStringLiteral("Brak"));
}

TEST(OptionsPortList, SerialPortsBetweenNoneAndTcp)
{
    // The first case fixes the order by number: as plain text "COM10" would come before "COM2". An
    // empty system list still leaves the two fixed entries.
    const struct {
        QStringList System;
        QStringList List;
    } cases[] = {
        {{"COM10", "COM2", "X"}, {"Brak", "COM2", "COM10", "X", "TCP/IP"}},
        {{}, {"Brak", "TCP/IP"}},
        {{"/dev/ttyUSB1", "/dev/ttyS0"}, {"Brak", "/dev/ttyS0", "/dev/ttyUSB1", "TCP/IP"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.System.join(',').toStdString());
        PortSourceScope scope(c.System);
        EXPECT_EQ(GetPortList(), c.List);
        // Creating the dialog on a link without a port raises a message, which has to be caught
        // here as well.
        TScriptedMessageBoxes boxes;
        TNoPortLink none;
        TQX210 &link = *none.Link;
        TOptionsDlg dlg(link);
        for (QComboBox *combo : {dlg.PortNameCB, dlg.PC2PortNameCB}) {
            QStringList items;
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i);
            EXPECT_EQ(items, c.List);
        }
    }
}

TEST_F(OptionsOnEmulator, OkAppliesTheControlsAndCancelNothingButTheSecondPort)
{
    TLinkOnEmulator link(emu, true);
    ASSERT_TRUE(link.Connected);
    TOptionsDlg dlg(*link.Link);

    // OK with the optional data unticked: both names empty, even with text in the edits.
    dlg.CashNameED->setText(QStringLiteral("Kasa 7"));
    dlg.CashierNameED->setText(QStringLiteral("Żaneta"));
    dlg.CalculateReceiptPrintTimeCB->setChecked(true);
    dlg.DepositCalculationCO->setCurrentIndex(1);
    // -1 is no value the test expects, so the 0 checked below also proves that the signal was
    // emitted.
    int shownMode = -1;
    QObject::connect(&dlg, &TOptionsDlg::ErrorHandlingModeChanged, [&](int m) { shownMode = m; });
    OnNextModal([&](QWidget *) { dlg.OK->click(); });
    EXPECT_TRUE(dlg.Execute());
    EXPECT_TRUE(link.Link->CashDeskName.isEmpty());
    EXPECT_TRUE(link.Link->CashierName.isEmpty());
    EXPECT_TRUE(link.Link->MeasureReceiptTime);
    EXPECT_EQ(link.Link->DepositMethod, 1);
    EXPECT_EQ(shownMode, 0);

    // The edits still hold the texts from the first showing, so the tick alone decides that the
    // names are now applied.
    dlg.UseOptionalDataCB->setChecked(true);
    // Starting from another page makes the switch to the communication page visible.
    dlg.PageControl->setCurrentWidget(dlg.ProtocolsTab);
    OnNextModal([&](QWidget *) {
        EXPECT_EQ(dlg.PageControl->currentWidget(), dlg.CommunicationTab) << "the operations window's hook";
        dlg.OK->click();
    });
    EXPECT_TRUE(dlg.ExecuteCommunication());
    EXPECT_EQ(link.Link->CashDeskName, QByteArray("Kasa 7"));
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the
    // "a" of "aneta" would become part of the escape.
    EXPECT_EQ(link.Link->CashierName, QByteArray("\xaf"
                                                 "aneta"))
        << "Windows-1250 bytes";

    // Cancel: the printer port and the rest stay, a second port chosen meanwhile is selected at once.
    PortSourceScope withPty({emu.ptyPath()});
    // Created after the source has changed, so its lists read "Brak", the pty, "TCP/IP", and index
    // 1 below is the pty.
    TOptionsDlg dlg2(*link.Link);
    OnNextModal([&](QWidget *) {
        dlg2.DepositCalculationCO->setCurrentIndex(0);
        dlg2.UseOptionalDataCB->setChecked(false);
        dlg2.PortNameCB->setEditText(QStringLiteral("Brak"));
        dlg2.PC2PortNameCB->setCurrentIndex(1);
        // Setting the index from code doesn't emit activated, which Qt sends only for a user's
        // choice, so the test emits it by hand.
        emit dlg2.PC2PortNameCB->activated(1);
        EXPECT_TRUE(dlg2.PC2CommSetBt->isEnabled()) << "a serial port has properties";
        dlg2.Cancel->click();
    });
    // Still 1 from the first OK. The cancelled dialog picks 0, so an unchanged 1 shows that Cancel
    // dropped it.
    const int beforeDeposit = link.Link->DepositMethod;
    EXPECT_FALSE(dlg2.Execute());
    EXPECT_EQ(link.Link->DepositMethod, beforeDeposit);
    EXPECT_EQ(link.Link->PrinterPortName, QStringLiteral("TCP/IP"));
    EXPECT_EQ(link.Link->PC2PortName, emu.ptyPath());
    OnNextModal([&](QWidget *) { dlg2.Cancel->click(); });
    dlg2.Execute();
    EXPECT_EQ(dlg2.PC2PortNameCB->currentText(), emu.ptyPath()) << "the next showing keeps the chosen PC2";
}

TEST_F(OptionsOnEmulator, TcpAsSecondPortIsRefusedAndNothingElseChanges)
{
    TLinkOnEmulator link(emu, true);
    ASSERT_TRUE(link.Connected);
    TOptionsDlg dlg(*link.Link);
    // The answer must be queued before the dialog runs, since the message appears while the modal
    // action is being carried out.
    boxes.Answer(TMessageButton::OK);
    OnNextModal([&](QWidget *) {
        dlg.PC2PortNameCB->setCurrentIndex(dlg.PC2PortNameCB->findText(QStringLiteral("TCP/IP")));
        emit dlg.PC2PortNameCB->activated(dlg.PC2PortNameCB->currentIndex());
        EXPECT_FALSE(dlg.PC2CommSetBt->isEnabled());
        dlg.Cancel->click();
    });
    dlg.Execute();
    ASSERT_FALSE(boxes.Requests().isEmpty());
    EXPECT_EQ(boxes.Requests().last().Text, QStringLiteral("Nie można otworzyć portu TCP/IP. Zmień port !"));
    EXPECT_EQ(link.Link->PC2PortName, QStringLiteral("Brak"));
    EXPECT_TRUE(link.Link->IsTCP());
    // The mode command from the dialog's creation must have arrived before the clearing, or it
    // would be counted with the one sent below.
    emu.waitForIdle();
    emu.clearTranscript();
    EXPECT_TRUE(link.Link->Send("0#e"));
    EXPECT_EQ(RawRequests(emu, 1).size(), 1) << "the printer's TCP link still works";
}

TEST_F(OptionsOnEmulator, ProtocolVariantsByTheListsText)
{
    TLinkOnEmulator link(emu, true);
    ASSERT_TRUE(link.Connected);
    TOptionsDlg dlg(*link.Link);
    // The last case's text is not added here, so the dialog must already offer it.
    dlg.ProtocolComboBox->addItems({"HUGIN SVEDA", "VELMORA TAXI", "QUELMAR GANNET", "INNY"});
    const struct {
        const char *Text;
        int Version;
    } cases[] = {{"HUGIN SVEDA", 1},
                 {"VELMORA TAXI", 2},
                 {"QUELMAR GANNET", 3},
                 {"INNY", 0},
                 {"QUELMAR / QUELMAR ZGODNY", 0}};
    // The order counts: "INNY" follows the variant that locks the group, so it also checks that
    // the group is unlocked again.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        link.Link->SetProtocolVersion(0);
        dlg.ProtocolComboBox->setCurrentIndex(dlg.ProtocolComboBox->findText(QLatin1String(c.Text)));
        dlg.OKClick();
        EXPECT_EQ(link.Link->GetProtocolVersion(), c.Version);
        // Variant 3 forces mode 2 and locks the group.
        EXPECT_EQ(dlg.SErMRG->isEnabled(), c.Version != 3);
        if (c.Version == 3) {
            EXPECT_EQ(dlg.SErMRG->ItemIndex(), 2);
        }
    }
}

TEST_F(OptionsOnEmulator, TcpPropertiesShowTheLinksHostAndOkConnects)
{
    TLinkOnEmulator link(emu, false);
    ASSERT_TRUE(link.Connected);
    // Host and port are set to values the emulator doesn't use, so seeing them in the dialog
    // proves they were read from the link.
    link.Link->SetHost(QStringLiteral("10.1.2.3"));
    link.Link->SetTCPPort(6001);
    TOptionsDlg dlg(*link.Link);
    dlg.show();
    SaveGrab(&dlg, QStringLiteral("options-komunikacja"));
    for (const int tab : {2, 3, 4}) {
        dlg.PageControl->setCurrentIndex(tab);
        SaveGrab(&dlg, QStringLiteral("options-tab%1").arg(tab));
    }
    dlg.hide();
    dlg.PortNameCB->setCurrentIndex(dlg.PortNameCB->findText(QStringLiteral("TCP/IP")));
    QString shownHost, shownPort;
    OnNextModal([&](QWidget *w) {
        auto *tcp = qobject_cast<TTCPOptionsDlgs *>(w);
        ASSERT_NE(tcp, nullptr);
        shownHost = tcp->TCPHostEd->text();
        shownPort = tcp->TCPPortEd->text();
        SaveGrab(tcp, QStringLiteral("tcp-options"));
        tcp->TCPHostEd->setText(QStringLiteral("127.0.0.1"));
        // The emulator's real port replaces 6001, so that OK has something to connect to.
        tcp->TCPPortEd->setText(QString::number(emu.tcpPort()));
        tcp->OK->click();
    });
    dlg.CommSetBtClick();
    EXPECT_EQ(shownHost, QStringLiteral("10.1.2.3"));
    EXPECT_EQ(shownPort, QStringLiteral("6001"));
    EXPECT_TRUE(link.Link->IsTCP());
    EXPECT_TRUE(emu.waitForConnections(1)) << "OK connects at once";
    EXPECT_EQ(link.Link->GetHost(), QStringLiteral("127.0.0.1"));

    TTCPOptionsDlgs tcp;
    // Text that is not wholly a number gives 0, not the leading 60.
    tcp.TCPPortEd->setText(QStringLiteral("60x1"));
    EXPECT_EQ(tcp.GetPort(), 0);
}

TEST(HubProperties, TimeOutsReadBackThroughTheLink)
{
    // The link asks its host to show the properties. This one passes the two strings on to the
    // real dialog, which edits them in place, and Version is read at each call, so a case can
    // change it beforehand.
    struct Host : IQX210Host {
        int Version = 0;
        bool ShowHubProperties(QString &Standard, QString &Test) override
        {
            return ShowHubPropertiesDialog(Standard, Test, Version);
        }
    } host;
    TScriptedMessageBoxes boxes;
    auto hub = std::make_shared<TFakeCommHub>();
    // host is declared earlier and so outlives the link that keeps calling it.
    TNoPortLink none(&host);
    TQX210 &link = *none.Link;
    // The provider has to be in place before SelectPort, which needs the hub to put the printer
    // port on it.
    link.HubProvider = [hub] { return hub; };
    link.SelectPort(QStringLiteral("KRT-KRP"), 0);
    ASSERT_TRUE(link.PrinterPortOnHub);
    const struct {
        int Version;
        const char *Standard, *Test;
        const char *Channel, *Name;
        // Empty fields give 10000 and 60000; typed "5000" and "70000" come back as those numbers.
        int StandardTimeout, TestTimeout;
    } cases[] = {
        {0, "", "", "1", "Channel 1", 10000, 60000},
        {2, "5000", "70000", "3", "KRT-KRP", 5000, 70000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Standard);
        host.Version = c.Version;
        OnNextModal([&](QWidget *w) {
            auto *form = qobject_cast<TKAVRCommHubPropForm *>(w);
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->ChannelNumber->text(), QLatin1String(c.Channel));
            EXPECT_EQ(form->ChannelName->text(), QLatin1String(c.Name));
            EXPECT_EQ(form->ClientName->text(), QStringLiteral("Halvor Pl"));
            SaveGrab(form, QStringLiteral("hub-properties"));
            form->StandardTimeoutED->clear();
            form->TestTimeoutED->clear();
            // Typed keys pass through the edit's input checks, which setText would skip. The
            // fields are cleared first, as typing adds to the text already there.
            QTest::keyClicks(form->StandardTimeoutED, QLatin1String(c.Standard));
            QTest::keyClicks(form->TestTimeoutED, QLatin1String(c.Test));
            QTest::keyClicks(form->StandardTimeoutED, QStringLiteral("ab")); // digits only
            form->Button1->click();
        });
        link.ConfigurePort(0);
        // The values travel from the form's edits through the host's strings into the link, and
        // the hub's read timeout must follow the standard one: 5000 in the second case.
        EXPECT_EQ(link.StandardTimeout, c.StandardTimeout);
        EXPECT_EQ(link.TestTimeout, c.TestTimeout);
        EXPECT_EQ(link.HubReadTimeout, c.StandardTimeout);
    }
}

TEST_F(OptionsOnEmulator, OkDuringAPlaybackIsRefusedByTheGuard)
{
    TLinkOnEmulator link(emu, true);
    ASSERT_TRUE(link.Connected);
    TOptionsDlg dlg(*link.Link);
    ASSERT_TRUE(emu.waitForRequests(1)); // the creation's mode command
    emu.waitForIdle();
    emu.clearTranscript();
    dlg.UseOptionalDataCB->setChecked(true);
    {
        // The guard holds the busy state until the block ends, so OKClick must be called inside
        // it.
        TBusyGuard playback;
        ASSERT_TRUE(playback);
        TBusyGuard::TDispatchScope scope; // a click delivered while the playback waits
        dlg.OKClick();
    }
    // Creating the dialog raised no message, so the single one is the refusal.
    ASSERT_EQ(boxes.Requests().size(), 1);
    EXPECT_EQ(boxes.Requests()[0].Text, rstrOperationInProgress);
    EXPECT_TRUE(RawRequests(emu, 0).isEmpty());
    EXPECT_TRUE(link.Link->CashDeskName.isEmpty());
}

TEST_F(OptionsOnEmulator, TheOperationsWindowsOptionsButtonOpensTheCommunicationPageWhileTheDialogLives)
{
    TNoPortLink link;
    {
        TOptionsDlg dlg(*link.Link);
        dlg.ConnectOperationsWindow();
        dlg.PageControl->setCurrentWidget(dlg.ProtocolsTab);
        // Stays false if no dialog opens, or if the wrong dialog or page is shown.
        bool shown = false;
        OnNextModal([&](QWidget *modal) {
            shown = modal == &dlg && dlg.PageControl->currentWidget() == dlg.CommunicationTab;
            dlg.reject();
        });
        ASSERT_TRUE(OptionsHook);
        OptionsHook();
        EXPECT_TRUE(shown);
    }
    // A hook left behind by a dialog that is gone opens nothing.
    OptionsHook();
    // The hook is global, so it is emptied to keep it from later tests.
    OptionsHook = nullptr;
}
