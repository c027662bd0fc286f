/*
 * Turns a link configuration string of "Key=Value;" pairs into the fields of a dialog and back
 * into a string. The constructor gives each control an object name, and the other methods find
 * controls through those names, so a name must change in both places together. LoadConfigString
 * chooses the connection type and fills all the pages, while BuildConfigString writes only the
 * chosen type's keys plus the log and folder keys. EditConfigString runs the whole cycle: create,
 * load, show modally, and build on OK. The source of the port list is shared by the whole process.
 */
#include "CommConfigEditor.h"

#include "Common.Exception.h"
#include "CommonDialogs.h"
#include "Communication.Config.Utils.h"
#include "Communication.Logger.h"
#include "ConsoleCommunication.h"
#include "ConsoleFolders.h"
#include "FiscalPrinterDetector.h"
#include "Translation.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QVBoxLayout>

namespace console {

QString rstrCommConfigEditorCaption = QStringLiteral("Edytor ustawień");
QString rstrConfigCopiedToClipboard =
    QStringLiteral("Konfiguracja komunikacji została skopiowana do schowka.");

namespace {

// Being a local static, the holder is constructed on the first call, so a source can be set during
// static initialisation in any order.
std::function<QStringList()> &PortsSource()
{
    static std::function<QStringList()> source;
    return source;
}

// Builds one element of the string, closing semicolon included, so elements can simply be joined:
// "Port" and "5000" give "Port=5000;".
QString Pair(const char *Key, const QString &Value)
{
    return QLatin1String(Key) + QLatin1Char('=') + Value + QLatin1Char(';');
}

// The written form of a tick. LoadConfigString ticks a box only for exactly "1", so the two must
// stay in step.
QString Flag(const QCheckBox *Box)
{
    return Box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

// The key is taken as Latin-1 and the default as UTF-8, so a default may hold Polish letters but a
// key may not.
QString Value(const QString &cs, const char *Key, const char *Default)
{
    return ExtractedValue(cs, QLatin1String(Key), QString::fromUtf8(Default));
}

// The item equal to the value, else the default's item, else the first; ByFirstLetter compares only the
// first letters.
void SelectItem(QComboBox *Box, const QString &Value, const QString &Default, bool ByFirstLetter = false)
{
    // Gives the first matching index or -1. By first letter, "E" finds "Even"; an empty text is
    // refused there, since its first letter would equal that of an empty item.
    auto find = [&](const QString &text) {
        for (int i = 0; i < Box->count(); ++i) {
            const QString item = Box->itemText(i);
            if (ByFirstLetter ? (!text.isEmpty() && item.left(1) == text.left(1)) : item == text)
                return i;
        }
        return -1;
    };
    int index = find(Value);
    if (index < 0)
        index = find(Default);
    // On an empty box index 0 does not exist, and Qt then leaves the box without a selection.
    Box->setCurrentIndex(index < 0 ? 0 : index);
}

// The constructor reads and the destructor writes under this one key; the window's place is kept
// only while both use it.
const char *const GeometryKey = "TCommConfigEditor/Geometry";

} // namespace

// Both results end in a slash, so a caller can append a name directly. QDir::filePath adds no
// slash after the last part, which is why one is appended in the first branch.
QString GetStorageFolder()
{
    const QString root = GetCommonDocumentsFolder();
    if (root.isEmpty())
        return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Halvor")) +
               QLatin1Char('/');
    return root + QStringLiteral("/Quelmar/Halvor/");
}

// The new source counts from the next RefreshSerialPorts on; an editor already open keeps its
// present list until then.
void SetSerialPortsSource(std::function<QStringList()> Source)
{
    PortsSource() = std::move(Source);
}

// Builds the controls first, then connects them, translates them and restores the window's place.
// The fields hold only starting texts until LoadConfigString is called.
TCommConfigEditor::TCommConfigEditor(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("TCommConfigEditor"));
    setWindowTitle(rstrCommConfigEditorCaption);
    auto *main = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    auto *typeLabel = new QLabel(QStringLiteral("Połączenie"), this);
    FConnectionType = new QComboBox(this);
    FConnectionType->setObjectName(QStringLiteral("ConnectionType"));
    // The order must follow TConsoleConnectionType (TCP/IP 0, serial 1, hub 2), because the index
    // is used directly as the type. The captions go through the same TranslateText as in
    // GetConnectionType, since BuildConfigString writes the caption shown here as PortName.
    for (const QString *caption : {&rstrConnectionTCPIP, &rstrConnectionRS232, &rstrConnectionKAVRCommHub})
        FConnectionType->addItem(TranslateText(*caption));
    typeLabel->setBuddy(FConnectionType);
    auto *copy = new QPushButton(QStringLiteral("Skopiuj ustawienia"), this);
    copy->setObjectName(QStringLiteral("CopyConfigStringToClipboard"));
    top->addWidget(typeLabel);
    top->addWidget(FConnectionType, 1);
    top->addWidget(copy);
    main->addLayout(top);

