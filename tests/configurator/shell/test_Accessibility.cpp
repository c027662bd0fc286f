// The main window as assistive technology finds it: a walk over the accessibility interface of the window
// and of every dialog kind fails on an interactive or container element without a name, and on a name with
// blanks at its ends.
#include "test_MainFormFixture.h"

#include <QAccessible>
#include <QAccessibleInterface>

namespace {

// Roles that a user acts on or reads entries from. ExpectNamed demands a name for these; a role
// missing from this switch falls to the default and is checked merely for blanks at its ends, so a
// new kind of control has to be added here to be covered.
bool Interactive(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::List:
    case QAccessible::ListItem:
    case QAccessible::Link:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
        return true;
    default:
        return false;
    }
}

// Roles that group other elements. They take no input themselves, yet a screen reader announces
// them on entering, so ExpectNamed treats them like the interactive ones.
bool Container(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Window:
    case QAccessible::Dialog:
    case QAccessible::Pane:
    case QAccessible::Grouping:
    case QAccessible::ToolBar:
    case QAccessible::StatusBar:
    case QAccessible::TitleBar:
    case QAccessible::LayeredPane:
    case QAccessible::PageTabList:
    case QAccessible::Form:
        return true;
    default:
        return false;
    }
}

// A copied snapshot of one element. It holds no interface pointer, so a list of these stays
// readable after the window has changed, but it then describes the earlier state.
struct Element {
    QAccessible::Role Role;
    QString Name;
    QString Path;
};

// Every shown element below the interface, with its path of names for the messages.
void Walk(QAccessibleInterface *iface, const QString &path, QList<Element> &out)
{
    // Ends the branch on a missing interface and on an invisible element. The children of a hidden
    // panel are skipped with it, so a nameless control inside a closed dialog does not fail the
    // walk.
    if (!iface || iface->state().invisible)
        return;
    const QString name = iface->text(QAccessible::Name);
    // The dump depends on the variable being set, whatever its value, and prints the path of the
    // parent, because the element's own step is added to the path afterwards.
    if (qEnvironmentVariableIsSet("HALVOR_A11Y_DUMP"))
        qInfo("%s/%x:%s", qPrintable(path), int(iface->role()), qPrintable(name));
    // One step is the role in hexadecimal and the name. A window named "HALVOR 2" gives "/9:HALVOR
    // 2", and a title bar directly below it gives "/9:HALVOR 2/1:HALVOR 2", so a nameless element
    // can still be located by its parents.
    const QString here = path + "/" + QString::number(int(iface->role()), 16) + ":" + name;
    // The parent is added before its children, so the first element of the result is the window
    // itself. The main window test relies on this order.
    out << Element{iface->role(), name, here};
    for (int i = 0; i < iface->childCount(); ++i)
        Walk(iface->child(i), here, out);
}

// Takes a new snapshot at every call. After a click or a newly opened dialog the tests have to
// walk again, since an older list does not follow the window.
QList<Element> WalkWindow(QWidget *window)
{
    QList<Element> elements;
    Walk(QAccessible::queryAccessibleInterface(window), QString(), elements);
    return elements;
}

// Uses EXPECT, not ASSERT, so one run reports every faulty element of the window. An empty list
// passes, which is why the main window test checks separately that something was found.
void ExpectNamed(const QList<Element> &elements)
{
    for (const Element &e : elements) {
        // Pictures belong to neither role list but need a name too, as the dialog icons carry the
        // kind of the message.
        if (Interactive(e.Role) || Container(e.Role) || e.Role == QAccessible::Graphic) {
            EXPECT_FALSE(e.Name.isEmpty()) << "nameless element " << e.Path.toStdString();
        }
        // Applies to every role. An empty name passes here, so an element of an unlisted role may
        // stay nameless.
        EXPECT_EQ(e.Name, e.Name.trimmed()) << "blanks at the ends of " << e.Path.toStdString();
    }
}

// Matches role and full name exactly, including case, and returns the first of several equals. The
// pointer refers into the list passed in and is valid only as long as that list lives unchanged.
const Element *Find(const QList<Element> &elements, QAccessible::Role role, const QString &name)
{
    for (const Element &e : elements)
        if (e.Role == role && e.Name == name)
            return &e;
    return nullptr;
}

} // namespace

using Accessibility = MainFormTest;

