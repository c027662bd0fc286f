// The e-document read-out: the JSON layout (nesting, empty containers, member order, number texts, Polish
// letters), the JPK of a JWS with and without DEFLATE, the inflation limit, the short form of a bad packet,
// and the read loop on the device emulator over TCP and a pty (portions, repeats of damaged ones, the
// eleventh damaged answer, "not ready", mixed kinds, a bad picture, an unknown status, the read limits, the
// time-out).
#include "../link/ConsoleLinkOnEmulator.h"
#include "Common.Conversions.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "FiscalPrinter.ErrorList.h"
#include "FrameAnswer.h"
#include "FrameBasic.h"
#include "FrameEDocument.h"
#include "JsonText.h"
#include "MessageBoxes.h"
#include "ProgrammingTestSupport.h"

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <zlib.h>

using namespace console;

namespace {

// One document in every form the layout knows, and the layout it must get.
const QByteArray EDocJsonFixture = R"({"b":{"z":[1,2,{"k":null}],"a":{}},"a":[],"kwota":12.50,"t":true,
  "nazwa":"Zażółć \"gęślą\" jaźń","n":-7,"e":1.5E+3})";
const QByteArray EDocJsonIndented = "{\r\n"
                                    "  \"b\":{\r\n"
                                    "    \"z\":[\r\n"
                                    "      1,\r\n"
                                    "      2,\r\n"
                                    "      {\r\n"
                                    "        \"k\":null\r\n"
                                    "      }\r\n"
                                    "    ],\r\n"
                                    "    \"a\":{}\r\n"
                                    "  },\r\n"
                                    "  \"a\":[],\r\n"
                                    "  \"kwota\":12.50,\r\n"
                                    "  \"t\":true,\r\n"
                                    "  \"nazwa\":\"Zażółć \\\"gęślą\\\" jaźń\",\r\n"
                                    "  \"n\":-7,\r\n"
                                    "  \"e\":1.5E+3\r\n"
                                    "}";

