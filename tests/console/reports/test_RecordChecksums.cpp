// The check digits of every record of the memory read-outs and of the last daily report, on the device
// emulator: for each record kind a right record, the same record changed on the line ("1230.00" arrives as
// "7230.00" under the digits of the right one) and the record short of its last separator. The view shows
// the right one plainly, the changed one decoded with the warning under it, the short one with its last value
// and no digits glued to it, and the count of damaged records at the end.
#include "../link/ConsoleLinkOnEmulator.h"
#include "../programming/ProgrammingTestSupport.h"
#include "DeviceEmulator.h"
#include "Emulator.Protocol.h"
#include "FrameDeviceLogs.h"
#include "FrameFiscalMemory.h"
#include "MessageBoxes.h"

#include <gtest/gtest.h>

using namespace console;
using namespace console::fiscalmemory;

namespace {

const QByteArray RightValue = "1230.00", ChangedValue = "7230.00";

// The answer of Body whose text changed on the line after the device computed its digits.
QByteArray ChangedOnTheLine(const QByteArray &Body)
{
    QByteArray answer = emulator::frame(Body);
    answer.replace(RightValue, ChangedValue);
    return answer;
}

// The record without its last separator.
QByteArray Short(const QByteArray &Body)
{
    return Body.chopped(1);
}

QByteArray Warning()
{
    return ToBytes(rstrRecordChecksumMismatch);
}

QByteArray Count(int N)
{
    return ToBytes(FormatMessage(rstrRecordChecksumMismatches, {QString::number(N)}));
}

// The record of a type of the fiscal memory with every field of its layout: the first field that shows
// holds RightValue, the others small numbers; the head carries both flags, so every row is in the record.
QByteArray FiscalMemoryRecord(const TRecordType &Type)
{
    QByteArray body = QByteArray::number(Type.Type) + ";1;1#X24;01;02;03;04;05;";
    bool marked = false;
    int n = 0;
    auto value = [&](bool Shown) {
        if (Shown && !marked) {
            marked = true;
            return RightValue;
        }
        return QByteArray::number(++n);
    };
    for (const TLayoutRow &row : *Type.Layout) {
        const bool plain = row.Kind != TRowKind::Skip && row.Map == TValueMap::None;
        switch (row.Kind) {
        case TRowKind::Field:
        case TRowKind::Skip:
            body += value(plain) + row.Separator;
            break;
        case TRowKind::Rates:
            for (int i = 0; i < 7; ++i)
                body += value(true) + "/";
            break;
        case TRowKind::Date5:
            for (int i = 0; i < 5; ++i)
                body += value(true) + "/";
            break;
        case TRowKind::Date6:
            for (int i = 0; i < 6; ++i)
                body += value(true) + row.Separator;
            break;
        }
    }
    return body;
}

// The view's lines cut into blocks, each starting with a line that starts with Head; lines before the first
// head are dropped, and each block loses its head line (which holds the record's number).
QList<QList<QByteArray>> Blocks(const QList<QByteArray> &Lines, const QByteArray &Head)
{
    QList<QList<QByteArray>> blocks;
    for (const QByteArray &line : Lines) {
        if (line.startsWith(Head))
            blocks.append(QList<QByteArray>());
        else if (!blocks.isEmpty())
            blocks.last().append(line);
    }
    return blocks;
}

QList<QByteArray> Replaced(QList<QByteArray> Lines)
{
    for (QByteArray &line : Lines)
        line.replace(RightValue, ChangedValue);
    return Lines;
}

class RecordChecksumsOnEmulator : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(On.Connected);
        On.Link->SetCharacterSet(0);
    }
    void Set(const QByteArray &Key, const QByteArray &Value)
    {
        Emu.withState([&](EmulatorState &S) {
            S.values[Key] = Value;
            S.values.remove(Key + ".position");
        });
    }
    QString Read(TBasicFrame &Frame)
    {
        Frame.SetCommunicationObject(On.Link.get());
        QString message;
        try {
            Frame.Execute();
        } catch (const Exception &e) {
            message = e.Message();
        }
        Frame.SetCommunicationObject(nullptr);
        return message;
    }
    // The right record's block, the changed one's and the short one's, as the technician reads them; the
    // blocks after them (the end record) carry no warning.
    static void ExpectThree(const QList<QByteArray> &Lines, const QByteArray &Head, const std::string &Name)
    {
        const QList<QList<QByteArray>> blocks = Blocks(Lines, Head);
        ASSERT_GE(blocks.size(), 3) << Name;
        const QList<QByteArray> &right = blocks[0];
        EXPECT_TRUE(std::any_of(right.begin(), right.end(),
                                [](const QByteArray &L) { return L.contains(RightValue); }))
            << Name << ": the right record shows its value";
        EXPECT_FALSE(right.contains(Warning())) << Name;
        EXPECT_EQ(blocks[1], Replaced(right) + QList<QByteArray>{Warning()})
            << Name << ": the changed record decoded, with the warning under it";
        EXPECT_EQ(blocks[2], right) << Name << ": the short record shows its last value, no check digits";
        for (qsizetype i = 3; i < blocks.size(); ++i)
            EXPECT_FALSE(blocks[i].contains(Warning())) << Name;
    }
    // The lines of a read-out that ended with one damaged record: the count last, then Tail above it.
    static QList<QByteArray> WithoutCount(const QList<QByteArray> &Lines, int Count1,
                                          const QList<QByteArray> &Tail = {})
    {
        EXPECT_GE(Lines.size(), Tail.size() + 1);
        EXPECT_EQ(Lines.value(Lines.size() - 1), Count(Count1));
        const QList<QByteArray> rest = Lines.mid(0, Lines.size() - 1);
        EXPECT_EQ(rest.mid(rest.size() - Tail.size()), Tail);
        return rest.mid(0, rest.size() - Tail.size());
    }

    TScriptedMessageBoxes Boxes;
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}};
    TLinkOnEmulator On{Emu, true};
};

