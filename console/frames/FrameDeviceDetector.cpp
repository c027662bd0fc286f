/*
 * Finds which row of a fixed model table fits the connected device and keeps it in Device for the
 * frame that embeds this one. Execute drives a small state machine held in DetectionStep: 1 sends
 * "#v", 2 sends "3$i", 0 ends the loop. ProcessAnswer hands the answers to free functions that
 * touch no widgets and turns their TDetectionStep into a choice, a second question or a message. A
 * choice by hand, a successful detection and a refill of the list all end in DeviceTypeChange,
 * which copies the row and calls OnDeviceChange. Devices has to stay parallel to the drop-down,
 * index for index.
 */
#include "FrameDeviceDetector.h"

#include "ConsoleText.Shared.h"
#include "DQX210.h"
#include "MessageBoxes.h"
#include "Translation.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace console {

// The two %s are filled by position, first the model and then the version, so a translation has to
// keep them in that order.
QString rstrDeviceNotRecognised = QStringLiteral(
    "Odczytane dane\r\n(urządzenie: %s, wersja: %s)\r\nnie zostały rozpoznane.\r\nProszę ręcznie "
    "wybrać urządzenie z listy.");

// The row order matters: the last row marked default wins in DeviceList, and the first row with
// the right paper width wins in DetectByPrintoutState. The "papier 80 mm" and "papier 57 mm" in
// the names are data too, since that step searches for them. DeviceTableSize has to follow the
// number of rows: too small a size does not compile, too large a one leaves rows with empty names
// at the end.
const std::array<TDevice, DeviceTableSize> &DeviceTable()
{
    // Name, detection name, version, line length, graphics (count, width, height), mechanism kind, online,
    // extra, default.
    static const std::array<TDevice, DeviceTableSize> table{{
        {"OUZEL", "OUZEL", "", 40, 0, 0, 0, 0, false, false, false},
        {"HALVOR", "HALVOR", "", 22, 0, 0, 0, 4, false, false, false},
        {"HERON", "HERON", "", 33, 0, 0, 0, 5, false, false, false},
        {"SMEW", "SMEW", "", 48, 0, 0, 0, 2, false, false, false},
        {"OUZEL MOBIL", "OUZEL MOBIL", "", 22, 0, 0, 0, 3, false, false, false},
        {"PLOVER", "PLOVER", "", 44, 0, 0, 0, 6, false, false, false},
        {"EGRET", "EGRET", "", 44, 0, 0, 0, 6, false, false, false},
        {"EGRET E", "EGRET E", "", 44, 0, 0, 0, 7, false, false, false},
        {"EGRET E 4.03", "EGRET E", "4.03", 44, 10, 396, 256, 7, false, false, false},
        {"SKUA E", "SKUA E", "", 48, 10, 384, 200, 8, false, false, false},
        {"VIREO E", "VIREO E", "", 48, 10, 384, 256, 9, false, false, false},
        {"EIDERE 1.06 [papier 80 mm]", "EIDER", "1.06", 64, 50, 576, 256, 10, false, false, false},
        {"EIDERE 1.06 [papier 57 mm]", "EIDER", "1.06", 44, 50, 384, 256, 10, false, false, false},
        {"EIDERE 2.03 [papier 80 mm]", "EIDER", "2.03", 64, 128, 576, 256, 10, false, false, false},
        {"EIDERE 2.03 [papier 57 mm]", "EIDER", "2.03", 44, 128, 384, 256, 10, false, false, false},
        {"EIDERE 3.01 [papier 80 mm]", "EIDER", "3.01", 64, 256, 576, 256, 10, false, false, true},
        {"EIDERE 3.01 [papier 57 mm]", "EIDER", "3.01", 44, 256, 384, 256, 10, false, false, true},
        {"SKUA E 4.00", "SKUA E", "4.00", 42, 50, 384, 256, 11, false, false, false},
        {"VIREO E 4.00", "VIREO E", "4.00", 42, 50, 384, 256, 11, false, false, false},
        {"TOWHEE E", "TOWHEE E", "", 42, 50, 384, 256, 11, false, true, false},
        {"EIDER ONLINE [papier 80 mm]", "EIDER ONLINE", "", 64, 1024, 576, 256, 10, true, false, false},
        {"EIDER ONLINE [papier 57 mm]", "EIDER ONLINE", "", 44, 1024, 384, 256, 10, true, false, false},
        {"EIDER II ONLINE [papier 80 mm]", "EIDER II ONLINE", "", 64, 1024, 576, 256, 10, true, false, true},
        {"EIDER II ONLINE [papier 57 mm]", "EIDER II ONLINE", "", 44, 1024, 384, 256, 10, true, false, false},
        {"DUNLIN [papier 80 mm]", "DUNLIN", "", 64, 1024, 576, 256, 10, true, false, true},
        {"DUNLIN [papier 57 mm]", "DUNLIN", "", 42, 1024, 384, 256, 11, true, false, false},
        {"SKUA ONLINE", "SKUA ONLINE", "", 42, 1024, 384, 256, 11, true, false, false},
        {"VIREO ONLINE", "VIREO ONLINE", "", 42, 1024, 384, 256, 11, true, false, false},
        {"TOWHEE ONLINE", "TOWHEE ONLINE", "", 42, 1024, 384, 256, 11, true, true, false},
        {"PIPIT", "PIPIT", "", 42, 1024, 384, 256, 11, true, true, false},
    }};
    return table;
}

