// Every kind of secret the console's frames send, recorded in the operations window under protocols 0, 2 and
// 3 against the device emulator, saved to an operations file, loaded into a console started afresh (a new
// link and window, whose pages hold none of the state they had when the step was recorded) and played back
// to another emulator: the secret shows in none of the recorded list, the step editor, the sent and the
// received views during and after playback, and the error dialog's list after a refused step, while the
// device receives the real bytes. An operations file written before the secret ranges were stored loads
// and plays, masked by its pages' rules.
#include "../link/ConsoleLinkOnEmulator.h"
#include "../ui/ModalAnswers.h"
#include "ConsoleControls.h"
#include "DeviceEmulator.h"
#include "FrameCertificates.h"
#include "FrameDescription.h"
#include "FramePrinterSettings.h"
#include "FrameSendOrRead.h"
#include "MessageBoxes.h"
#include "OperationsCatalogue.h"
#include "SecretLeaks.h"
#include "SeqUtils.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QThread>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using console::TOperationsDlg;

namespace {

const QByteArray PemBody = "MIIEvQIBADANBgkqhkiG9w0KluczPrywatnyZq7";
const QByteArray Pem = "-----BEGIN PRIVATE KEY-----\r\n" + PemBody + "\r\n-----END PRIVATE KEY-----";
const QByteArray Pfx = "PFX-Zq7#SekretnyCertyfikatPFX";
const QByteArray PfxPassword = "Zq7#HasloPFX1";

QTreeWidgetItem *KindNodeByTag(QTreeWidget *Tree, int Tag)
{
    for (QTreeWidgetItemIterator it(Tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == Tag)
            return *it;
    return nullptr;
}

// One kind of secret: the page of its frame, how the frame is filled and run, the texts that must show
// nowhere, the bytes the device must get, and the command a refused step is refused for.
struct TKind {
    QString Name;
    int Page = 0;
    QList<int> Protocols;
    QStringList Secrets;
    QList<QByteArray> Wire;
    std::function<void(TBasicFrame *, const QString &Dir)> Fill;
    QByteArray Refused;
};

void SetEdit(TBasicFrame *Frame, const char *Name, const QByteArray &Text)
{
    auto *edit = Frame->findChild<QLineEdit *>(QLatin1String(Name));
    ASSERT_NE(edit, nullptr) << Name;
    edit->setText(QString::fromLatin1(Text));
}

console::TSpecFrameCore *Core(TBasicFrame *Frame)
{
    return console::SpecCoreOf(Frame);
}

std::vector<TKind> Kinds()
{
    const QList<int> all{0, 2, 3};
    std::vector<TKind> kinds;
    kinds.push_back({"cashier added with a password",
                     168,
                     all,
                     {"Zq7#DodanyKasjer1"},
                     {"\rZq7#DodanyKasjer1\r"},
                     [](TBasicFrame *F, const QString &) { SetEdit(F, "Password", "Zq7#DodanyKasjer1"); },
                     "2#p"});
    kinds.push_back({"cashier login password",
                     33,
                     all,
                     {"Zq7#Haslo6pX2"},
                     {"\rZq7#Haslo6pX2\r"},
                     [](TBasicFrame *F, const QString &) {
                         TFrameState s = Core(F)->State();
                         s["LogWithPassword"].Checked = true;
                         Core(F)->SetState(s);
                         SetEdit(F, "Password", "Zq7#Haslo6pX2");
                     },
                     "6#p"});
    kinds.push_back({"cashier password change",
                     167,
                     all,
                     {"Zq7#StareHaslo3", "Zq7#NoweHaslo3"},
                     {"Zq7#StareHaslo3\rZq7#NoweHaslo3\r"},
                     [](TBasicFrame *F, const QString &) {
                         SetEdit(F, "OldPassword", "Zq7#StareHaslo3");
                         SetEdit(F, "NewPassword", "Zq7#NoweHaslo3");
                     },
                     "5#p"});
    kinds.push_back({"e-receipt key",
                     159,
                     all,
                     {"Zq7#EParagonKlucz4"},
                     {"/Zq7#EParagonKlucz4\r"},
                     [](TBasicFrame *F, const QString &) {
                         Core(F)->Control("SettingsType")->setProperty("currentIndex", 3);
                         SetEdit(F, "Key", "Zq7#EParagonKlucz4");
                     },
                     "3@EPAR"});
    kinds.push_back({"PEM private key pasted",
                     141,
                     all,
                     {QString::fromLatin1(PemBody)},
                     {Pem + "\r"},
                     [](TBasicFrame *F, const QString &) {
                         TFrameState s = Core(F)->State();
                         s["Data"].Lines = QByteArray(Pem).replace("\r", "").split('\n');
                         Core(F)->SetState(s);
                     },
                     "@SCER"});
    kinds.push_back({"PEM private key in @CERT chunks",
                     157,
                     all,
                     {QString::fromLatin1(PemBody)},
                     {Pem.toHex().toUpper().left(200)},
                     [](TBasicFrame *F, const QString &Dir) {
                         const QString path = Dir + "/key.pem";
                         QFile file(path);
                         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                         file.write(Pem);
                         file.close();
                         auto *frame = qobject_cast<TCertificatesFrame *>(F);
                         ASSERT_NE(frame, nullptr);
                         TFrameState s = frame->State();
                         s["CertificateType"].Index = 0;
                         frame->SetState(s);
                         frame->LoadCertificateFile(path);
                     },
                     "@CERT"});
    kinds.push_back({"PFX and its password",
                     202,
                     all,
                     {QString::fromLatin1(Pfx.toBase64()), QString::fromLatin1(PfxPassword)},
                     {Pfx.toBase64()},
                     [](TBasicFrame *F, const QString &Dir) {
                         const QString path = Dir + "/server.pfx";
                         QFile file(path);
                         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                         file.write(Pfx);
                         file.close();
                         TFrameState s = Core(F)->State();
                         s["PFXFileName"].Text = path.toLocal8Bit();
                         s["Password"].Text = PfxPassword;
                         Core(F)->SetState(s);
                     },
                     "@NASCP"});
    kinds.push_back({"parameter passwords",
                     74,
                     all,
                     {"Zq7#HasloHttp75", "Zq7#HasloWlan152"},
                     {"75\rZq7#HasloHttp75\r", "152\rZq7#HasloWlan152\r"},
                     [](TBasicFrame *F, const QString &) {
                         TFrameState s = Core(F)->State();
                         TControlState &grid = s["Grid"];
                         for (const auto &[index, value] : {std::pair{75, QByteArray("Zq7#HasloHttp75")},
                                                            {152, QByteArray("Zq7#HasloWlan152")}}) {
                             const int row = console::ParameterRow(grid, index);
                             ASSERT_GT(row, 0) << index;
                             grid.SetCell(2, row, value);
                             grid.SetCell(1, row, QByteArray(1, console::MarkedRow));
                         }
                         Core(F)->SetState(s);
                     },
                     "^c"});
    kinds.push_back({"lock password",
                     67,
                     all,
                     {"Zq7#Blokada9"},
                     {"Zq7#Blokada9\r"},
                     [](TBasicFrame *F, const QString &) {
                         TFrameState s = Core(F)->State();
                         s["InspectionType"].Index = 2;
                         s["LockPassword"].Text = "Zq7#Blokada9";
                         s["LockPhoneNumber"].Text = "555123";
                         Core(F)->SetState(s);
                         Core(F)->React("InspectionType");
                     },
                     "2^t"});
    return kinds;
}

// The frame's command as its run button sends it.
void RunFrame(TBasicFrame *Frame)
{
    if (auto *sendOrRead = qobject_cast<TSendOrReadFrame *>(Frame))
        sendOrRead->ButtonSendClick();
    else
        Frame->Execute();
}

// What a person (or assistive technology) reads on the widget and its children: the texts of edits shown in
// the clear, memos, labels, buttons, combo boxes and every grid cell as the grid reads it out.
QString VisibleTexts(QWidget *Root)
{
    QStringList texts;
    for (QWidget *w : Root->findChildren<QWidget *>()) {
        if (auto *edit = qobject_cast<QLineEdit *>(w); edit && edit->echoMode() == QLineEdit::Normal)
            texts << edit->text();
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
            texts << memo->toPlainText();
        else if (auto *rich = qobject_cast<QTextEdit *>(w))
            texts << rich->toPlainText();
        else if (auto *label = qobject_cast<QLabel *>(w))
            texts << label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            texts << button->text();
        else if (auto *combo = qobject_cast<QComboBox *>(w))
            texts << combo->currentText();
        else if (auto *grid = qobject_cast<QTableWidget *>(w))
            for (int r = 0; r < grid->rowCount(); ++r)
                for (int c = 0; c < grid->columnCount(); ++c)
                    if (const QTableWidgetItem *item = grid->item(r, c)) {
                        const QVariant read = item->data(Qt::AccessibleTextRole);
                        texts << (read.isValid() ? read.toString() : item->text());
                    }
    }
    return texts.join('\n');
}

QString SentText(TQX210 &Link)
{
    return Link.SentView ? Link.SentView->toPlainText() : QString();
}

QString ReceivedText(TQX210 &Link)
{
    return Link.ReceivedView ? Link.ReceivedView->toPlainText() : QString();
}

QByteArray AllReceived(const DeviceEmulator &Emu)
{
    QByteArray all;
    for (const EmulatorTranscriptEntry &e : Emu.transcript())
        all += e.request.raw;
    return all;
}

// A console on its own emulator: the link and the operations window over the program's command table.
struct TConsole {
    explicit TConsole(int Protocol)
        : Emu(DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}), On(Emu, true)
    {
        Emu.withState([](EmulatorState &s) { s.values["naak.key"] = "0123456789abcdef0123456789ABCDEF"; });
        On.Link->SetProtocolVersion(Protocol);
        On.Link->SetCharacterSet(0);
        Dlg = std::make_unique<TOperationsDlg>(OperationsCatalogue(), On.Link.get());
        Dlg->show();
    }
    TQX210 &Link() { return *On.Link; }
    DeviceEmulator Emu;
    TLinkOnEmulator On;
    std::unique_ptr<TOperationsDlg> Dlg;
};

QString Leaks(const QString &Where, const QString &Text, const QStringList &Secrets)
{
    QStringList found;
    for (const QString &secret : Secrets)
        if (const QString leak = secretleaks::Find(Text, secret); !leak.isEmpty())
            found << Where + " shows " + leak + ":\n" + Text;
    return found.join('\n');
}

TEST(SecretsInRecordings, RecordedSavedRestartedAndPlayedBackNeverShowTheSecret)
{
    for (const TKind &kind : Kinds()) {
        for (const int protocol : kind.Protocols) {
            SCOPED_TRACE((kind.Name + QStringLiteral(", protocol %1").arg(protocol)).toStdString());
            console::TScriptedMessageBoxes boxes;
            QTemporaryDir dir;
            const QString file = dir.filePath("recorded.opr");
            QStringList leaks;

            // Recording.
            {
                TConsole console(protocol);
                ASSERT_TRUE(console.On.Connected);
                // A page the tree does not list (the device's own) is shown directly.
                if (QTreeWidgetItem *node = KindNodeByTag(console.Dlg->Tree, kind.Page))
                    console.Dlg->Tree->setCurrentItem(node);
                else
                    console.Dlg->PageControl->setCurrentWidget(console.Dlg->FindPageByTag(kind.Page));
                TBasicFrame *frame = TOperationsDlg::FrameOf(console.Dlg->FindPageByTag(kind.Page));
                ASSERT_NE(frame, nullptr);
                console.Dlg->RecordBTClick();
                kind.Fill(frame, dir.path());
                try {
                    RunFrame(frame);
                } catch (const std::exception &e) {
                    ADD_FAILURE() << "the recorded run failed: " << e.what();
                }
                console.Dlg->StopBTClick();
                console.Emu.waitForIdle();
                ASSERT_FALSE(console.Dlg->Sequences.empty());
                leaks << Leaks("the sent view while recording", SentText(console.Link()), kind.Secrets);
                ASSERT_TRUE(SaveSequences(console.Dlg->Sequences, file));
            }

            // A console started afresh with the saved recording.
            TConsole console(protocol);
            ASSERT_TRUE(console.On.Connected);
            ASSERT_TRUE(LoadSequences(console.Dlg->Sequences, file));
            for (const TSequence &step : console.Dlg->Sequences)
                EXPECT_TRUE(step.SecretsKnown);

            console.Dlg->SequencesForm->SetSequences(console.Dlg->Sequences);
            const QString list = VisibleTexts(console.Dlg->SequencesForm);
            leaks << Leaks("the recorded list", list, kind.Secrets);
            EXPECT_TRUE(list.contains("********")) << list.toStdString();

            // Playback, the views looked at on every write.
            QString during;
            const auto window = console.Link().OnWritten;
            console.Link().OnWritten = [&](const QByteArray &Bytes, int Port) {
                during += SentText(console.Link()) + '\n' + ReceivedText(console.Link()) + '\n';
                window(Bytes, Port);
            };
            console.Emu.clearTranscript();
            for (TSequence &step : console.Dlg->Sequences)
                step.Interval = 0;
            console.Dlg->PlayBTClick(false);
            console.Emu.waitForIdle();
            leaks << Leaks("the views during playback", during, kind.Secrets);
            leaks << Leaks("the sent view after playback", SentText(console.Link()), kind.Secrets);
            leaks << Leaks("the received view after playback", ReceivedText(console.Link()), kind.Secrets);
            EXPECT_TRUE(during.contains("********")) << during.toStdString();
            // The device may still be taking the last packets in when the playback has read its last answer
            // (an answer of an earlier step).
            const auto arrived = [&] {
                const QByteArray all = AllReceived(console.Emu);
                return std::all_of(kind.Wire.begin(), kind.Wire.end(),
                                   [&](const QByteArray &W) { return all.contains(W); });
            };
            QElapsedTimer waited;
            waited.start();
            while (!arrived() && waited.elapsed() < 10000)
                QThread::msleep(5);
            console.Emu.waitForIdle();
            const QByteArray received = AllReceived(console.Emu);
            for (const QByteArray &wire : kind.Wire)
                EXPECT_TRUE(received.contains(wire))
                    << "the device did not get " << wire.toStdString() << " in:\n"
                    << received.toStdString();

            // Every page of the window (the raw-sequence frame, the transmission log, the sent and received
            // pages) as playback left it.
            leaks << Leaks("the operations window after playback", VisibleTexts(console.Dlg.get()),
                           kind.Secrets);

            // The step editor: the step's frame with its saved controls.
            QString editor;
            TSequence edited = console.Dlg->Sequences.back();
            OnModal("EditSequenceDialog", {[&](QWidget *d) {
                        editor = VisibleTexts(d);
                        Click(d, "CancelBT");
                    }});
            console.Dlg->EditRecordedOperation(edited);
            EXPECT_FALSE(editor.isEmpty());
            leaks << Leaks("the step editor", editor, kind.Secrets);

            // A refused step: the error dialog's list of the sequences sent.
            console.Emu.addFault(EmulatorFault::deviceError(kind.Refused, 4));
            console.Link().BeginSequenceLog();
            console.Dlg->PlayBTClick(false);
            console.Emu.waitForIdle();
            leaks << Leaks("the error dialog's list",
                           console.Link().ErrorDialog()->SequencesMem->toPlainText(), kind.Secrets);
            EXPECT_FALSE(console.Link().ErrorDialog()->SequencesMem->toPlainText().isEmpty());
            // The dialog itself, as the status check after a document shows it.
            leaks << Leaks("the error dialog", VisibleTexts(console.Link().ErrorDialog()), kind.Secrets);
            for (const console::TMessageRequest &box : boxes.Requests())
                leaks << Leaks("a message box", box.Text, kind.Secrets);
            leaks.removeAll(QString());
            EXPECT_TRUE(leaks.isEmpty()) << leaks.join("\n").toStdString();
        }
    }
}

// A record of an operations file as the program wrote it before the secret ranges were stored: the four
// lines, no control.
QByteArray OldRecord(const QString &Name, const QByteArray &Sequence, int Page)
{
    const auto string = [](const QByteArray &Text) {
        const qint32 size = qToLittleEndian(static_cast<qint32>(Text.size()));
        return QByteArray(reinterpret_cast<const char *>(&size), 4) + Text;
    };
    const qint32 none = 0;
    return string("SequenceName = " + TConverter::StrToAnsi(Name) + "\r\n") + string("Interval = 0\r\n") +
           string("Sequence = " + EscapeControlChars(Sequence) + "\r\n") +
           string("PageNumber = " + QByteArray::number(Page) + "\r\n") +
           QByteArray(reinterpret_cast<const char *>(&none), 4);
}

TEST(SecretsInRecordings, AnOldOperationsFileLoadsAndPlaysMaskedByItsPagesRules)
{
    console::TScriptedMessageBoxes boxes;
    QTemporaryDir dir;
    const QString file = dir.filePath("old.opr");
    const QByteArray login = QByteArray("\x1bP6#pAnna\rKasa nr 2\rZq7#StaryPlik1\r") +
                             PacketChecksumHex("6#pAnna\rKasa nr 2\rZq7#StaryPlik1\r") + "\x1b\\";
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(OldRecord("Zalogowanie", login, 33));
    }
    TConsole console(0);
    ASSERT_TRUE(console.On.Connected);
    ASSERT_TRUE(LoadSequences(console.Dlg->Sequences, file));
    ASSERT_EQ(console.Dlg->Sequences.size(), 1u);
    const TSequence &step = console.Dlg->Sequences.front();
    EXPECT_FALSE(step.SecretsKnown);
    EXPECT_EQ(step.Sequence, login);
    console.Dlg->SequencesForm->SetSequences(console.Dlg->Sequences);
    EXPECT_EQ(console.Dlg->SequencesForm->SequencesSG->Cell(2, 1),
              QString::fromLatin1("<ESC>P6#pAnna<CR>Kasa nr 2<CR>********<CR>") +
                  QString::fromLatin1(PacketChecksumHex("6#pAnna\rKasa nr 2\rZq7#StaryPlik1\r")) + "<ESC>\\");
    console.Dlg->PlayBTClick(false);
    console.Emu.waitForIdle();
    EXPECT_TRUE(AllReceived(console.Emu).contains(login));
    EXPECT_TRUE(secretleaks::Find(SentText(console.Link()), "Zq7#StaryPlik1").isEmpty())
        << SentText(console.Link()).toStdString();

    // Saved again, the step keeps what an older reader of the file takes from it.
    ASSERT_TRUE(SaveSequences(console.Dlg->Sequences, file));
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), OldRecord("Zalogowanie", login, 33)) << "no ranges known: nothing added";
}

} // namespace