    FConnections = new QTabWidget(this);
    FConnections->setObjectName(QStringLiteral("Connections"));
    main->addWidget(FConnections);

    // The field is created without a parent; addRow gives it the form's page as parent, which
    // makes Qt delete it with the page and lets Control find it by name.
    auto edit = [](QFormLayout *form, const char *name, const QString &label, const QString &text) {
        auto *e = new QLineEdit(text);
        e->setObjectName(QLatin1String(name));
        form->addRow(label, e);
        return e;
    };
    // As with edit, addRow supplies the parent. The first item becomes the selected one when the
    // items are added.
    auto combo = [](QFormLayout *form, const char *name, const QString &label, const QStringList &items) {
        auto *c = new QComboBox;
        c->setObjectName(QLatin1String(name));
        c->addItems(items);
        form->addRow(label, c);
        return c;
    };

    // The pages in the order RS232, KAVRCommHub, TCPIP.
    auto *rs232 = new QWidget;
    rs232->setObjectName(QStringLiteral("RS232"));
    auto *rsForm = new QFormLayout(rs232);
    // These names stand only until RefreshSerialPorts replaces them, which happens when the serial
    // type is selected or a device is searched for.
    combo(rsForm, "SerialPortName", QStringLiteral("Port"),
          {QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("COM4"),
           QStringLiteral("COM5"), QStringLiteral("COM6")});
    combo(rsForm, "SerialPortDataBits", QStringLiteral("Bity danych"),
          {QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
           QStringLiteral("8")});
    combo(rsForm, "SerialPortSpeed", QStringLiteral("Prędkość [bit/s]"),
          {QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400"), QStringLiteral("57600"),
           QStringLiteral("115200")});
    // The string carries just the first letter of the parity, so the items must differ in it: N,
    // O, E, S, M.
    combo(rsForm, "SerialPortParity", QStringLiteral("Parzystość"),
          {QStringLiteral("None"), QStringLiteral("Odd"), QStringLiteral("Even"), QStringLiteral("Space"),
           QStringLiteral("Mark")});
    combo(rsForm, "SerialPortStopBits", QStringLiteral("Bity stopu"),
          {QStringLiteral("1"), QStringLiteral("2")});
    // The positions have a meaning: LoadConfigString sets 0 for X, 1 for H and 2 for the rest, and
    // Flows in BuildConfigString maps them back. Reordering the items means changing both.
    combo(rsForm, "SerialPortFlowControl", QStringLiteral("Kontrola przepływu"),
          {QStringLiteral("Xon / Xoff"), QStringLiteral("RTS / CTS"), QStringLiteral("None")});
    // The texts given here are starting values. LoadConfigString overwrites them and has defaults
    // of its own, so a string without ReadTimeout turns this 10000 into 60000.
    edit(rsForm, "SerialPortReadTimeout", QStringLiteral("Timeout odczytu [ms]"), QStringLiteral("10000"));
    edit(rsForm, "SerialPortWriteTimeout", QStringLiteral("Timeout zapisu [ms]"), QStringLiteral("500"));
    edit(rsForm, "SerialPortDetectionTimeout", QStringLiteral("Timeout wykrywania protokołu [ms]"),
         QStringLiteral("500"));
    auto *detect = new QPushButton(QStringLiteral("Wykryj urządzenie"));
    detect->setObjectName(QStringLiteral("DetectDevice"));
    rsForm->addRow(QString(), detect);
    FConnections->addTab(rs232, QStringLiteral("RS232"));