QByteArray EDocDeflate(const QByteArray &Data)
{
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(static_cast<qsizetype>(deflateBound(&z, Data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(Data.constData()));
    z.avail_in = static_cast<uInt>(Data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

QByteArray EDocUrl(const QByteArray &Bytes)
{
    return Bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// A JWS whose payload is Payload, compressed with DEFLATE when Deflate says so.
QByteArray EDocJws(const QByteArray &Payload, bool Deflate)
{
    const QByteArray metadata = Deflate ? R"({"compression":"DEFLATE","wersja":"1"})" : R"({"wersja":"1"})";
    const QByteArray header = R"({"alg":"ES256","jpkmetadata":")" + metadata.toBase64() + R"("})";
    return EDocUrl(header) + '.' + EDocUrl(Deflate ? EDocDeflate(Payload) : Payload) + ".c2lnbmF0dXJl";
}

QByteArray EDocPng()
{
    QImage picture(7, 5, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes.toBase64();
}

} // namespace

TEST(EDocumentJson, TheLayoutKeepsOrderNumbersAndLetters)
{
    bool valid = false;
    EXPECT_EQ(IndentedJson(EDocJsonFixture, &valid), EDocJsonIndented);
    EXPECT_TRUE(valid);
    EXPECT_EQ(IndentedJson("[]"), "[]");
    EXPECT_EQ(IndentedJson("\"x\""), "\"x\"");
    for (const QByteArray &bad :
         {QByteArray("{\"a\":}"), QByteArray("{} {}"), QByteArray(""), QByteArray("\"\xff\"")}) {
        EXPECT_TRUE(IndentedJson(bad, &valid).isEmpty()) << bad.constData();
        EXPECT_FALSE(valid);
    }

    TJsonView view;
    view.SetJson(IndentedJson(EDocJsonFixture));
    EXPECT_TRUE(view.isReadOnly());
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("\"nazwa\":\"Zażółć")));
    EXPECT_FALSE(view.toPlainText().contains('\r'));
}

// Nesting deeper than the bound, a small text whose indentation would be huge: invalid, nothing built.
TEST(EDocumentJson, DeepNestingAndHugeIndentationAreInvalid)
{
    bool valid = false;
    const auto nested = [](int Depth) { return QByteArray(Depth, '[') + QByteArray(Depth, ']'); };
    EXPECT_FALSE(IndentedJson(nested(kMaxJsonDepth), &valid).isEmpty());
    EXPECT_TRUE(valid);
    EXPECT_TRUE(IndentedJson(nested(kMaxJsonDepth + 1), &valid).isEmpty());
    EXPECT_FALSE(valid);
    // 400 levels of 500 one-digit elements each: 400 kB of text, some 800 MB indented.
    QByteArray wide;
    for (int depth = 0; depth < 400; ++depth) {
        wide += '[';
        for (int i = 0; i < 500; ++i)
            wide += "1,";
    }
    wide += QByteArray(400, ']');
    wide.replace(",]", "]");
    EXPECT_TRUE(IndentedJson(wide, &valid).isEmpty());
    EXPECT_FALSE(valid);
}

TEST(EDocumentJson, TheJpkOfAJwsPlainOrDeflated)
{
    EXPECT_EQ(EDocumentJPK(EDocJws(EDocJsonFixture, false)), EDocJsonIndented);
    EXPECT_EQ(EDocumentJPK(EDocJws(EDocJsonFixture, true)), EDocJsonIndented);
    EXPECT_TRUE(EDocumentJPK(EDocJws("nie JSON", false)).isEmpty());
    EXPECT_TRUE(EDocumentJPK("tylko-naglowek").isEmpty());

    // Past the limit: nothing comes out and the read is told.
    const QByteArray big = "\"" + QByteArray(5000, 'a') + "\"";
    QByteArray out;
    EXPECT_FALSE(InflateRawDeflate(EDocDeflate(big), 4000, out));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(InflateRawDeflate(EDocDeflate(big), 5002, out));
    EXPECT_EQ(out, big);
    try {
        EDocumentJPK(EDocJws(big, true), 4000);
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), rstrJPKTooLarge);
    }
}

TEST(EDocumentJson, ShortFormOfALongPacket)
{
    const QByteArray small(1024, 'x');
    EXPECT_EQ(ShortPacketText(small), QString(small));
    QByteArray packet = QByteArray(100, 'a') + QByteArray(1800, 'b') + QByteArray(99, 'c') + '\r';
    EXPECT_EQ(ShortPacketText(packet), QString(QByteArray(100, 'a')) + " < 1 800 not logged bytes > " +
                                           QString(QByteArray(99, 'c')) + "<CR> (2 000 bytes)");
}

class EDocumentOnEmulator : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(On.Connected);
        Frame->SetCommunicationObject(On.Link.get());
    }
    void TearDown() override { Frame->SetCommunicationObject(nullptr); }
    // Reads with the portion script Lines and Contents; returns the run's error.
    QString Read(const QList<QByteArray> &Lines, int Contents = 0)
    {
        Emu.withState([&](EmulatorState &S) {
            S.values["edoc.script"] = Lines.join('\n');
            S.values.remove("edoc.next");
            S.values.remove("edoc.requests");
        });
        qobject_cast<QComboBox *>(Core->Control("Contents"))->setCurrentIndex(Contents);
        try {
            Frame->ButtonReadClick();
        } catch (const Exception &e) {
            return e.Message();
        }
        return {};
    }
    QList<QByteArray> Requests() { return Emu.state().values.value("edoc.requests").split('\n'); }
    QString Jws() { return qobject_cast<QPlainTextEdit *>(Core->Control("JWS"))->toPlainText(); }
    int Page() { return Core->Pages("PageControl")->currentIndex(); }
    bool HasPicture() { return !Frame->Image->pixmap().isNull() && Frame->Image->pixmap().width() == 7; }
    TScriptedMessageBoxes Boxes;
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = true}};
    TLinkOnEmulator On{Emu, GetParam()};
    std::unique_ptr<TEDocumentFrame> Frame = std::make_unique<TEDocumentFrame>();
    TSpecFrameCore *Core = SpecCoreOf(Frame.get());
};