TEST_F(Accessibility, TheMainWindowIsANamedWindowWithNamedParts)
{
    TMainForm &form = MakeForm();
    const QList<Element> elements = WalkWindow(&form);
    ExpectNamed(elements);
    // Stops the test before first() is called, which must not be done on an empty list.
    ASSERT_FALSE(elements.isEmpty());
    EXPECT_EQ(elements.first().Role, QAccessible::Window);
    EXPECT_EQ(elements.first().Name, "HALVOR 2");
    for (const auto &[role, name] : std::initializer_list<std::pair<QAccessible::Role, QString>>{
             {QAccessible::TitleBar, "HALVOR 2"},
             {QAccessible::Graphic, "QUELMAR"},
             {QAccessible::Button, "USTAWIENIA"},
             {QAccessible::Button, "O programie"},
             {QAccessible::Button, "Minimalizuj"},
             {QAccessible::Button, "Zamknij"},
             {QAccessible::Button, "OPCJE ZAAWANSOWANE"},
             {QAccessible::Button, "KREATOR FISKALIZACJI"},
             {QAccessible::StatusBar, "Pasek stanu"},
             {QAccessible::Pane, "Strona główna"},
         })
        EXPECT_NE(Find(elements, role, name), nullptr) << name.toStdString();

    // The about box and the licence sheet are dialogs whose links are keyboard-activatable links.
    form.QLMButtonAboutClick();
    QList<Element> about = WalkWindow(&form);
    ExpectNamed(about);
    EXPECT_NE(Find(about, QAccessible::Dialog, "O programie"), nullptr);
    EXPECT_NE(Find(about, QAccessible::Link, "Warunki użytkowania"), nullptr);
    // The link is asked for again from its label, because the snapshot keeps no interface through
    // which an action could be run.
    QAccessibleInterface *link = QAccessible::queryAccessibleInterface(form.ShowLicenseLabel);
    ASSERT_NE(link->actionInterface(), nullptr);
    EXPECT_TRUE(link->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    EXPECT_TRUE(link->state().focusable);
    // Activates the link the way assistive technology does, without a mouse or key event. The
    // licence panel becoming visible shows that the action reaches the same result as a click.
    link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(form.QLMPanelLicense->isVisible());
    about = WalkWindow(&form);
    ExpectNamed(about);
    EXPECT_NE(Find(about, QAccessible::Dialog, "Warunki użytkowania"), nullptr);
    EXPECT_NE(Find(about, QAccessible::Link, "Powrót"), nullptr);
}

TEST_F(Accessibility, EveryDialogKindIsANamedDialogWithItsPromptOnItsInputs)
{
    TMainForm &form = MakeForm(QLMDark);
    // Each row opens one dialog and states what the walk must find. Title and Icon are expected
    // names, and Prompt is the name after cleaning: " Podaj nazwę: " loses its outer blanks, and
    // the line break in "Pozycja\nlub nowa:" becomes a single space.
    const struct {
        const char *Kind;
        std::function<void()> Open;
        QString Title;
        QString Icon;
        QString Prompt; // the name of the entry field and of the list, when shown
    } dialogs[] = {
        {"info", [] { ShowInfo("Zapisano.", "Plik zapisano."); }, "INFORMACJA", "Informacja", ""},
        {"warning", [] { ShowWarning("Uwaga.", ""); }, "UWAGA!", "Ostrzeżenie", ""},
        {"error", [] { ShowError("", "Błąd zapisu."); }, "BŁĄD!", "Błąd", ""},
        {"question", [] { ShowQuestion("Wysłać?", "", nullptr, nullptr); }, "POTWIERDŹ", "Pytanie", ""},
        {"read string", [] { ReadString("NAZWA", " Podaj nazwę: ", "abc", nullptr); }, "NAZWA", "Pytanie",
         "Podaj nazwę:"},
        {"select index",
         [] {
             SelectIndex("WYBÓR", "Pozycja:", {"a", "b"}, 0, 3, nullptr);
         },
         "WYBÓR", "Pytanie", "Pozycja:"},
        {"select or read", [] { SelectOrReadString("WYBÓR", "Pozycja\nlub nowa:", {"a"}, "", 3, nullptr); },
         "WYBÓR", "Pytanie", "Pozycja lub nowa:"},
        {"checked indexes",
         [] {
             GetCheckedIndexes("ZNACZNIKI", "Pozycje:", {"Paragon", "Faktura"}, {1}, 3, nullptr);
         },
         "ZNACZNIKI", "Pytanie", "Pozycje:"},
        {"progress", [] { ShowProgressInfo("ODCZYT", "Trwa odczyt...", 0, 10, 3); }, "ODCZYT", "Informacja",
         ""},
    };
    // The dialogs follow one another in the same window, so what an earlier kind left in the
    // shared panel would show up in the walk of a later one.
    for (const auto &d : dialogs) {
        SCOPED_TRACE(d.Kind);
        d.Open();
        const QList<Element> elements = WalkWindow(&form);
        ExpectNamed(elements);
        EXPECT_NE(Find(elements, QAccessible::Dialog, d.Title), nullptr);
        EXPECT_NE(Find(elements, QAccessible::Graphic, d.Icon), nullptr);
        EXPECT_NE(Find(elements, QAccessible::Button, "Zamknij"), nullptr);
        // The panel itself tells which inputs the kind uses. For a plain message both backgrounds
        // are hidden and the empty Prompt is not looked up; "select or read" shows both, and both
        // must carry the prompt.
        if (!form.QLMPanelDialog->QLMPanelDialogEditBackground->isHidden()) {
            EXPECT_NE(Find(elements, QAccessible::EditableText, d.Prompt), nullptr);
        }
        if (!form.QLMPanelDialog->QLMPanelDialogListBackground->isHidden()) {
            EXPECT_NE(Find(elements, QAccessible::List, d.Prompt), nullptr);
        }
        // The lists opened earlier held just "a" and "b", so "Faktura" can come only from the rows
        // filled in for this dialog.
        if (QString(d.Kind) == "checked indexes") {
            // The rows of a refilled list, not those of the list shown before.
            EXPECT_NE(Find(elements, QAccessible::ListItem, "Faktura"), nullptr);
        }
        HideProgressInfo();
    }
}