    auto *hub = new QWidget;
    hub->setObjectName(QStringLiteral("KAVRCommHub"));
    auto *hubForm = new QFormLayout(hub);
    edit(hubForm, "KAVRCommHubChannelID", QStringLiteral("ID kanału"), QString());
    edit(hubForm, "KAVRCommHubChannelName", QStringLiteral("Nazwa kanału"), QString());
    edit(hubForm, "KAVRCommHubLinkName", QStringLiteral("Nazwa połączenia"), QString());
    edit(hubForm, "KAVRCommHubTimeOut", QStringLiteral("Timeout [ms]"), QString());
    edit(hubForm, "KAVRCommHubDetectionTimeOut", QStringLiteral("Timeout wykrywania protokołu [ms]"),
         QStringLiteral("500"));
    auto *master = new QCheckBox(QStringLiteral("Podłącz do serwera jako master"));
    master->setObjectName(QStringLiteral("KAVRCommHubConnectToHubAsMaster"));
    hubForm->addRow(QString(), master);
    FConnections->addTab(hub, QStringLiteral("KAVRCommHub"));

    auto *tcp = new QWidget;
    tcp->setObjectName(QStringLiteral("TCPIP"));
    auto *tcpForm = new QFormLayout(tcp);
    edit(tcpForm, "TCPIPHost", QStringLiteral("Host "), QStringLiteral("127.0.0.1"));
    edit(tcpForm, "TCPIPPort", QStringLiteral("Port "), QStringLiteral("5000"));
    edit(tcpForm, "TCPIPConnectionTimeout", QStringLiteral("Timeout nawiązania połączenia [ms]"),
         QStringLiteral("10000"));
    edit(tcpForm, "TCPIPTimeout", QStringLiteral("Timeout "), QStringLiteral("10000"));
    edit(tcpForm, "TCPIPDetectionTimeout", QStringLiteral("Timeout wykrywania protokołu [ms]"),
         QStringLiteral("500"));
    FConnections->addTab(tcp, QStringLiteral("TCPIP"));