TEST_P(EDocumentOnEmulator, PortionsRepeatsAndNotReady)
{
    EXPECT_EQ(Page(), 1) << "the JPK page at first";
    const QByteArray jws = EDocJws(EDocJsonFixture, true);
    const qsizetype third = jws.size() / 3;
    const QList<QByteArray> parts = {jws.left(third), jws.mid(third, third), jws.mid(2 * third)};
    EXPECT_TRUE(Read({"0/0/" + parts[0], "0/0/" + parts[1], "1/0/" + parts[2]}).isEmpty());
    EXPECT_EQ(Requests(), (QList<QByteArray>{"!e0/1/1/0/", "!e1/1/1/0/", "!e1/1/1/0/"}));
    EXPECT_EQ(Jws(), QString::fromLatin1(jws));
    EXPECT_EQ(Frame->JPK->toPlainText(), QString::fromUtf8(EDocJsonIndented).replace("\r\n", "\n"));
    EXPECT_EQ(Page(), 1);

    // A damaged second portion is asked for again, then the read goes on.
    Core->Pages("PageControl")->setCurrentIndex(0);
    EXPECT_TRUE(
        Read({"0/0/" + parts[0], "#0/0/" + parts[1], "0/0/" + parts[1], "1/0/" + parts[2]}).isEmpty());
    EXPECT_EQ(Requests(), (QList<QByteArray>{"!e0/1/1/0/", "!e1/1/1/0/", "!e2/1/1/0/", "!e1/1/1/0/"}));
    EXPECT_EQ(Jws(), QString::fromLatin1(jws));

    // "Not ready" twice: continue requests.
    EXPECT_TRUE(Read({"3/", "3/", "1/0/" + jws}).isEmpty());
    EXPECT_EQ(Requests(), (QList<QByteArray>{"!e0/1/1/0/", "!e1/1/1/0/", "!e1/1/1/0/"}));
}

TEST_P(EDocumentOnEmulator, TenDamagedAnswersPassTheEleventhEndsTheRead)
{
    const QByteArray damaged = "#0/0/" + QByteArray(1983, 'x');
    QList<QByteArray> ten = {"0/0/a"};
    for (int i = 0; i < 10; ++i)
        ten.append(damaged);
    EXPECT_TRUE(Read(ten + QList<QByteArray>{"1/0/b"}).isEmpty());
    EXPECT_EQ(Requests().size(), 12);
    EXPECT_EQ(Requests().value(10), "!e2/1/1/0/");
    EXPECT_EQ(Requests().value(11), "!e2/1/1/0/");
    EXPECT_EQ(Jws(), "ab");

    const QString error = Read(ten + QList<QByteArray>{damaged, "1/0/b"});
    EXPECT_TRUE(error.contains(" < 1 800 not logged bytes > ")) << error.toStdString();
    EXPECT_TRUE(error.contains(" (2 000 bytes)")) << error.toStdString();
    EXPECT_TRUE(error.contains("!e0/1/0/0/0/0/xxxx")) << error.toStdString();
    EXPECT_EQ(Requests().size(), 12);
    EXPECT_TRUE(Jws().isEmpty());
}

TEST_P(EDocumentOnEmulator, MixedKindsBadPicturesAndBadStatus)
{
    const QByteArray jws = EDocJws(EDocJsonFixture, false), png = EDocPng();
    EXPECT_TRUE(
        Read({"0/0/" + jws.left(10), "0/1/" + png.left(20), "0/0/" + jws.mid(10), "1/1/" + png.mid(20)}, 3)
            .isEmpty());
    EXPECT_EQ(Requests().value(0), "!e0/1/1/3/");
    EXPECT_EQ(Jws(), QString::fromLatin1(jws));
    EXPECT_FALSE(Frame->JPK->toPlainText().isEmpty());
    EXPECT_TRUE(HasPicture());
    EXPECT_EQ(Page(), 2);

    // A picture that is no PNG: the message after JWS and JPK are shown.
    EXPECT_EQ(Read({"0/0/" + jws, "1/1/bm90IGEgcG5n"}, 3), rstrInvalidVisualization);
    EXPECT_EQ(Jws(), QString::fromLatin1(jws));
    EXPECT_FALSE(Frame->JPK->toPlainText().isEmpty());
    EXPECT_FALSE(HasPicture());
    EXPECT_EQ(Page(), 1);

    // A status outside the table: the message, and nothing of the data is shown.
    const qsizetype boxes = Boxes.Requests().size();
    EXPECT_TRUE(Read({"0/0/" + jws, "7/"}).isEmpty());
    ASSERT_EQ(Boxes.Requests().size(), boxes + 1);
    EXPECT_EQ(Boxes.Requests().last().Text, QStringLiteral("Odebrano niepoprawne dane"));
    EXPECT_TRUE(Jws().isEmpty());
    EXPECT_TRUE(Frame->JPK->toPlainText().isEmpty());
    EXPECT_TRUE(Read({"2/"}).isEmpty());
    EXPECT_EQ(Boxes.Requests().last().Text, QStringLiteral("Brak danych"));
}