QString DeviceCaption(const TDevice &Row, bool OnlyWithGraphics)
{
    if (!OnlyWithGraphics)
        return Row.Name;
    const QString word = Row.GraphicCount == 1024 ? QStringLiteral(" grafiki") : QStringLiteral(" grafik");
    return Row.Name + QStringLiteral(" (%1 x %2 - %3 %4)")
                          .arg(Row.GraphicWidth)
                          .arg(Row.GraphicHeight)
                          .arg(Row.GraphicCount)
                          .arg(word);
}

TDeviceList DeviceList(bool OnlyWithGraphics)
{
    TDeviceList list;
    for (const TDevice &row : DeviceTable()) {
        if (OnlyWithGraphics && row.GraphicCount <= 0)
            continue;
        // The index is taken before the append, so it is the position this row is about to get in
        // the filtered list. Several rows are marked default and each overwrites the one before,
        // so the last one offered wins: index 24 in the full table, or 16 once the eight rows
        // without graphics are left out.
        if (row.Default)
            list.Chosen = static_cast<int>(list.Devices.size());
        list.Devices.append(row);
    }
    return list;
}

void DetectionTexts(const QByteArray &Answer, QString &Model, QString &Version)
{
    TTokenBuffer t;
    t.Take(Answer, "#R");
    QByteArray model = t.Take("/");
    // ASCII letters only: the device's texts are not the locale's.
    for (char &c : model)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    // The search comes after the upper-casing, so the word is found in whatever case the device
    // sends it. The 8 covers its seven letters and the blank behind them.
    if (const qsizetype maker = model.indexOf("QUELMAR "); maker >= 0)
        model.remove(maker, 8);
    Model = QString::fromLatin1(model);
    Version = QString::fromLatin1(t.Take("\x1b"));
}

TDetectionStep DetectByVersion(const QList<TDevice> &Offered, const QString &Model, const QString &Version)
{
    TDetectionStep step;
    QList<TDevice> candidates;
    // An empty text is contained in every string, so without this test an answer with no model
    // would match the whole table.
    if (!Model.isEmpty())
        for (const TDevice &row : Offered)
            if (row.DetectionName.contains(Model))
                candidates.append(row);
    // The version is looked at only when several rows fit. A model text that fits both the six
    // rows with versions 1.06 to 3.01 and the four online rows of that family gives ten
    // candidates; version "3.01" removes four and leaves six, as rows without a version stay. The
    // loop runs backwards so that removeAt does not shift rows still to be tested.
    if (candidates.size() > 1)
        for (qsizetype i = candidates.size() - 1; i >= 0; --i)
            // The read version must occur within the row's: an empty one occurs in none, so a device that
            // reports no version keeps only the rows without one.
            if (!candidates[i].Version.isEmpty() &&
                (Version.isEmpty() || !candidates[i].Version.contains(Version)))
                candidates.removeAt(i);
    if (candidates.size() == 1) {
        step.Outcome = TDetectionStep::Choose;
        step.Chosen = candidates.front();
    } else if (candidates.size() > 1) {
        step.Outcome = TDetectionStep::AskPrintoutState;
        step.Candidates = candidates;
    }
    return step;
}

