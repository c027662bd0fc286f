/*
 * Holds the lists, form lines and description helpers shared by discount frames, and describes the
 * frame for one tax rate. React and Build test the same description kind, so the user's text can
 * be edited exactly when it is written to the packet.
 */
#include "FrameDiscountInTaxGroup.h"

using namespace console;

const QStringList &DiscountDescriptionKinds()
{
    // Specs in other files are built during static initialisation and may call this before this
    // file's own globals exist. A static inside the function is built on the first call, so the
    // order of the files does not matter.
    static const QStringList kinds = [] {
        QStringList k{QStringLiteral("Brak")};
        for (const char *word : {"specjalny", "okolicznosciowy", "okazja", "swiateczny", "staly klient",
                                 "jubileuszowy", "urodzinowy", "dla pracownika", "promocja", "nagroda",
                                 "wyprzedaz", "przecena", "sezonowy", "nocny", "obsluga"})
            k.append(QLatin1Char('"') + QString::fromUtf8(word) + QLatin1Char('"'));
        // "Brak" is 0 and the words are 1 to 15, so this entry lands on 16, the value of
        // UserDescriptionKind. Another word in the list would move it, and the constant would have
        // to follow.
        k.append(QStringLiteral("Definiowany przez uzytkownika"));
        return k;
    }();
    return kinds;
}

const QStringList &DiscountTaxRateLetters()
{
    static const QStringList letters{"A", "B", "C", "D", "E", "F", "G"};
    return letters;
}

// Returns a new vector on each call, so a frame can append its own lines. The Build functions look
// the three fields up by these names, so a rename has to reach them as well.
std::vector<TFormLine> RateKindAndDescriptionLines()
{
    return {
        Combo("PTU", "Stawka", DiscountTaxRateLetters()),
        Combo("DiscountType", "Rodzaj rabatu",
              {"Rabat procentowy", "Narzut procentowy", "Rabat kwotowy", "Narzut kwotowy"}),
        Combo("DescriptionType", "Opis rabatu", DiscountDescriptionKinds()),
    };
}

void EnableUserDescription(TFrameState &State)
{
    State.Enable(QStringLiteral("Description"),
                 State.Index(QStringLiteral("DescriptionType")) == UserDescriptionKind);
}

// Goes last in the packet, as the text is optional: for the other kinds nothing is written, not
// even an empty line.
void WriteUserDescription(TPacketWriter &Writer, const TFrameState &State)
{
    if (State.Index(QStringLiteral("DescriptionType")) == UserDescriptionKind)
        Writer.Text(State.Text(QStringLiteral("Description")));
}

const FrameSpec TDiscountInTaxGroupFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TDiscountInTaxGroupFrame";
    s.Title = QStringLiteral("Rabat / narzut do towarów w danej stawce PTU");
    s.Form = RateKindAndDescriptionLines();
    s.Form.insert(s.Form.end(),
                  {
                      Edit("Total", "Wartosc sprzedazy w stawce PTU przed rabatem / narzutem", "100"),
                      Edit("Value", "Wartosc rabatu", "10"),
                      Edit("Description", "Nazwa rabatu / narzutu", "Rabat dla stałych klientów"),
                  });
    // The result depends only on the description kind in the state, so the changed field's name is
    // not needed.
    s.React = [](TFrameState &S, const QString &) { EnableUserDescription(S); };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        TPacketWriter w(C);
        // The device numbers the kinds from 1: it has no "none" here.
        w.Param(S.Index("PTU"))
            .Param(S.Index("DiscountType") + 1)
            .Param(S.Index("DescriptionType"))
            .Command("$L")
            .Num(S.Text("Total"))
            .Num(S.Text("Value"));
        WriteUserDescription(w, S);
        return TPackets{w.Packet()};
    };
    return s;
}();
