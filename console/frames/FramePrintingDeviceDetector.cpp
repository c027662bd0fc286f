/*
 * Works out a device's printing mechanism and, from it, the characters per line and the paper
 * width. The device's name is tested first, the mechanism's name is read when that fails, and the
 * resulting kind becomes an index into a device list; kind 10 needs the line information as well.
 * Further reads are passed in as callbacks, so a question is sent only if the result depends on
 * it. The frame selects the entry, and PrinterTypeChange copies its values into the public fields
 * before calling OnChange. The list order and the index tables have to change together.
 */
#include "FramePrintingDeviceDetector.h"

#include "ConsoleControls.h"
#include "DQX210.h"
#include "MessageBoxes.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace console {

namespace {

// One substring test. Text has to be in upper case, as it is searched for in upper-cased names,
// and in a table of tests the first hit decides.
struct TNameTest {
    const char *Text;
    int Kind;
};

// The tests both orders share, after "TOWHEE", "PIPIT" (editor) or before them (detector).
const TNameTest SharedNameTests[] = {
    {"SMEW", 2},           {"OUZEL MOBIL", 3}, {"HALVOR", 4}, {"HERON", 5},
    {"VOVARO ZOVODOR", 0}, {"PLOVER", 6},      {"EIDER", 10}, {"DUNLIN", 10},
};

// "SKUA" and "VIREO": kind 11 for a name with "/4", else 8 or 9.
int SkuaOrVireo(const QByteArray &Name)
{
    if (Name.contains("SKUA"))
        return Name.contains("/4") ? 11 : 8;
    if (Name.contains("VIREO"))
        return Name.contains("/4") ? 11 : 9;
    return UnknownMechanismKind;
}

} // namespace

TMechanismDetection MechanismKindOfName(const QByteArray &Name, TNameTestOrder Order)
{
    const QByteArray name = Name.toUpper();
    TMechanismDetection d;
    // Writes its result into d and returns whether it hit, which the editor's order uses to stop
    // early. WindowsTexts is set only in the detector's order.
    auto towheeOrPipit = [&] {
        if (!name.contains("TOWHEE") && !name.contains("PIPIT"))
            return false;
        d.Kind = 11;
        d.WindowsTexts = Order == TNameTestOrder::Detector;
        return true;
    };
    if (Order == TNameTestOrder::Editor && towheeOrPipit())
        return d;
    // Has to come before SkuaOrVireo, which would give these names 8 or 9 unless they held "/4".
    for (const char *online : {"SKUA ONLINE", "VIREO ONLINE"})
        if (name.contains(online)) {
            d.Kind = 11;
            return d;
        }
    for (const TNameTest &test : SharedNameTests)
        if (name.contains(test.Text)) {
            d.Kind = test.Kind;
            return d;
        }
    d.Kind = SkuaOrVireo(name);
    if (d.Kind != UnknownMechanismKind)
        return d;
    // The result needs no test: without a hit d still holds UnknownMechanismKind, which is the
    // right answer here.
    if (Order == TNameTestOrder::Detector)
        towheeOrPipit();
    return d;
}

int MechanismKindOfMechanism(const QByteArray &Mechanism)
{
    // Kinds 1 and 7 are found only this way, since no name test yields them; 8, 9 and 11 come only
    // from the name.
    static const TNameTest tests[] = {{"DP614", 0},  {"DP630", 1}, {"LT286", 2}, {"MLT288", 3}, {"LT482", 4},
                                      {"FTP634", 5}, {"LT483", 6}, {"LT281", 7}, {"CITIZ", 10}, {"CAP", 10}};
    const QByteArray mechanism = Mechanism.toUpper();
    for (const TNameTest &test : tests)
        if (mechanism.contains(test.Text))
            return test.Kind;
    return UnknownMechanismKind;
}

TMechanismDetection DetectMechanismKind(const QByteArray &Name,
                                        const std::function<QByteArray()> &ReadMechanism,
                                        TNameTestOrder Order)
{
    TMechanismDetection d = MechanismKindOfName(Name, Order);
    // ReadMechanism costs another exchange with the device, so it is called only here.
    // WindowsTexts stays false on this path.
    if (d.Kind == UnknownMechanismKind)
        d.Kind = MechanismKindOfMechanism(ReadMechanism());
    return d;
}

TMechanismDetection DetectMechanismOnLink(TQX210 &Link, TNameTestOrder Order)
{
    QByteArray name;
    qint64 elapsed = 0;
    Link.ReadVersion(true, name, elapsed);
    return DetectMechanismKind(
        name,
        [&Link] {
            QByteArray mechanism;
            qint64 ms = 0;
            Link.ReadVersion(false, mechanism, ms);
            return mechanism;
        },
        Order);
}

TLineInfo LineInfoOf(const QStringList &Items)
{
    TLineInfo info;
    if (Items.size() >= 2) {
        bool ok = false;
        const int chars = Items[1].trimmed().toInt(&ok);
        info.Chars = ok ? chars : 0;
    }
    if (Items.size() >= 3) {
        bool ok = false;
        const int paper = Items[2].trimmed().toInt(&ok);
        // "80" gives 2; "57", or a text that is no number, gives 1. A missing item leaves 0, which
        // DetectorEntryOfKind accepts for neither paper width.
        info.Paper = (ok ? paper : 57) == 80 ? 2 : 1;
    }
    return info;
}