TDetectionStep DetectByPrintoutState(const QList<TDevice> &Candidates, const QByteArray &Answer)
{
    TTokenBuffer t;
    t.Take(Answer, "3$I");
    t.Take("\r");
    t.Take("\r");
    // The two fields before this one are skipped. A field of "80" gives "papier 80 mm", which is
    // looked for in the row names; a width that no name carries leaves the outcome at
    // NotRecognised.
    const QString paper = QStringLiteral("papier %1 mm").arg(QString::fromLatin1(t.Take("\r")));
    TDetectionStep step;
    for (const TDevice &row : Candidates)
        if (row.Name.contains(paper)) {
            step.Outcome = TDetectionStep::Choose;
            step.Chosen = row;
            // The first fit in table order is taken. Of the six candidates left by version "3.01"
            // three have 80 mm paper, and the 3.01 row comes before the online ones.
            break;
        }
    return step;
}

QString DeviceNotRecognisedText(const QString &Model, const QString &Version)
{
    QString text = TranslateText(rstrDeviceNotRecognised);
    const qsizetype first = text.indexOf(QLatin1String("%s"));
    if (first >= 0)
        text.replace(first, 2, Model);
    // The search goes on behind the inserted model, so a "%s" within the device's own text is not
    // taken for the version's place.
    const qsizetype second = text.indexOf(QLatin1String("%s"), first < 0 ? 0 : first + Model.size());
    if (second >= 0)
        text.replace(second, 2, Version);
    return text;
}

TDeviceDetectorFrame::TDeviceDetectorFrame(QWidget *Parent) : TSendAndReadFrame(Parent)
{
    setObjectName(QStringLiteral("DeviceDetectorFrame"));
    Title->setText(QStringLiteral("Urządzenie"));
    ButtonRead->setText(QStringLiteral("Wykryj"));
    DeviceType = new QComboBox(this);
    DeviceType->setObjectName(QStringLiteral("DeviceType"));
    DeviceType->setEditable(false);
    DeviceType->setToolTip(QStringLiteral("Nazwa urządzenia"));
    DeviceType->setMaxVisibleItems(32);
    // The box may be narrower than its longest name, so that "Wykryj" and the page beside it keep their room
    // in a small window; its list still shows every name whole.
    DeviceType->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    DeviceType->setMinimumContentsLength(20);
    auto *row = new QHBoxLayout;
    row->addWidget(DeviceType, 1);
    row->addWidget(ButtonRead);
    Content->addLayout(row);
    Bevel = new QFrame(this);
    Bevel->setObjectName(QStringLiteral("Bevel"));
    Bevel->setFrameShape(QFrame::HLine);
    Bevel->setFrameShadow(QFrame::Sunken);
    Content->addWidget(Bevel);
    layout()->setContentsMargins(2, 0, 2, 0);
    layout()->setSpacing(2);
    setFixedHeight(52);
    // The activated signal comes from the user's choices alone, not from setCurrentIndex, so code
    // that sets the index has to call DeviceTypeChange itself.
    connect(DeviceType, &QComboBox::activated, this, [this] { DeviceTypeChange(); });
    // Comes last because it needs DeviceType. OnDeviceChange is still empty here, so the owner
    // hears nothing of this first choice and has to read Device itself.
    FillDeviceList();
}

void TDeviceDetectorFrame::SetOnlyWithGraphics(bool Value)
{
    OnlyWithGraphics = Value;
    // The refill goes back to the default row, so an earlier choice is lost, and OnDeviceChange is
    // called even if the device stays the same.
    FillDeviceList();
}

