/*
 * Turns three service forms into "$o" packets and gives the inspection report frame its settings
 * and its line width. Each form is a FrameSpec whose React enables the fields that count and whose
 * Build reads the frame state. The report has one step more: the frame asks its detector for the
 * characters per line and stores them in the state, because Build sees only the state and the
 * context. The detector is either the one embedded in the form or one handed in, and it follows
 * the frame's communication link.
 */
#include "FrameServiceInspection.h"

#include "Common.IniFile.h"
#include "ConsoleFolders.h"
#include "DQX210.h"
#include "DateTimeSelector.h"
#include "FrameNonFiscalPrintouts.h"
#include "FramePrintingDeviceDetector.h"
#include "FrameRTFEditor.h"
#include "SeqUtils.h"
#include "StdUtils.h"

#include <QPointer>

using namespace console;
using namespace Qt::StringLiterals;

namespace console {

TPackets InspectionReportPackets(const TInspectionReport &R, int Width, const TBuildContext &C)
{
    // Width 0 (no printing mechanism chosen) would make every title empty: they go out uncentred instead.
    auto title = [&](const QString &Text) {
        // The text becomes bytes before it is padded, so Width is measured against bytes, not
        // QString characters.
        const QByteArray text = ToBytes(Text);
        return NonFiscalLine("200", "1", {}, {C.E(Width > 0 ? PadStr(text, Width, 2, ' ', true) : text)});
    };
    auto body = [&](const QByteArray &Text) { return NonFiscalLine("200", "0", {}, {C.E(Text)}); };
    TPackets packets{
        NonFiscalStart("200", "1"),
        title(u"POTWIERDZENIE WYKONANIA"_s),
        title(u"PRZEGLĄDU USTAWOWEGO"_s),
        title(u"KASY FISKALNEJ"_s),
        NonFiscalLine("200", "254", {}, {}),
        body(ToBytes(u"Data przeglądu: "_s) + R.Today.toString(u"yyyy-MM-dd"_s).toLatin1()),
        body(ToBytes(u"Serwis wykonujący:"_s)),
        body(R.Service),
        body(R.Serviceman),
        body("Uprawnienia: " + R.ServicemanId),
        body(ToBytes(u"Wynik przeglądu: "_s) + R.Result),
        body("Zalecenia:"),
    };
    // Each remark is a line of its own, an empty one included. With no remarks the "Zalecenia:"
    // line is followed directly by the end packet.
    for (const QByteArray &remark : R.Remarks)
        packets.push_back(body(remark));
    packets.push_back(NonFiscalEnd("200"));
    return packets;
}

QDate DefaultNextInspectionDate(const QDate &Today)
{
    // addYears moves 29 February to the 28th in a common year, so 2024-02-29 gives 2025-02-28 and
    // then 2025-03-01. From 2025-12-31 the result is 2027-01-01.
    return Today.addYears(1).addDays(1);
}

} // namespace console

const FrameSpec TServiceInspectionReportFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TServiceInspectionReportFrame";
    s.Base = TFrameBase::Send;
    s.Title = u"Raport z przeglądów serwisowych"_s;
    s.Columns = 2;
    s.Form = {
        Combo(u"ReportType"_s, {},
              {u"Raport wygenerowany przez urządzenie"_s, u"Raport wydrukowany jako wydruk niefiskalny"_s},
              0),
        EmbeddedFrame(u"PrintingDeviceDetectorFrame"_s, u"Mechanizm drukujący"_s,
                      [](QWidget *Parent) { return new TPrintingDeviceDetectorFrame(Parent); }),
        Edit(u"Service"_s, u"Nazwa serwisu"_s),
        InColumn(Edit(u"Serviceman"_s, u"Imię i nazwisko"_s), 1),
        Edit(u"ServicemanId"_s, u"Identyfikator serwisanta"_s),
        InColumn(Combo(u"InspectionResult"_s, u"Wynik przeglądu"_s, {u"Pozytywny"_s, u"Negatywny"_s}, 0), 1),
        Memo(u"Remarks"_s, u"Zalecenia"_s),
    };
    // Width has no control on the form. It stays 0 until
    // TServiceInspectionReportFrame::BuildPackets writes the detector's value, just before a
    // build.
    s.Ints = {{"Width", 0}};
    s.React = [](TFrameState &S, const QString &) {
        const bool printout = S.Index("ReportType") == 1;
        S.Enable({u"PrintingDeviceDetectorFrame"_s, u"Service"_s, u"Serviceman"_s, u"ServicemanId"_s,
                  u"InspectionResult"_s, u"Remarks"_s},
                 printout);
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        // Any choice but the printout, even no selection, asks for the device's own report, which
        // needs none of the other fields.
        if (S.Index("ReportType") != 1)
            return TPackets{"3$o"};
        TInspectionReport r;
        r.Service = S.Text("Service");
        r.Serviceman = S.Text("Serviceman");
        r.ServicemanId = S.Text("ServicemanId");
        r.Result = S.Text("InspectionResult");
        r.Remarks = S["Remarks"].Lines;
        // The date comes from the build context, not from the clock, so the same context gives the
        // same printout.
        r.Today = C.Today;
        return InspectionReportPackets(r, S.Ints.value("Width"), C);
    };
    return s;
}();