int EditorEntryOfKind(int Kind, const std::function<QStringList()> &ReadInfo)
{
    // Indexed by kind. The -2 at kind 10 is a placeholder that is not returned, because that kind
    // is settled by the line information below.
    static const int entries[] = {3, 0, 4, 5, 1, 2, 6, 6, 7, 7, -2, 10};
    if (Kind < 0 || Kind >= UnknownMechanismKind)
        return -1;
    if (Kind != 10)
        return entries[Kind];
    const QStringList items = ReadInfo();
    bool ok = false;
    const int chars = items.size() >= 2 ? items[1].trimmed().toInt(&ok) : 0;
    return (ok ? chars : 0) == 44 ? 9 : 8;
}

const QList<TPrintingDevice> &StandardPrintingDevices()
{
    // The positions are a contract: DetectorEntryOfKind returns them and SetOnlineDevices selects
    // entry 8. The texts have to be distinct, because PrinterTypeChange finds an entry by its
    // text.
    static const QList<TPrintingDevice> devices{
        {"18 znaków (DP 630)", 1, 18, 1},
        {"22 znaki (LT482 - HALVOR)", 4, 22, 1},
        {"33 znaki (FTP634 - HERON)", 5, 33, 1},
        {"40 znaków (DP 614)", 0, 40, 1},
        {"48 znaków (LT286 - SMEW)", 2, 48, 1},
        {"22 znaki (MLT288 - OUZEL MOBIL)", 3, 22, 1},
        {"44 znaki (LT483 - PLOVER, EGRET, EGRET E)", 6, 44, 1},
        {"48 znaków (SKUA E, VIREO E)", 8, 48, 1},
        {"64 znaki (EIDERE)", 10, 64, 2},
        {"44 znaki, papier 57 mm (EIDERE)", 10, 44, 1},
        {"44 znaki, papier 80 mm (EIDERE)", 10, 44, 2},
        {"42 znaki (SKUA E 4.00, VIREO E 4.00, TOWHEE)", 11, 42, 1},
    };
    return devices;
}

const QList<TPrintingDevice> &OnlinePrintingDevices()
{
    static const QList<TPrintingDevice> devices{
        {"64 znaki (EIDER ONLINE, EIDER II ONLINE, DUNLIN)", 10, 64, 1},
        {"44 znaki, papier 57 mm (EIDER ONLINE, EIDER II ONLINE, DUNLIN)", 10, 44, 1},
        {"44 znaki, papier 80 mm (EIDER ONLINE, EIDER II ONLINE, DUNLIN)", 10, 44, 2},
        {"42 znaki (SKUA ONLINE, VIREO ONLINE, TOWHEE ONLINE, PIPIT)", 11, 42, 1},
    };
    return devices;
}

int DetectorEntryOfKind(int Kind, bool Online, const std::function<TLineInfo()> &ReadLineInfo)
{
    // Only kind 10 gets here, so other kinds cause no extra read. In the standard list 44
    // characters on paper 2 give entry 10, in the online list entry 2. A line of 64 characters is
    // taken whatever the paper, and any other count gives -1.
    auto byLine = [&](int Wide, int Paper1, int Paper2) {
        const TLineInfo info = ReadLineInfo();
        if (info.Chars == 64)
            return Wide;
        if (info.Chars == 44 && info.Paper == 1)
            return Paper1;
        if (info.Chars == 44 && info.Paper == 2)
            return Paper2;
        return -1;
    };
    if (Online)
        return Kind == 10 ? byLine(0, 1, 2) : Kind == 11 ? 3 : -1;
    static const int entries[] = {3, 0, 4, 5, 1, 2, 6, 6, 7, 7, -2, 11};
    if (Kind < 0 || Kind >= UnknownMechanismKind)
        return -1;
    return Kind == 10 ? byLine(8, 9, 10) : entries[Kind];
}

void ShowUnknownMechanism()
{
    TMessageRequest request;
    request.Kind = TMessageKind::Error;
    request.Text = QStringLiteral("Nieznany typ mechanizmu drukującego!\nProszę wprowadzić samodzielnie!");
    MessageBoxes().Show(request);
}

} // namespace console

using namespace console;

