/*
 * Describes the header text form, which either sends the text with "$f" or asks for it with "^u"
 * and takes it out of the answer. The text to send and the text read back are kept under separate
 * keys of the state, so reading does not overwrite what is being edited.
 */
#include "FrameTextHeader.h"

#include "SeqUtils.h"

using namespace console;

namespace {

const QString TextHeaderEditor = QStringLiteral("RTFEditorFrame");

QByteArray FiscalFlag(const TFrameState &S)
{
    return S.Checked("IsFiscal") ? "1" : "0";
}

} // namespace

const FrameSpec TTextHeaderFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TTextHeaderFrame";
    s.Base = TFrameBase::SendOrRead;
    s.Title = QStringLiteral("Programowanie nagłówka");
    s.Form = {
        Label("RTFEditorFrameLabel", QStringLiteral("Tekst nagłówka")),
        Combo("Language", "Język nagłówka",
              {QStringLiteral("Angielski"), QStringLiteral("Kosowski"), QStringLiteral("Serbski"),
               QStringLiteral("Polski")},
              3),
        CheckBox("IsFiscal", "Fiskalny"),
    };
    s.Texts = {{TextHeaderEditor, QByteArray()}};
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        TPacketWriter w(C);
        const int language = S.Index("Language");
        // Index 3, Polish, takes the short form without language or fiscal flag. Kosovan with the
        // flag set sends the parameters 0, 0, 1 and 1.
        if (language == 3)
            w.Param("0");
        else
            w.Param("0").Param("0").Param(language).Param(FiscalFlag(S));
        // The text has already been through C.E, hence Raw; the byte 0xFF closes it ahead of the
        // optional names.
        w.Command("$f").Raw(C.E(S.Texts.value(TextHeaderEditor)) + '\xff');
        if (C.HasOptionalNames())
            w.Text(C.CashDeskName).Text(C.CashierName);
        return TPackets{w.Packet()};
    };
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        const int language = S.Index("Language");
        // Without a selected language the request carries no parameters; Polish and not fiscal
        // gives "3;0^u".
        if (language < 0)
            return TPackets{"^u"};
        return TPackets{QByteArray::number(language) + ';' + FiscalFlag(S) + "^u"};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        // The first call discards everything up to "#U", and the second carries on from there, so
        // their order matters.
        ExtractToken(Answer, "#U");
        QByteArray text = ExtractToken("\x1b\\");
        CutLastTwoChars(text);
        S.Texts[TextHeaderEditor + QStringLiteral("Read")] = text;
    };
    return s;
}();

TTextHeaderFrame::TTextHeaderFrame(QWidget *Parent)
    : TSpecSendOrReadFrameWithEditor(TTextHeaderFrameSpec, QStringLiteral("RTFEditorFrameLabel"),
                                     TextHeaderEditor, Parent)
{
}