    // The log panel.
    auto *logPanel = new QGroupBox(this);
    logPanel->setObjectName(QStringLiteral("LogPanel"));
    auto *logGrid = new QGridLayout(logPanel);
    // The panel is made the parent at once, so these controls can be found by name even before the
    // layout takes them.
    auto check = [logPanel](const char *name, const QString &caption) {
        auto *c = new QCheckBox(caption, logPanel);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    auto folder = [logPanel](const char *name) {
        auto *e = new QLineEdit(logPanel);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    logGrid->addWidget(
        check("LogTransmission", QStringLiteral("Pliki z logami transmisji z urządzeniem twórz w folderze:")),
        0, 0, 1, 4);
    logGrid->addWidget(folder("LogFolderName"), 1, 0, 1, 4);
    // The number is put into the caption in place of %d, so the text ends in "1024b". It is only a
    // caption and sets no limit itself.
    logGrid->addWidget(
        check("DecreaseLogSize", QStringLiteral("Podczas logowania skracaj pakiety dłuższe niż %db")
                                     .replace(QLatin1String("%d"), QStringLiteral("1024"))),
        2, 0, 1, 4);
    logGrid->addWidget(
        check("ShowLogOnException", QStringLiteral("Automatycznie pokaż log po wystąpieniu błędu")), 3, 0, 1,
        4);
    int column = 0;
    // The four buttons fill columns 0 to 3 of one row, which is why the other rows of the grid
    // span four columns. The names are used again below to connect the clicks.
    for (auto [name, caption] :
         {std::pair{"ShowLog", "Pokaż log..."}, std::pair{"SendLog", "Wyślij log..."},
          std::pair{"ClearLog", "Wyczyść log"}, std::pair{"DeleteLogs", "Usuń stare logi"}}) {
        auto *b = new QPushButton(QString::fromUtf8(caption), logPanel);
        b->setObjectName(QLatin1String(name));
        logGrid->addWidget(b, 4, column++);
    }
    logGrid->addWidget(new QLabel(QStringLiteral("Odczytane dane zapisuj w podfolderach folderu:"), logPanel),
                       5, 0, 1, 4);
    logGrid->addWidget(folder("StorageFolderName"), 6, 0, 1, 4);
    logGrid->addWidget(check("AutomaticallyCheckUpdates",
                             QStringLiteral("Automatycznie sprawdzaj dostępność aktualizacji programu")),
                       7, 0, 1, 4);
    main->addWidget(logPanel);

    // OK and Cancel centred together, keeping their gap.
    auto *bottom = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("   OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    // Makes Enter press OK when no other button has taken the role.
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("   Anuluj"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    bottom->addStretch(1);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    bottom->addStretch(1);
    main->addLayout(bottom);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(copy, &QPushButton::clicked, this, [this] { CopyConfigStringToClipboard(); });
    connect(detect, &QPushButton::clicked, this, [this] {
        // No exception may leave a click: a cancelled or failed search is told here.
        try {
            DetectDevice();
        } catch (const Exception &e) {
            TDialog::ShowError(e.Message());
        }
    });
    // Control searches the dialog's children, so these connections must come after the buttons
    // have been created and named; before that findChild would return null.
    connect(Control<QPushButton>("ShowLog"), &QPushButton::clicked, this, [] { ShowLog(); });
    connect(Control<QPushButton>("SendLog"), &QPushButton::clicked, this, [] { SendLog(); });
    connect(Control<QPushButton>("ClearLog"), &QPushButton::clicked, this, [] { ClearLog(); });
    connect(Control<QPushButton>("DeleteLogs"), &QPushButton::clicked, this, [] { DeleteOldLogs(); });
    // Connected after the items were added, so filling the box has switched no page. A new editor
    // therefore stands at type 0 (TCP/IP) with the first tab, RS232, in front until a string is
    // loaded.
    connect(FConnectionType, &QComboBox::currentIndexChanged, this, [this](int index) { SelectPage(index); });

    // Called once all the controls exist, so that those added above are in the dialog's tree when
    // it is walked.
    TranslateControls(this);
    const QByteArray geometry = QSettings(QStringLiteral("Quelmar"), QStringLiteral("HalvorPL"))
                                    .value(QLatin1String(GeometryKey))
                                    .toByteArray();
    // With nothing saved yet the array is empty, and the dialog keeps the size and place Qt gives
    // it.
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
}

// Saves the window's place however the dialog was closed, with OK or Cancel. The body runs before
// the QDialog part is destroyed, so the geometry can still be read.
TCommConfigEditor::~TCommConfigEditor()
{
    QSettings(QStringLiteral("Quelmar"), QStringLiteral("HalvorPL"))
        .setValue(QLatin1String(GeometryKey), saveGeometry());
}

// Brings the page of a connection type to the front. Pages is in the order of the types, not of
// the tabs: type 0 is TCPIP, which is the third tab, so the page is looked up by name and not by
// index.
void TCommConfigEditor::SelectPage(int Type)
{
    static const char *const Pages[] = {"TCPIP", "RS232", "KAVRCommHub"};
    // A combo box reports -1 when nothing is selected, and that must not index the array.
    if (Type < 0 || Type > 2)
        return;
    // The list is renewed before LoadConfigString selects the port, so the selection is made among
    // the current ports.
    if (Type == cctRS232)
        RefreshSerialPorts();
    FConnections->setCurrentWidget(Control<QWidget>(Pages[Type]));
}

// Replaces the port list but keeps the selected port if it is still there. With COM3 selected, a
// new list of COM1 and COM3 gives index 1; a list of COM1 and COM4 leaves COM1, because Qt selects
// the first item added to an empty box. An empty list leaves no selection.
void TCommConfigEditor::RefreshSerialPorts()
{
    QStringList ports;
    // An empty std::function tests as false, so setting nullptr brings the system's list back.
    if (PortsSource())
        ports = PortsSource()();
    else
        GetSystemSerialPorts(ports);
    auto *box = Control<QComboBox>("SerialPortName");
    // Must be read before clear, which empties the text as well.
    const QString current = box->currentText();
    box->clear();
    box->addItems(ports);
    const int index = box->findText(current);
    if (index >= 0)
        box->setCurrentIndex(index);
}

// Besides hiding the rows with their labels, this decides what BuildConfigString writes for
// TCP/IP: without the host only Port follows PortName.
void TCommConfigEditor::SetTCPIPHostVisible(bool Visible)
{
    // Remembered separately because a field's isVisible is also false while its tab is not in
    // front, so it could not answer for the setting.
    FHostVisible = Visible;
    // The cast is unchecked and relies on the constructor giving the TCPIP page a QFormLayout.
    auto *form = static_cast<QFormLayout *>(Control<QWidget>("TCPIP")->layout());
    for (const char *name : {"TCPIPHost", "TCPIPConnectionTimeout", "TCPIPTimeout"})
        form->setRowVisible(Control<QLineEdit>(name), Visible);
}

// Fills all three pages whatever the type, so a user who switches the type finds defaults there
// and not the values of an earlier string. The type comes first, because selecting the serial page
// rebuilds the port list used below.
void TCommConfigEditor::LoadConfigString(const QString &cs)
{
    const TConsoleConnectionType type = console::GetConnectionType(cs);
    // setCurrentIndex gives no signal when the index stays the same, so the page is then selected
    // directly. This is the case for a TCP/IP string in a new editor, where the box is already at
    // 0 but the RS232 tab is in front.
    if (FConnectionType->currentIndex() == type)
        SelectPage(type);
    else
        FConnectionType->setCurrentIndex(type);

    Control<QLineEdit>("TCPIPHost")->setText(Value(cs, "Host", ""));
    Control<QLineEdit>("TCPIPPort")->setText(Value(cs, "Port", "5002"));
    Control<QLineEdit>("TCPIPConnectionTimeout")->setText(Value(cs, "ConnectionTimeout", "30000"));
    Control<QLineEdit>("TCPIPTimeout")->setText(Value(cs, "TCPIPTimeout", "30000"));
    Control<QLineEdit>("TCPIPDetectionTimeout")->setText(Value(cs, "TCPIPDetectionTimeout", "500"));

    // In a TCP/IP or hub string PortName holds the caption. When no port in the list has that
    // name, the first port is selected.
    SelectItem(Control<QComboBox>("SerialPortName"), Value(cs, "PortName", ""), QString());
    SelectItem(Control<QComboBox>("SerialPortDataBits"), Value(cs, "DataBits", "8"), QStringLiteral("8"));
    // A speed not in the list falls back to the default's item: "4800" selects 115200.
    SelectItem(Control<QComboBox>("SerialPortSpeed"), Value(cs, "Speed", "115200"), QStringLiteral("115200"));
    SelectItem(Control<QComboBox>("SerialPortStopBits"), Value(cs, "StopBits", "1"), QStringLiteral("1"));
    // Compared by first letter, because BuildConfigString stores "Even" as "E".
    SelectItem(Control<QComboBox>("SerialPortParity"), Value(cs, "Parity", "N"), QStringLiteral("N"), true);
    // Only the first character counts, and in upper case: "H" gives RTS / CTS, "X" gives Xon /
    // Xoff, and a missing or other value gives None.
    const QString flow = Value(cs, "FlowControl", "");
    Control<QComboBox>("SerialPortFlowControl")
        ->setCurrentIndex(flow.startsWith(QLatin1Char('H'))   ? 1
                          : flow.startsWith(QLatin1Char('X')) ? 0
                                                              : 2);
    Control<QLineEdit>("SerialPortReadTimeout")->setText(Value(cs, "ReadTimeout", "60000"));
    Control<QLineEdit>("SerialPortWriteTimeout")->setText(Value(cs, "WriteTimeout", "500"));
    Control<QLineEdit>("SerialPortDetectionTimeout")->setText(Value(cs, "DetectionTimeout", "500"));

    Control<QLineEdit>("KAVRCommHubChannelID")->setText(Value(cs, "HubChannelID", "1"));
    Control<QLineEdit>("KAVRCommHubChannelName")->setText(Value(cs, "HubChannelName", ""));
    Control<QLineEdit>("KAVRCommHubLinkName")->setText(Value(cs, "HubLinkName", ""));
    Control<QLineEdit>("KAVRCommHubTimeOut")->setText(Value(cs, "KAVRCommHubTimeout", "30000"));
    Control<QLineEdit>("KAVRCommHubDetectionTimeOut")
        ->setText(Value(cs, "KAVRCommHubDetectionTimeout", "500"));
    Control<QCheckBox>("KAVRCommHubConnectToHubAsMaster")
        ->setChecked(Value(cs, "ConnectToHubAsMaster", "1") == QLatin1String("1"));

    // A missing key counts as ticked. A value other than "1", such as "true", clears the box.
    auto flag = [&](const char *box, const char *key) {
        Control<QCheckBox>(box)->setChecked(Value(cs, key, "1") == QLatin1String("1"));
    };
    flag("LogTransmission", "CreateLog");
    flag("DecreaseLogSize", "DecreaseLogSize");
    flag("ShowLogOnException", "ShowLogOnException");
    flag("AutomaticallyCheckUpdates", "CheckUpdates");
    // The default folder is worked out on each load, even when the string names a folder, since
    // arguments are evaluated before the call.
    Control<QLineEdit>("LogFolderName")
        ->setText(ExtractedValue(cs, QStringLiteral("LogFolderName"), GetAppDataFolder(false)));
    Control<QLineEdit>("StorageFolderName")
        ->setText(ExtractedValue(cs, QStringLiteral("StorageFolderName"), GetStorageFolder()));
}

// Reads the fields as they stand and changes nothing, so it can be called at any time, before OK
// too. Values on the pages of the other types are left out of the string.
QString TCommConfigEditor::BuildConfigString() const
{
    auto text = [this](const char *name) { return Control<QLineEdit>(name)->text(); };
    QString cs;
    switch (FConnectionType->currentIndex()) {
    case cctTCPIP:
        // The type is stored as the translated caption in PortName; GetConnectionType compares
        // with the same translation to recognise it.
        cs = Pair("PortName", FConnectionType->currentText());
        if (FHostVisible)
            cs += Pair("Host", text("TCPIPHost")) + Pair("Port", text("TCPIPPort")) +
                  Pair("ConnectionTimeout", text("TCPIPConnectionTimeout")) +
                  Pair("TCPIPTimeout", text("TCPIPTimeout")) +
                  Pair("TCPIPDetectionTimeout", text("TCPIPDetectionTimeout"));
        else
            cs += Pair("Port", text("TCPIPPort"));
        break;
    case cctKAVRCommHub:
        cs = Pair("PortName", FConnectionType->currentText()) +
             Pair("HubChannelID", text("KAVRCommHubChannelID")) +
             Pair("HubChannelName", text("KAVRCommHubChannelName")) +
             Pair("HubLinkName", text("KAVRCommHubLinkName")) +
             Pair("KAVRCommHubTimeout", text("KAVRCommHubTimeOut")) +
             Pair("KAVRCommHubDetectionTimeout", text("KAVRCommHubDetectionTimeOut")) +
             Pair("ConnectToHubAsMaster", Flag(Control<QCheckBox>("KAVRCommHubConnectToHubAsMaster")));
        break;
    // The serial case also takes an index of -1, so a box without a selection still yields a
    // string of serial settings.
    default: {
        static const char *const Flows[] = {"X", "H", "N"};
        const int flow = Control<QComboBox>("SerialPortFlowControl")->currentIndex();
        // Parity is cut to its first letter, so "None" is written as "N". A flow index outside 0
        // to 2, such as -1 for no selection, is written as "N" too, which keeps the access to
        // Flows within its three entries.
        cs = Pair("PortName", Control<QComboBox>("SerialPortName")->currentText()) +
             Pair("DataBits", Control<QComboBox>("SerialPortDataBits")->currentText()) +
             Pair("Speed", Control<QComboBox>("SerialPortSpeed")->currentText()) +
             Pair("Parity", Control<QComboBox>("SerialPortParity")->currentText().left(1)) +
             Pair("StopBits", Control<QComboBox>("SerialPortStopBits")->currentText()) +
             Pair("FlowControl", QLatin1String(Flows[flow < 0 || flow > 2 ? 2 : flow])) +
             Pair("ReadTimeout", text("SerialPortReadTimeout")) +
             Pair("WriteTimeout", text("SerialPortWriteTimeout")) +
             Pair("DetectionTimeout", text("SerialPortDetectionTimeout"));
        break;
    }
    }
    // These keys follow for every type. Some differ from the control names (LogTransmission is
    // CreateLog, AutomaticallyCheckUpdates is CheckUpdates), and they must match those read in
    // LoadConfigString.
    cs += Pair("CreateLog", Flag(Control<QCheckBox>("LogTransmission"))) +
          Pair("LogFolderName", text("LogFolderName")) +
          Pair("DecreaseLogSize", Flag(Control<QCheckBox>("DecreaseLogSize"))) +
          Pair("ShowLogOnException", Flag(Control<QCheckBox>("ShowLogOnException"))) +
          Pair("StorageFolderName", text("StorageFolderName")) +
          Pair("CheckUpdates", Flag(Control<QCheckBox>("AutomaticallyCheckUpdates")));
    return cs;
}

void TCommConfigEditor::CopyConfigStringToClipboard()
{
    // Takes the present state of the fields, accepted or not. The quotes hold the value together
    // on a command line when a folder name contains spaces.
    QApplication::clipboard()->setText(QStringLiteral("ConfigString=\"") + BuildConfigString() +
                                       QLatin1Char('"'));
    TDialog::ShowInfo(rstrConfigCopiedToClipboard);
}

// Tries the ports and speeds offered by the two boxes and selects the pair found. When nothing is
// found it returns false and leaves the selection as the refresh left it. Exceptions go on to the
// caller; the button's handler shows them, other callers must handle them.
bool TCommConfigEditor::DetectDevice()
{
    RefreshSerialPorts();
    // A separate link made for the search and owned here. The detector gets only a raw pointer, so
    // the link is declared first and thus destroyed after it.
    std::unique_ptr<TCommunication> link = CreateConsoleCommunication(this);
    TFiscalPrinterDetector detector(link.get());
    auto *ports = Control<QComboBox>("SerialPortName");
    auto *speeds = Control<QComboBox>("SerialPortSpeed");
    // The lists are filled in the order of the boxes, so the speeds start with 9600.
    for (int i = 0; i < ports->count(); ++i)
        detector.PortNames() << ports->itemText(i);
    for (int i = 0; i < speeds->count(); ++i)
        detector.Speeds() << speeds->itemText(i);
    if (!detector.Execute())
        return false;
    // findText gives -1 for a text not in the box, which would leave the box without a selection.
    ports->setCurrentIndex(ports->findText(detector.DetectedPortName()));
    speeds->setCurrentIndex(speeds->findText(detector.DetectedSpeed()));
    return true;
}

// On Cancel the caller's string stays exactly as it was. After OK it is rebuilt from the fields,
// so keys the editor does not know are not carried over.
bool EditConfigString(QString &ConfigString, bool TCPIPHostVisible)
{
    TCommConfigEditor editor(QApplication::activeWindow());
    editor.LoadConfigString(ConfigString);
    editor.SetTCPIPHostVisible(TCPIPHostVisible);
    if (editor.exec() != QDialog::Accepted)
        return false;
    // exec has only hidden the dialog; the editor lives until the function returns, so its fields
    // can still be read.
    ConfigString = editor.BuildConfigString();
    return true;
}

} // namespace console