TPrintingDeviceDetectorFrame::TPrintingDeviceDetectorFrame(QWidget *Parent) : TSendAndReadFrame(Parent)
{
    setObjectName(QStringLiteral("PrintingDeviceDetectorFrame"));
    Title->setText(QStringLiteral("Ilość znaków (typ mechanizmu drukującego)"));
    ButtonRead->setText(QStringLiteral("Wykryj"));
    TFormBuilder form(this, Content);
    PrinterType = form.Combo(QStringLiteral("PrinterType"), QString(), {}, -1);
    PrinterType->setEditable(true);
    // A typed text must not become an entry of its own, or the list would no longer match the
    // device tables by index.
    PrinterType->setInsertPolicy(QComboBox::NoInsert);
    PrinterType->setToolTip(QStringLiteral("Ilość znaków w linii"));
    PrinterType->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    PrinterType->setMinimumContentsLength(20);
    // Runs before the signal is connected and applies nothing, so the characters and the paper
    // stay 0 until an entry is chosen or detected.
    SetOnlineDevices(false);
    connect(PrinterType, &QComboBox::currentTextChanged, this, [this] {
        if (!FFilling)
            PrinterTypeChange(PrinterType);
    });
}

void TPrintingDeviceDetectorFrame::SetOnlineDevices(bool Value)
{
    OnlineDevices = Value;
    // clear and the first addItem change the current text, and the signal would apply those
    // passing entries. A counter, unlike a flag, also holds when such sections are nested.
    ++FFilling;
    PrinterType->clear();
    for (const TPrintingDevice &device : Value ? OnlinePrintingDevices() : StandardPrintingDevices())
        PrinterType->addItem(QString::fromUtf8(device.Text));
    PrinterType->setCurrentIndex(Value ? 0 : 8);
    --FFilling;
}

void TPrintingDeviceDetectorFrame::PrinterTypeChange(QObject *Sender)
{
    const QList<TPrintingDevice> &devices =
        OnlineDevices ? OnlinePrintingDevices() : StandardPrintingDevices();
    const QString text = PrinterType->currentText();
    // The signal also comes with each edit of the text. A half-typed one fits no entry and keeps
    // the former values, but OnChange is still called.
    for (const TPrintingDevice &device : devices)
        if (QString::fromUtf8(device.Text).compare(text, Qt::CaseInsensitive) == 0) {
            MechanismKind = device.Kind;
            CharsPerLine = device.Chars;
            PaperKind = device.Paper;
            break;
        }
    if (OnChange)
        OnChange(Sender);
}

void TPrintingDeviceDetectorFrame::Execute()
{
    Run([this] { Detect(); });
}

void TPrintingDeviceDetectorFrame::Detect()
{
    RequireLink();
    // Set before the first read, so that a read that throws does not leave the kind of an earlier
    // device behind.
    MechanismKind = UnknownMechanismKind;
    QByteArray name;
    qint64 elapsed = 0;
    CommunicationObject->ReadVersion(true, name, elapsed);
    const TMechanismDetection d = DetectMechanismKind(
        name,
        [this] {
            QByteArray mechanism;
            qint64 ms = 0;
            CommunicationObject->ReadVersion(false, mechanism, ms);
            return mechanism;
        },
        TNameTestOrder::Detector);
    MechanismKind = d.Kind;
    WindowsTexts = d.WindowsTexts;
    const int entry = DetectorEntryOfKind(d.Kind, OnlineDevices, [this] {
        QStringList items;
        CommunicationObject->ReadInfo(3, items);
        return LineInfoOf(items);
    });
    if (entry < 0) {
        // The entry stays for the technician to choose; a device detected before is not asked again.
        if (Detected) {
            // With the new place and name stored, DetectIfNeeded does not repeat the detection and
            // its message for this device on each call. If nothing was detected before, Detected
            // stays false and the next call tries again.
            FDetectedPlace = LinkPlace();
            FDetectedName = name;
        }
        ShowUnknownMechanism();
        return;
    }
    // Keeps the signal from applying the entry, so the direct call below applies it exactly once,
    // even if it was selected already. The entry's kind then replaces the detected one: 7 becomes
    // 6 and 9 becomes 8.
    ++FFilling;
    PrinterType->setCurrentIndex(entry);
    --FFilling;
    PrinterTypeChange(PrinterType);
    Detected = true;
    FDetectedPlace = LinkPlace();
    FDetectedName = name;
}

QString TPrintingDeviceDetectorFrame::LinkPlace() const
{
    if (!CommunicationObject)
        return {};
    const TQX210 &link = *CommunicationObject;
    const QString place = link.IsTCP()
                              ? link.GetHost() + QLatin1Char(':') + QString::number(link.GetTCPPort())
                              : link.PrinterPortName;
    // The link object's address is part of the text, so two links to the same port count as
    // different places. Without a link the text is empty and equals no stored place.
    return QString::number(quintptr(&link), 16) + QLatin1Char('/') + place;
}

void TPrintingDeviceDetectorFrame::DetectIfNeeded()
{
    // Compared before anything is sent, so a changed link or port goes straight to a full
    // detection.
    if (Detected && LinkPlace() != FDetectedPlace)
        Detected = false;
    if (!Detected) {
        ButtonReadClick();
        return;
    }
    // Another device may stand on the same port now: its name tells.
    Run([this] {
        QByteArray name;
        qint64 elapsed = 0;
        CommunicationObject->ReadVersion(true, name, elapsed);
        // The same name ends the call without touching the list, so an entry chosen by hand since
        // the detection is kept. Another name runs the whole detection, which reads the name once
        // more.
        if (name != FDetectedName)
            Detect();
    });
}
