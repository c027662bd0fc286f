/*
 * Builds the settings dialog in code, shows in it what the link holds and writes the controls back
 * to the link on OK. Construction itself ends with one such write, so the link has the dialog's
 * defaults before the window is first shown. The port names offered come from one list read at
 * creation, and that same list later decides how a typed name is spelled and whether the second
 * port has properties. The printer port waits for OK, while the PC2 port and the two properties
 * buttons act on the link at once. The slots that do this work first take a busy guard and do
 * nothing when it is refused.
 */
#include "OptionsDlgs.h"

#include "Common.Conversions.h"
#include "CommonDialogs.h"
#include "Communication.h"
#include "ConsoleBusy.h"
#include "ConsoleControls.h"
#include "DQX210.h"
#include "OperationsDlg.h"
#include "TCPOptionsDlg.h"
#include "Translation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QTabWidget>
#include <QVBoxLayout>

namespace console {

namespace {

// Empty means that the system is asked. It is shared by the whole process, so a source set here
// affects later port lists but not a dialog that has already read its own.
std::function<QStringList()> FSerialPortNamesSource;

// Not translated, unlike "Brak": the handlers compare the combo's text with exactly this spelling
// to tell the network connection from a serial port.
const QString TcpName = QStringLiteral("TCP/IP");

// The protocol list's texts by variant number.
const char *const ProtocolNames[] = {"QUELMAR / QUELMAR ZGODNY", "HUGIN SVEDA", "VELMORA TAXI",
                                     "QUELMAR GANNET"};

// The variant number is the position in ProtocolNames, so "VELMORA TAXI" gives 2. The comparison
// is exact, and 0 stands both for the first name and for any text not found, including the empty
// text of a list with no selection.
int ProtocolVersionOf(const QString &Text)
{
    // Starts at 1 because variant 0 is the fallback below. The bound 4 is the length of
    // ProtocolNames and is repeated in FormShow; both have to follow when a name is added.
    for (int v = 1; v < 4; ++v)
        if (Text == QLatin1String(ProtocolNames[v]))
            return v;
    return 0;
}

} // namespace

QStringList GetSerialPortNames()
{
    QStringList names;
    if (FSerialPortNamesSource) {
        names = FSerialPortNamesSource();
    } else {
        // On Linux systemLocation() keeps the directory, "/dev/ttyUSB0", where portName() would
        // give just "ttyUSB0".
        for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
            names << info.systemLocation();
    }
    // Both sources pass through the sort, so a source set by a test may hand its names over in any
    // order.
    return SortSerialPorts(names);
}

void SetSerialPortNamesSource(std::function<QStringList()> Source)
{
    FSerialPortNamesSource = std::move(Source);
}

QStringList GetPortList()
{
    // The positions matter. PC2PortNameCBChange takes the first entry as "no port", and since both
    // ends are fixed the list has two entries even on a machine without serial ports, so
    // constFirst() has something to return.
    return QStringList{TranslateText(rstrPortNone)} + GetSerialPortNames() + QStringList{TcpName};
}

TOptionsDlg::TOptionsDlg(TQX210 &Link, QWidget *Parent) : QDialog(Parent), FLink(Link)
{
    // The control pointers have no value until this has run, and FormCreate uses them straight
    // away, so the two calls cannot change places. Link has to be ready for use by now as well,
    // because FormCreate ends by applying the settings to it.
    BuildControls();
    FormCreate();
}

TOptionsDlg::~TOptionsDlg()
{
    FormDestroy();
}

// Makes the widgets tab by tab and connects the signals last, when the controls they name exist.
// Ownership follows the Qt parents, so nothing here is deleted by hand. The order of items in
// several lists is a number handed to the link, so items must not be reordered for looks.
void TOptionsDlg::BuildControls()
{
    setObjectName(QStringLiteral("OptionsDlg"));
    setWindowTitle(QStringLiteral("Ustawienia programu"));
    auto *layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    SkipHiddenTabs(PageControl);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl);
    // Makes a page, names it and appends it as a tab; the order of the calls is the order of the
    // tabs. The name serves lookups by object name, and the caption is what the user reads.
    const auto page = [this](const char *Name, const QString &Caption) {
        auto *w = new QWidget(PageControl);
        w->setObjectName(QLatin1String(Name));
        PageControl->addTab(w, Caption);
        return w;
    };