// The device announces no total: the buffers stop at their cap with the message, keeping nothing.
TEST_P(EDocumentOnEmulator, PortionsPastTheCapEndTheReadWithAMessage)
{
    Frame->MaxDocumentBytes = 3000;
    const QByteArray portion = "0/0/" + QByteArray(1000, 'A');
    EXPECT_EQ(Read({portion, portion, portion, portion, "1/0/A"}),
              FormatMessage(rstrDataLimitReached, {QStringLiteral("3000")}));
    EXPECT_EQ(Requests().size(), 4);
    EXPECT_TRUE(Jws().isEmpty());
}

TEST_P(EDocumentOnEmulator, AJpkPastTheLimitShowsNothing)
{
    const QByteArray jws = EDocJws(QByteArray(kMaxJPKBytes + 1, ' '), true);
    ASSERT_LT(jws.size(), 200000) << "the fixture stays small";
    EXPECT_TRUE(Read({"0/0/" + EDocJws(EDocJsonFixture, false), "1/1/" + EDocPng()}, 3).isEmpty());
    ASSERT_TRUE(HasPicture());
    EXPECT_EQ(Read({"1/0/" + jws}), rstrJPKTooLarge);
    EXPECT_TRUE(Jws().isEmpty());
    EXPECT_TRUE(Frame->JPK->toPlainText().isEmpty());
    EXPECT_FALSE(HasPicture());
}

TEST_P(EDocumentOnEmulator, PortionsAreCountedAndNotReadyIsTimed)
{
    // "Not ready" for ever ends at the time bound, however many requests that took.
    Frame->MaxPollMs = 300;
    EXPECT_EQ(Read({"3/"}), FormatMessage(rstrDeviceNotReady, {"1"}));
    EXPECT_GT(Requests().size(), 1);

    // The "not ready" answers between portions are no portions: three portions pass a limit of three.
    Frame->MaxPollMs = kMaxNotReadyMs;
    Frame->MaxPortions = 3;
    EXPECT_EQ(Read({"3/", "3/", "3/", "0/0/A", "3/", "3/", "0/0/B", "1/0/C"}), QString());
    EXPECT_EQ(Requests().size(), 8);
    EXPECT_EQ(Jws(), "ABC");

    // A device that sends portions for ever stops at the limit of portions.
    EXPECT_EQ(Read({"0/0/A"}), FormatMessage(rstrReadLimitReached, {"3"}));
    EXPECT_EQ(Requests().size(), 3);
}

TEST_P(EDocumentOnEmulator, TheReadTimeoutHoldsForTheReadOnly)
{
    On.Link->SetReadTimeout(300);
    qobject_cast<QLineEdit *>(Core->Control("ReadTimeout"))->setText("5000");
    Emu.addFault(EmulatorFault::late("!e", 1000, 1));
    EXPECT_TRUE(Read({"1/0/a"}).isEmpty());
    EXPECT_EQ(Jws(), "a");
    EXPECT_EQ(On.Link->GetReadTimeout(), 300);

    // Too short for the late answer: the time-out ends the read, the old value is back.
    qobject_cast<QLineEdit *>(Core->Control("ReadTimeout"))->setText("100");
    Emu.addFault(EmulatorFault::late("!e", 1000, 1));
    EXPECT_FALSE(Read({"1/0/b"}).isEmpty());
    EXPECT_EQ(On.Link->GetReadTimeout(), 300);
    Emu.waitForIdle();
}

INSTANTIATE_TEST_SUITE_P(Ports, EDocumentOnEmulator, ::testing::Values(true, false),
                         [](const auto &Info) { return Info.param ? "Tcp" : "Pty"; });