TEST_F(RecordChecksumsOnEmulator, EveryFiscalMemoryRecordType)
{
    for (const TRecordType &type : RecordTypes()) {
        if (type.Layout->empty())
            continue; // the header-only records (13, the end 25) are covered below
        const QByteArray body = FiscalMemoryRecord(type);
        Set("fm.records", body + "\n" + ChangedOnTheLine(body) + "\n" + Short(body));
        TReadFiscalMemoryFrame frame;
        EXPECT_EQ(Read(frame), QString()) << type.Type;
        ExpectThree(WithoutCount(frame.State()["Data"].Lines, 1), "--- Rekord nr", std::to_string(type.Type));
    }

    // A record of the header alone: the date of its write is its last value.
    const QByteArray header = "13#X24;01;02;03;04;" + RightValue + ";";
    Set("fm.records", header + "\n" + ChangedOnTheLine(header) + "\n" + Short(header));
    TReadFiscalMemoryFrame frame;
    EXPECT_EQ(Read(frame), QString());
    ExpectThree(WithoutCount(frame.State()["Data"].Lines, 1), "--- Rekord nr", "13");

    // The hexadecimal form; and a damaged end record still ends the read, counted.
    const QByteArray hex = "40#X17/1/4/" + RightValue + "\r";
    Set("fm.records", hex + "\n" + ChangedOnTheLine(hex) + "\n" + Short(hex) + "\n" +
                          ChangedOnTheLine("40#X20/0/0/" + RightValue + "\r"));
    TFrameState s = frame.State();
    s["HexadecimalFormat"].Checked = true;
    frame.SetState(s);
    EXPECT_EQ(Read(frame), QString());
    ExpectThree(WithoutCount(frame.State()["Data"].Lines, 2, {Warning()}), "--- Rekord nr", "40");
}

TEST_F(RecordChecksumsOnEmulator, EventsJpkAndTheLastDailyReport)
{
    const QByteArray event = "40#X1/1/4/" + RightValue + "\r";
    Set("events", event + "\n" + ChangedOnTheLine(event) + "\n" + Short(event));
    TEventsFrame events;
    EXPECT_EQ(Read(events), QString());
    ExpectThree(WithoutCount(events.State()["Events"].Lines, 1, {"KONIEC ODCZYTU"}), "Rekord nr", "events");

    const QByteArray portion = "@PMD0/1/7/0/JPK1\rIDZ1\r" + RightValue + "\r";
    Set("jpk", portion.mid(4) + "\n" + ChangedOnTheLine(portion) + "\n" + Short(portion.mid(4)));
    TReadJPKFrame jpk;
    EXPECT_EQ(Read(jpk), QString());
    ExpectThree(WithoutCount(jpk.State()["Data"].Lines, 1), "Odebrano", "jpk");

    // One answer a read: the right one, the changed one (warning and count), the short one.
    QByteArray daily = "EMU0000001\r2024-03-01 21:00\r12/";
    for (int i = 0; i < 44; ++i)
        daily += QByteArray::number(i) + ".00/";
    daily += "23.00/8.00/5.00/0.00/99.99/98.99/99.99/PLN\r2024-03-01 08:00\r" + RightValue + "\r";
    std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(TReadLastDailyReportFrameSpec, nullptr));
    auto info = [&frame] { return SpecCoreOf(frame.get())->State()["Info"].Lines; };
    Set("lastDaily", daily);
    EXPECT_EQ(Read(*frame), QString());
    const QList<QByteArray> right = info();
    ASSERT_EQ(right.size(), 49);
    EXPECT_EQ(right.last(), ToBytes(QStringLiteral("Data i czas ostatniej sprzedaży: ")) + RightValue);
    Set("lastDaily", ChangedOnTheLine("101#X" + daily));
    EXPECT_EQ(Read(*frame), QString());
    EXPECT_EQ(info(), Replaced(right) + QList<QByteArray>({Warning(), Count(1)}));
    Set("lastDaily", Short(daily));
    EXPECT_EQ(Read(*frame), QString());
    EXPECT_EQ(info(), right);
}

} // namespace