    CommunicationTab = page("CommunicationTab", QStringLiteral("Komunikacja"));
    {
        auto *v = new QVBoxLayout(CommunicationTab);
        auto *ports = new QWidget(CommunicationTab);
        TFormBuilder b(ports);
        // One form row with an editable port combo and its properties button. The combo is the
        // return value, so the button goes back through the reference parameter.
        const auto portLine = [&](const char *ComboName, const QString &Caption, const char *ButtonName,
                                  QPushButton *&Button) {
            auto *combo = new QComboBox(ports);
            combo->setObjectName(QLatin1String(ComboName));
            combo->setEditable(true);
            // A typed name is not added to the items. They stay the same as FPortList, which
            // ShowPortName relies on when it looks up an entry found by ListEntry.
            combo->setInsertPolicy(QComboBox::NoInsert);
            Button = new QPushButton(QStringLiteral("Właściwości"), ports);
            Button->setObjectName(QLatin1String(ButtonName));
            auto *row = new QHBoxLayout;
            row->addWidget(combo, 1);
            row->addWidget(Button);
            b.Layout()->addRow(Caption, row);
            return combo;
        };
        PortNameCB = portLine("PortNameCB", QStringLiteral("Port"), "CommSetBt", CommSetBt);
        IgnoredParamEd = b.Edit(QStringLiteral("IgnoredParamEd"), QStringLiteral("Parametr ignorowany"));
        // The label belongs to the form layout's row; it is fetched so that FormCreate can hide it
        // together with the edit.
        IgnoredParamLb = qobject_cast<QLabel *>(b.Layout()->labelForField(IgnoredParamEd));
        IgnoredParamLb->setObjectName(QStringLiteral("IgnoredParamLb"));
        PC2PortNameCB = portLine("PC2PortNameCB", QStringLiteral("PC2"), "PC2CommSetBt", PC2CommSetBt);
        v->addWidget(ports);
        v->addStretch();
    }

    ErrorsTab = page("ErrorsTab", QStringLiteral("Błędy"));
    {
        auto *v = new QVBoxLayout(ErrorsTab);
        auto *w = new QWidget(ErrorsTab);
        TFormBuilder b(w);
        // The item's position is the error-handling mode given to the link. ProtocolComboBoxChange
        // selects item 2, "Odczytywanie statusu", by number.
        SErMRG = b.RadioGroup(
            QStringLiteral("SErMRG"), QStringLiteral(" Typ obsługi "),
            {QStringLiteral("Wyświetlanie komunikatów na wyświetlaczu"),
             QStringLiteral("Odczytywanie pełnych informacji"), QStringLiteral("Odczytywanie statusu"),
             QStringLiteral("Wyświetlanie komunikatów i odsyłanie kodu błędu"),
             QStringLiteral("Odsyłanie kodu błędu"), QStringLiteral("Odczytywanie statusu DLE + ENQ")});
        v->addWidget(w);
    }