const FrameSpec TServiceInspectionConfirmationFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TServiceInspectionConfirmationFrame";
    s.Base = TFrameBase::Send;
    s.Title = u"Potwierdzenie wykonania przeglądu serwisowego"_s;
    s.Columns = 2;
    s.Form = {
        Combo(u"CommandType"_s, u"Wersja rozkazu"_s,
              {u"Podstawowa (tylko identyfikator serwisanta)"_s, u"Pełna"_s}, 1),
        Edit(u"ServicemanID"_s, u"Identyfikator serwisanta"_s, u"JXQ/975"_s),
        InColumn(Edit(u"ServicemanPhoneNumber"_s, u"Telefon do serwisanta"_s, u"123 456 789"_s), 1),
        Edit(u"ServicemanForename"_s, u"Imię serwisanta"_s, u"Jan"_s),
        InColumn(Edit(u"ServicemanSurname"_s, u"Nazwisko serwisanta"_s, u"Kowalski"_s), 1),
        DateLine(u"NextInspectionDate"_s, u"Kolejny przegląd"_s, dtDate),
    };
    s.React = [](TFrameState &S, const QString &Changed) {
        // The default date is set only when no particular control is named as changed. Switching
        // the command type therefore keeps a date the user has picked.
        if (Changed.isEmpty())
            S["NextInspectionDate"].Date =
                EncodeDateTime(DefaultNextInspectionDate(QDate::currentDate()), QTime(0, 0));
        S.Enable({u"ServicemanPhoneNumber"_s, u"ServicemanForename"_s, u"ServicemanSurname"_s,
                  u"NextInspectionDate"_s},
                 S.Index("CommandType") == 1);
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        // The fields go out as typed, without the character-set conversion.
        TPacketWriter w(C);
        if (S.Index("CommandType") != 1)
            return TPackets{w.Command("2$o").RawText(S.Text("ServicemanID")).Packet()};
        const QDate date = SelectedMoment(S, u"NextInspectionDate"_s).date();
        // The fields follow the packet's order, not the form's: the phone number stands second on
        // the form but goes out after the surname. The date is day first, so 1 March 2026 is sent
        // as "01-03-2026", while the printed report uses year first.
        w.Command("20$o")
            .RawText(S.Text("ServicemanID"))
            .RawText(S.Text("ServicemanForename"))
            .RawText(S.Text("ServicemanSurname"))
            .RawText(S.Text("ServicemanPhoneNumber"))
            .RawText(date.toString(u"dd-MM-yyyy"_s).toLatin1());
        return TPackets{w.Packet()};
    };
    return s;
}();

const FrameSpec TAuthorizationCodeFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TAuthorizationCodeFrame";
    s.Base = TFrameBase::Send;
    s.Title = u"Wprowadzanie kodu autoryzacyjnego"_s;
    s.Form = {Edit(u"AuthorizationCode"_s, u"Kod autoryzacyjny"_s, u"Kot je rybę"_s)};
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        return TPackets{TPacketWriter(C).Command("1$o").Text(S.Text("AuthorizationCode")).Packet()};
    };
    return s;
}();

// ---- the report frame ----

namespace {

// These names must match the form lines of the report's spec. Remarks is left out because its
// several lines need escaping, which SaveSettings and LoadSettings do themselves.
const QStringList ReportSettings{u"Service"_s, u"Serviceman"_s, u"ServicemanId"_s, u"InspectionResult"_s};

} // namespace