void TDeviceDetectorFrame::FillDeviceList()
{
    const TDeviceList list = DeviceList(OnlyWithGraphics);
    Devices = list.Devices;
    // Clearing and filling would otherwise send out index changes for half-built lists. The direct
    // call of DeviceTypeChange below is not affected by the blocker and reports the final choice
    // once.
    const QSignalBlocker quiet(DeviceType);
    DeviceType->clear();
    for (const TDevice &row : Devices)
        DeviceType->addItem(DeviceCaption(row));
    DeviceType->setCurrentIndex(list.Chosen);
    DeviceTypeChange();
}

void TDeviceDetectorFrame::DeviceTypeChange()
{
    const int index = DeviceType->currentIndex();
    // With no row selected Device keeps its former value, while the owner is still told.
    if (index >= 0 && index < Devices.size())
        Device = Devices[index];
    if (OnDeviceChange)
        OnDeviceChange(this);
}

void TDeviceDetectorFrame::Execute()
{
    Run([this] {
        const bool capture = Capturing();
        if (!CommunicationObject->StatusCheck && !capture)
            CommunicationObject->ClearInput();
        // Each run starts with "#v", whatever step an earlier run stopped at.
        DetectionStep = 1;
        if (capture) {
            // Capture mode records the first request and reads nothing.
            TPackets packets;
            BuildRequestPackets(packets);
            for (const QByteArray &packet : packets)
                SendPacket(packet);
            DetectionStep = 0;
            return;
        }
        while (DetectionStep != 0) {
            TPackets packets;
            BuildRequestPackets(packets);
            // With nothing to send no answer could change DetectionStep, and the loop would not
            // end.
            if (packets.empty())
                break;
            for (const QByteArray &packet : packets) {
                SendPacket(packet);
                QByteArray answer;
                ReadAnswer(answer);
                // Moves DetectionStep on: to 0 when a row is chosen or none fits, to 2 when the
                // paper width has to be asked. Step 2 cannot ask again, because
                // DetectByPrintoutState yields only a choice or no match.
                ProcessAnswer(answer);
            }
        }
    });
}

void TDeviceDetectorFrame::BuildRequestPackets(TPackets &Packets)
{
    TSendAndReadFrame::BuildRequestPackets(Packets);
    if (DetectionStep == 1)
        AddPacket(Packets, "#v");
    else if (DetectionStep == 2)
        AddPacket(Packets, "3$i");
}

void TDeviceDetectorFrame::ProcessAnswer(const QByteArray &Answer)
{
    TDetectionStep step;
    if (DetectionStep == 1) {
        DetectionTexts(Answer, FirstModel, FirstVersion);
        step = DetectByVersion(Devices, FirstModel, FirstVersion);
        // Kept for the answer to "3$i", which is matched against these rows only. Any other
        // outcome stores an empty list, so no candidates of an earlier detection remain.
        Candidates = step.Candidates;
    } else if (DetectionStep == 2) {
        step = DetectByPrintoutState(Candidates, Answer);
    } else {
        return;
    }
    switch (step.Outcome) {
    case TDetectionStep::Choose:
        ChooseCandidate(step.Chosen);
        break;
    case TDetectionStep::AskPrintoutState:
        DetectionStep = 2;
        break;
    case TDetectionStep::NotRecognised:
        NotRecognised();
        break;
    }
}

void TDeviceDetectorFrame::ChooseCandidate(const TDevice &Row)
{
    DetectionStep = 0;
    // The caption is built with the same OnlyWithGraphics setting as the list, since the limits
    // are part of the text searched for. A row that is not in the list leaves the choice as it
    // was.
    const int index = DeviceType->findText(DeviceCaption(Row));
    if (index < 0)
        return;
    DeviceType->setCurrentIndex(index);
    DeviceTypeChange();
}

void TDeviceDetectorFrame::NotRecognised()
{
    // Ends the loop in Execute. The selected device stays, and the message uses the model and
    // version kept from the first answer, also when the second one failed to match.
    DetectionStep = 0;
    ShowPlainMessage(DeviceNotRecognisedText(FirstModel, FirstVersion));
}

} // namespace console