    ReceiptTab = page("ReceiptTab", QStringLiteral("Paragon"));
    {
        auto *v = new QVBoxLayout(ReceiptTab);
        auto *w = new QWidget(ReceiptTab);
        TFormBuilder b(w);
        // The position becomes DiscountMethod. The two formulas can differ by a grosz: with halves
        // rounded up, 0.05 at 10 % is 0.05 - 0.01 = 0.04 by the first and 0.045, rounded to 0.05,
        // by the second.
        DiscountCalculationCO =
            b.Combo(QStringLiteral("DiscountCalculationCO"),
                    QStringLiteral(" Sposób obliczania rabatów procentowych w paragonie "),
                    {QStringLiteral("Brutto = Brutto (do 1gr) – [(Rabat / 100) · Brutto (do 1gr)] (do 1gr)"),
                     QStringLiteral("Brutto = [(1 – Rabat / 100) · Brutto (do 1gr)] (do 1gr)")});
        // The position becomes DepositMethod. For 12 bottles worth 6.00 together, the first text
        // describes a price of 0.50 with quantity 12, the second a price of 6.00 with quantity 1.
        DepositCalculationCO =
            b.Combo(QStringLiteral("DepositCalculationCO"),
                    QStringLiteral("Sposób obliczania ceny opakowań zwrotnych"),
                    {QStringLiteral("Zgodny z protokołem PosNet (Cena = Kwota / Ilość)"),
                     QStringLiteral("Zgodny z drukarkami PosNet (Cena = Kwota, Ilość = 1)")});
        CalculateReceiptPrintTimeCB = b.CheckBox(QStringLiteral("CalculateReceiptPrintTimeCB"),
                                                 QStringLiteral("Pomiar czasu drukowania paragonu"));
        b.Layout()->setRowWrapPolicy(QFormLayout::WrapAllRows);
        v->addWidget(w);
        v->addStretch();
    }

    OptionalDataTab = page("OptionalDataTab", QStringLiteral("Dane opcjonalne"));
    {
        auto *v = new QVBoxLayout(OptionalDataTab);
        auto *w = new QWidget(OptionalDataTab);
        TFormBuilder b(w);
        CashNameED =
            b.Edit(QStringLiteral("CashNameED"), QStringLiteral("Nazwa kasy"), QStringLiteral("Kasa 1"));
        // The limit counts characters in the edit, before OKClick converts the text to bytes.
        CashNameED->setMaxLength(8);
        CashierNameED = b.Edit(QStringLiteral("CashierNameED"), QStringLiteral("Nazwa kasjera"),
                               QStringLiteral("Jan Kowalski"));
        CashierNameED->setMaxLength(32);
        // When this is off, OKClick gives the link empty names but leaves the two edits alone, so
        // ticking it again brings the typed names back.
        UseOptionalDataCB =
            b.CheckBox(QStringLiteral("UseOptionalDataCB"), QStringLiteral("Dane opcjonalne mają być użyte"));
        v->addWidget(w);
        v->addStretch();
    }

    ProtocolsTab = page("ProtocolsTab", QStringLiteral("Protokoły"));
    {
        auto *v = new QVBoxLayout(ProtocolsTab);
        auto *w = new QWidget(ProtocolsTab);
        TFormBuilder b(w);
        // All four variants go in here, which makes an item's position its variant number;
        // FormCreate then cuts the list to the first.
        QStringList protocols;
        for (const char *name : ProtocolNames)
            protocols << QLatin1String(name);
        ProtocolComboBox =
            b.Combo(QStringLiteral("ProtocolComboBox"), QStringLiteral("Wersja protokolu"), protocols);
        // The position is the link's character set number: 0 WINDOWS, 1 ISO 8859-2, 2 MAZOVIA, 3
        // CP852. The 2 that FormCreate sets is therefore MAZOVIA.
        CharacterSetComboBox =
            b.Combo(QStringLiteral("CharacterSetComboBox"), QStringLiteral("Standard polskich znaków"),
                    {QStringLiteral("WINDOWS"), QStringLiteral("ISO 8859-2 (ISO LATIN2)"),
                     QStringLiteral("MAZOVIA"), QStringLiteral("CP852")});
        v->addWidget(w);
        v->addStretch();
    }

    AddOkCancelButtons(this, layout, OK, Cancel, "OK", "Cancel");
    // OK applies first and closes only when it got through.
    disconnect(OK, nullptr, nullptr, nullptr);
    // Has to come after the disconnect above, which drops every connection of the button. From
    // here on closing depends on OKClick calling accept() itself.
    connect(OK, &QPushButton::clicked, this, &TOptionsDlg::OKClick);