namespace {

// The report's own detector: the frame on its embedded-frame line, which gets the link from the report.
class TEmbeddedPrintingDeviceDetector : public IPrintingDeviceDetector {
public:
    explicit TEmbeddedPrintingDeviceDetector(TPrintingDeviceDetectorFrame *Frame) : FFrame(Frame) {}
    int CharsPerLine() const override { return FFrame ? FFrame->CharsPerLine : 0; }
    void SetCommunicationObject(TQX210 *) override {}

private:
    // Not owned. The pointer turns null when the detector frame is destroyed, and CharsPerLine
    // then reports 0, which leaves the titles uncentred.
    QPointer<TPrintingDeviceDetectorFrame> FFrame;
};

// Takes the first detector among the embedded frames. The result is never null, so FDetector can
// be dereferenced without a check.
std::unique_ptr<IPrintingDeviceDetector> EmbeddedDetectorOf(const TSpecFrameCore &Frame)
{
    for (TBasicFrame *embedded : Frame.EmbeddedFrames())
        if (auto *detector = qobject_cast<TPrintingDeviceDetectorFrame *>(embedded))
            return std::make_unique<TEmbeddedPrintingDeviceDetector>(detector);
    return std::make_unique<TNoPrintingDeviceDetector>();
}

} // namespace

// The search for the embedded detector relies on the base class being constructed first, as C++
// guarantees for bases before members.
TServiceInspectionReportFrame::TServiceInspectionReportFrame(QWidget *Parent)
    : TSpecSendFrame(TServiceInspectionReportFrameSpec, Parent), FDetector(EmbeddedDetectorOf(*this))
{
}

void TServiceInspectionReportFrame::SetDetector(std::unique_ptr<IPrintingDeviceDetector> Detector)
{
    // A replacement receives the link the frame holds at that moment; later changes reach it
    // through SetCommunicationObject.
    FDetector = Detector ? std::move(Detector) : EmbeddedDetectorOf(*this);
    FDetector->SetCommunicationObject(CommunicationObject);
}

void TServiceInspectionReportFrame::BuildPackets(TPackets &Packets)
{
    TFrameState s = State();
    // The width is asked for at every build, so a mechanism chosen since the last one counts. The
    // state is a local copy here and has to be set back before the base class builds from it.
    s.Ints["Width"] = FDetector->CharsPerLine();
    SetState(s);
    TSpecSendFrame::BuildPackets(Packets);
}

void TServiceInspectionReportFrame::SetCommunicationObject(TQX210 *Link)
{
    TSpecSendFrame::SetCommunicationObject(Link);
    FDetector->SetCommunicationObject(Link);
}

void TServiceInspectionReportFrame::SaveSettings()
{
    const QString section = QLatin1String(ServiceInspectionReportSection);
    TIniFile ini(GetSettingsFileName());
    ini.BeginUpdate();
    WriteControlsToIni(ini, section, *this, ReportSettings);
    // The remarks are joined with CR LF and the control characters escaped, so that a text of
    // several lines fits into one settings value.
    ini.WriteString(section, u"Remarks"_s,
                    FromBytes(EscapeControlChars(State()["Remarks"].Lines.join("\r\n"))));
    ini.EndUpdate();
}

void TServiceInspectionReportFrame::LoadSettings()
{
    const QString section = QLatin1String(ServiceInspectionReportSection);
    const TIniFile ini(GetSettingsFileName());
    ReadControlsFromIni(ini, section, *this, ReportSettings);
    // The state is taken after the other controls have been read. An earlier copy would put their
    // old values back at the final SetState.
    TFrameState s = State();
    // The present remarks, escaped the same way as saved ones, serve as the default when the key
    // is absent.
    const QByteArray current = EscapeControlChars(s["Remarks"].Lines.join("\r\n"));
    const QByteArray remarks =
        UnescapeControlChars(ToBytes(ini.ReadString(section, u"Remarks"_s, FromBytes(current))));
    s["Remarks"].Lines.clear();
    // Splitting an empty array yields one empty line, so an empty text is skipped and leaves the
    // list without lines.
    if (!remarks.isEmpty())
        for (QByteArray line : remarks.split('\n')) {
            // Splitting at LF leaves the CR of each pair behind: "A\r\nB" gives "A\r" and "B", and
            // the chop makes the first one "A".
            if (line.endsWith('\r'))
                line.chop(1);
            s["Remarks"].Lines.append(line);
        }
    SetState(s);
}
