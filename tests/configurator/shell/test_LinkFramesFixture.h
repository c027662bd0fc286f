#pragma once

// The link settings frames hosted on the main window's main page, over the window's temporary program folder
// and INI file. The network search of every frame made here sends nothing: its addresses, trigger, table and
// clock are the test's own until a test replaces them.

#include "test_MainFormFixture.h"

#include "Common.IniFile.h"
#include "Frame.RS232Params.h"
#include "Frame.TCPIPParams.h"
#include "TestSupport.h"

#include <QFile>

// Records the addresses the sweep would have sent to; sends nothing.
class RecordingTrigger : public TNeighbourTrigger {
public:
    explicit RecordingTrigger(QStringList &Sent, std::function<void(int)> OnTrigger = nullptr)
        : FSent(Sent), FOnTrigger(std::move(OnTrigger))
    {
    }
    void Trigger(const QString &Address) override
    {
        FSent.append(Address);
        if (FOnTrigger)
            FOnTrigger(static_cast<int>(FSent.size()));
    }

private:
    QStringList &FSent;
    std::function<void(int)> FOnTrigger;
};

// Time moves only when the settle wait sleeps.
class FakeSettleClock : public TSettleClock {
public:
    qint64 NowMs() override { return Now; }
    void SleepMs(int Ms) override { Now += Ms; }
    qint64 Now = 0;
};

inline QByteArray ArpLine(const QString &Address, const char *Flags, const char *Mac)
{
    return Address.toLatin1() + "        0x1         " + Flags + "         " + Mac + "     *        eth0\n";
}

inline const QByteArray ArpHeader =
    "IP address       HW type     Flags       HW address            Mask     Device\n";

class LinkFramesTest : public MainFormTest {
protected:
    void TearDown() override
    {
        delete RS232;
        delete TCPIP;
        SetMACPrefix(QString());
        MainFormTest::TearDown();
    }

    TRS232ParamsFrame &MakeRS232(const QStringList &Ports, TQLMColorTheme Theme = QLMBright)
    {
        if (!Form)
            MakeForm(Theme);
        RS232 = new TRS232ParamsFrame(Form->TabItemMain);
        RS232->SetPortSource([Ports] { return Ports; });
        ChangeTheme(RS232, Theme);
        RS232->hide();
        return *RS232;
    }

    // The frame with an interface list without IPv4 (no sweep) and an empty table, unless set.
    TTCPIPParamsFrame &MakeTCPIP(TQLMColorTheme Theme = QLMBright)
    {
        if (!Form)
            MakeForm(Theme);
        TCPIP = new TTCPIPParamsFrame(Form->TabItemMain);
        TCPIP->SetAddressSource([this] { return Addresses; });
        TCPIP->SetTriggerFactory([this] { return std::make_unique<RecordingTrigger>(Sent, OnTrigger); });
        TCPIP->SetTableReader([this] {
            ++TableReads;
            return Table;
        });
        TCPIP->SetSettleClock(&Clock);
        ChangeTheme(TCPIP, Theme);
        TCPIP->hide();
        return *TCPIP;
    }

    QString IniFileName() const { return GetAppIniFileName(); }
    QString IniValue(const QString &Section, const QString &Key) const
    {
        TIniFile ini(IniFileName());
        return ini.ValueExists(Section, Key) ? ini.ReadString(Section, Key, QString())
                                             : QStringLiteral("<none>");
    }

    // Counts the calls of the three events of a frame.
    struct Events {
        int Success = 0;
        int Failure = 0;
        int Connect = 0;
    };
    template <class Frame> void Count(Frame &F, Events &E, bool Success = true, bool Failure = true)
    {
        if (Success)
            F.FOnDetectionSuccess = [&E](QObject *) { ++E.Success; };
        if (Failure)
            F.FOnDetectionFailure = [&E](QObject *) { ++E.Failure; };
    }

    TRS232ParamsFrame *RS232 = nullptr;
    TTCPIPParamsFrame *TCPIP = nullptr;
    QList<TLocalAddress> Addresses;
    QByteArray Table;
    int TableReads = 0;
    QStringList Sent;
    std::function<void(int)> OnTrigger;
    FakeSettleClock Clock;
};