    connect(CommSetBt, &QPushButton::clicked, this, &TOptionsDlg::CommSetBtClick);
    connect(PC2CommSetBt, &QPushButton::clicked, this, &TOptionsDlg::PC2CommSetBtClick);
    // A port is chosen when picked from the list or when a typed name is finished, not at every keystroke.
    connect(PortNameCB, &QComboBox::activated, this, &TOptionsDlg::PortNameCBChange);
    connect(PC2PortNameCB, &QComboBox::activated, this, &TOptionsDlg::PC2PortNameCBChange);
    // Lets a typed PC2 name take effect without a pick from the list. The printer combo needs no
    // such connection, because OKClick reads its text.
    connect(PC2PortNameCB->lineEdit(), &QLineEdit::editingFinished, this, &TOptionsDlg::PC2PortNameCBChange);
    // This signal also comes when code changes the index, unlike activated, which needs a user's
    // pick. Code that fills or resets the list has to block it where the handler should not run.
    connect(ProtocolComboBox, &QComboBox::currentIndexChanged, this, &TOptionsDlg::ProtocolComboBoxChange);
    resize(520, 300);
}

// Sets the starting state in a fixed order: the link's character set, the lists, index 0
// everywhere, the link's own values over that, and finally OKClick to send the result to the link.
// Moving FormShow behind OKClick would write index 0 of the character set list instead of 2.
void TOptionsDlg::FormCreate()
{
    // 1.
    FLink.SetCharacterSet(2);
    // 2. The hidden edit and tab carry only their defaults; the protocol list keeps its first item.
    FPortList = GetPortList();
    // Hidden and disabled, but its text is still read by OKClick and becomes the link's
    // IgnoredParameter.
    IgnoredParamEd->hide();
    IgnoredParamEd->setEnabled(false);
    IgnoredParamLb->hide();
    IgnoredParamLb->setEnabled(false);
    // Hiding the tab keeps its page alive, so SErMRG goes on supplying the mode that OKClick
    // applies.
    PageControl->setTabVisible(PageControl->indexOf(ErrorsTab), false);
    {
        // Keeps the handler quiet while the list is cut down; step 4 calls it once everything is
        // filled. With one item left, ProtocolVersionOf gives 0 for it.
        const QSignalBlocker block(ProtocolComboBox);
        while (ProtocolComboBox->count() > 1)
            ProtocolComboBox->removeItem(1);
        ProtocolComboBox->setCurrentIndex(0);
    }
    // 3.
    for (QComboBox *combo : {PortNameCB, PC2PortNameCB}) {
        combo->clear();
        combo->addItems(FPortList);
    }
    PortNameCB->setMaxVisibleItems(qMax(1, int(FPortList.size())));
    TranslateControls(this);
    // 4. Every combo to its first item with its change handler; the check boxes' handlers (none here).
    for (QComboBox *combo : findChildren<QComboBox *>()) {
        // The resets are silent and the handlers are called by hand below. That gives a fixed
        // order, and they run even where the index was already 0 and no signal would have come.
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(0);
    }
    PortNameCBChange();
    // Returns at once here, since the dialog is not visible yet, so no PC2 port is selected during
    // construction.
    PC2PortNameCBChange();
    ProtocolComboBoxChange();
    // 5.
    SErMRG->SetItemIndex(0);
    FormShow();
    DiscountCalculationCO->setCurrentIndex(0);
    DepositCalculationCO->setCurrentIndex(0);
    ProtocolComboBoxChange();
    // 6.
    OKClick();
}

// Reloads the character set, the protocol and both port names from the link. The remaining
// controls are not reloaded and keep what they last showed.
void TOptionsDlg::FormShow()
{
    CharacterSetComboBox->setCurrentIndex(FLink.CharacterSet);
    // The range check protects the index into ProtocolNames. A number outside 0 to 3, or a variant
    // that is no longer in the list, gives -1 and leaves nothing selected; OKClick would then read
    // an empty text as variant 0.
    const int version = FLink.GetProtocolVersion();
    ProtocolComboBox->setCurrentIndex(
        version >= 0 && version < 4 ? ProtocolComboBox->findText(QLatin1String(ProtocolNames[version])) : -1);
    // A printer port the list lacks (one the configurator handed over, or a name kept after a failed open)
    // shows as it is, so OK keeps it.
    ShowPortName(PortNameCB, ListEntry(FLink.PrinterPortName), FLink.PrinterPortName);
    const QSignalBlocker block(PC2PortNameCB);
    ShowPortName(PC2PortNameCB, ListEntry(FLink.PC2PortName), FLink.PC2PortName);
}

// Nothing to release: the controls go with their Qt parents and the link is borrowed.
void TOptionsDlg::FormDestroy() {}

// Gives the list's own spelling: with "COM3" in the list, "com3" returns "COM3". The empty text
// means that the name is not listed.
QString TOptionsDlg::ListEntry(const QString &Name) const
{
    for (const QString &entry : FPortList)
        if (entry.compare(Name, Qt::CaseInsensitive) == 0)
            return entry;
    return QString();
}

// The exact search is enough because Entry was taken from the list the combo was filled with. With
// both texts empty the combo stays as it is.
void TOptionsDlg::ShowPortName(QComboBox *Combo, const QString &Entry, const QString &Name)
{
    if (!Entry.isEmpty())
        Combo->setCurrentIndex(Combo->findText(Entry, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    else if (!Name.isEmpty())
        Combo->setEditText(Name);
}

// Applies the controls in steps and closes at the end. An exception from any step skips the rest,
// so the dialog stays open, and what earlier steps have set in the link is not taken back.
void TOptionsDlg::OKClick()
{
    try {
        // Lives as long as the try block, so it is released before the error message or accept()
        // runs. If it is refused, nothing is applied and the dialog stays open.
        TBusyGuard guard;
        if (!guard)
            return;
        // 1.
        const QString portText = PortNameCB->currentText();
        // The port comes first, so when it fails none of the settings below are touched. Number 0
        // is the printer port and 1 the PC2 port; the text is kept for the comparison in step 5.
        FLink.SelectPort(portText, 0);
        // 2.
        FLink.SetCharacterSet(CharacterSetComboBox->currentIndex());
        FLink.SetProtocolVersion(ProtocolVersionOf(ProtocolComboBox->currentText()));
        // 3.
        FLink.IgnoredParameter = TConverter::StrToAnsi(IgnoredParamEd->text());
        FLink.SetErrorHandling(SErMRG->ItemIndex());
        FLink.MeasureReceiptTime = CalculateReceiptPrintTimeCB->isChecked();
        FLink.DiscountMethod = DiscountCalculationCO->currentIndex();
        FLink.DepositMethod = DepositCalculationCO->currentIndex();
        const bool optional = UseOptionalDataCB->isChecked();
        FLink.CashDeskName = optional ? TConverter::StrToAnsi(CashNameED->text()) : QByteArray();
        FLink.CashierName = optional ? TConverter::StrToAnsi(CashierNameED->text()) : QByteArray();
        // 4.
        emit ErrorHandlingModeChanged(SErMRG->ItemIndex());
        // 5.
        ShowPortName(PortNameCB, ListEntry(FLink.PrinterPortName), FLink.PrinterPortName);
        {
            const QSignalBlocker block(PC2PortNameCB);
            ShowPortName(PC2PortNameCB, ListEntry(FLink.PC2PortName), FLink.PC2PortName);
        }
        // The display may have changed the spelling. If "com3" was typed and the link kept it, the
        // combo now shows the listed "COM3", the texts differ, and the port is selected again
        // under the listed name.
        if (PortNameCB->currentText() != portText)
            FLink.SelectPort(PortNameCB->currentText(), 0);
    } catch (const Exception &e) {
        TDialog::ShowError(e.Message());
        return;
    }
    // 6.
    accept();
}

// Takes effect at once, without OK. The text shown decides the way: anything but "TCP/IP" turns
// TCP mode off and opens the serial properties, while "TCP/IP" asks for host and port.
void TOptionsDlg::CommSetBtClick()
{
    TBusyGuard guard;
    if (!guard)
        return;
    try {
        if (PortNameCB->currentText() != TcpName) {
            FLink.SetTCPMode(false);
            FLink.ConfigurePort(0);
            return;
        }
        TTCPOptionsDlgs tcp(this);
        tcp.SetHost(FLink.GetHost());
        tcp.SetPort(FLink.GetTCPPort());
        if (tcp.exec() != QDialog::Accepted)
            return;
        // Reached after the address dialog was accepted; cancelling it leaves the link untouched.
        // Host and port go in before TCP mode is turned on, so the mode starts with the new
        // address.
        FLink.SetHost(tcp.GetHost());
        FLink.SetTCPPort(tcp.GetPort());
        FLink.SetTCPMode(true);
    } catch (const Exception &e) {
        TDialog::ShowError(e.Message());
    }
}

// Has no TCP branch: PC2PortNameCBChange leaves this button off once "TCP/IP" or "Brak" is chosen.
void TOptionsDlg::PC2CommSetBtClick()
{
    TBusyGuard guard;
    if (!guard)
        return;
    try {
        FLink.ConfigurePort(1);
    } catch (const Exception &e) {
        TDialog::ShowError(e.Message());
    }
}

void TOptionsDlg::PortNameCBChange()
{
    // The printer port changes on OK.
}

// Selects the PC2 port immediately, so Cancel does not undo it. A name that the list lacks selects
// nothing.
void TOptionsDlg::PC2PortNameCBChange()
{
    if (!isVisible())
        return;
    TBusyGuard guard;
    if (!guard)
        return;
    // Off first, so it stays off when the name is not in the list and the method returns early.
    PC2CommSetBt->setEnabled(false);
    const QString entry = ListEntry(PC2PortNameCB->currentText());
    if (entry.isEmpty())
        return;
    try {
        // Platform names are case-sensitive: the entry as the list spells it.
        FLink.SelectPort(entry, 1);
    } catch (const Exception &e) {
        TDialog::ShowError(e.Message());
    }
    // Any serial port of the list has properties; "Brak" and "TCP/IP" have none.
    PC2CommSetBt->setEnabled(entry != FPortList.constFirst() && entry != TcpName);
}

// Variant 3 fixes the error handling to mode 2 and locks the group. Another variant only unlocks
// it; the mode chosen before is not restored.
void TOptionsDlg::ProtocolComboBoxChange()
{
    if (ProtocolVersionOf(ProtocolComboBox->currentText()) == 3) {
        SErMRG->SetItemIndex(2);
        SErMRG->setEnabled(false);
    } else {
        SErMRG->setEnabled(true);
    }
}

bool TOptionsDlg::Execute()
{
    // Reloads first, so a port or character set changed elsewhere since the last showing is what
    // the user sees.
    FormShow();
    return exec() == QDialog::Accepted;
}

bool TOptionsDlg::ExecuteCommunication()
{
    PageControl->setCurrentWidget(CommunicationTab);
    return Execute();
}

void TOptionsDlg::ConnectOperationsWindow()
{
    // The hook may outlive the dialog. QPointer turns null when the dialog is destroyed, and the
    // call then does nothing; a plain captured this would dangle.
    OptionsHook = [dialog = QPointer<TOptionsDlg>(this)] {
        if (dialog)
            dialog->ExecuteCommunication();
    };
}

void TOptionsDlg::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    FRunWindow.Shown();
}

void TOptionsDlg::reject()
{
    // The title bar's close button comes here too, because QDialog turns a close into reject().
    // While the run window refuses, the dialog stays open.
    if (!FRunWindow.RefusesReject())
        QDialog::reject();
}

} // namespace console
