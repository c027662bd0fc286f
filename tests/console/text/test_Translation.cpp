// Caption translation: which texts the walk reaches, and that an unchanged form sees no change at all.
#include "Translation.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

using console::TranslateControls;
using console::TranslateText;
using console::TTranslator;

namespace {

// A window with one control of each kind the walk may meet. The controls are children of root or
// of the group inside it, so root deletes them and the raw pointers hold only as long as the Form
// lives. The edit, memo and combo sit in the group to show that the walk goes below the first
// level.
struct Form {
    Form()
    {
        root.setWindowTitle("Okno");
        auto *layout = new QVBoxLayout(&root);
        label = new QLabel("Etykieta", &root);
        button = new QPushButton("Przycisk", &root);
        button->setToolTip("Podpowiedź");
        check = new QCheckBox("Pole", &root);
        group = new QGroupBox("Grupa", &root);
        edit = new QLineEdit("tekst edycji", group);
        edit->setToolTip("Podpowiedź edycji");
        memo = new QPlainTextEdit("notatka", group);
        combo = new QComboBox(group);
        combo->addItems({"zero", "jeden", "dwa"});
        // An index other than the first makes a selection that is lost or reset while the items
        // are rewritten show up.
        combo->setCurrentIndex(2);
        combo->setToolTip("Lista");
        list = new QListWidget(&root);
        list->addItems({"a", "b"});
        grid = new QTableWidget(1, 1, &root);
        grid->setItem(0, 0, new QTableWidgetItem("komórka"));
        tree = new QTreeWidget(&root);
        tree->setToolTip("Drzewo");
        tree->addTopLevelItem(new QTreeWidgetItem(QStringList{"węzeł"}));
        action = new QAction("Akcja", &root);
        for (QWidget *w : std::initializer_list<QWidget *>{label, button, check, group, list, grid, tree})
            layout->addWidget(w);
    }
    QWidget root;
    QLabel *label;
    QPushButton *button;
    QCheckBox *check;
    QGroupBox *group;
    QLineEdit *edit;
    QPlainTextEdit *memo;
    QComboBox *combo;
    QListWidget *list;
    QTableWidget *grid;
    QTreeWidget *tree;
    QAction *action;
};

class HookScope {
public:
    explicit HookScope(std::function<QString(const QString &)> hook)
    {
        // The translator is one shared instance, so the hook acts on every test until the
        // destructor clears it. A hook left behind would break the tests that expect texts to come
        // back unchanged.
        TTranslator::Instance().SetHook(hook);
    }
    ~HookScope() { TTranslator::Instance().SetHook({}); }
};

} // namespace

TEST(Translation, TextsComeBackUnchanged)
{
    EXPECT_FALSE(TTranslator::Instance().Enabled());
    EXPECT_EQ(TranslateText("dwie\r\nlinie"), "dwie\r\nlinie");
}

TEST(Translation, AMarkingHookReachesExactlyTheCaptionTexts)
{
    Form f;
    // Declared before the hook, which holds a reference to it, so the list outlives the hook.
    QStringList seen;
    HookScope hook([&seen](const QString &t) {
        seen << t;
        return "#" + t;
    });
    // The spy starts after the form is built, so the setCurrentIndex in the constructor is not
    // counted.
    QSignalSpy indexChanged(f.combo, &QComboBox::currentIndexChanged);
    TranslateControls(&f.root);

    EXPECT_EQ(f.root.windowTitle(), "#Okno");
    EXPECT_EQ(f.label->text(), "#Etykieta");
    EXPECT_EQ(f.button->text(), "#Przycisk");
    EXPECT_EQ(f.button->toolTip(), "#Podpowiedź");
    EXPECT_EQ(f.check->text(), "#Pole");
    EXPECT_EQ(f.group->title(), "#Grupa");
    EXPECT_EQ(f.action->text(), "#Akcja");
    EXPECT_EQ(f.combo->itemText(0), "#zero");
    EXPECT_EQ(f.combo->itemText(2), "#dwa");
    EXPECT_EQ(f.combo->toolTip(), "#Lista");
    EXPECT_EQ(f.list->item(1)->text(), "#b");
    EXPECT_EQ(f.tree->toolTip(), "#Drzewo");
    EXPECT_EQ(f.edit->toolTip(), "#Podpowiedź edycji");
    // Not reached: the text of edits, memos, grid cells and tree nodes.
    EXPECT_EQ(f.edit->text(), "tekst edycji");
    EXPECT_EQ(f.memo->toPlainText(), "notatka");
    EXPECT_EQ(f.grid->item(0, 0)->text(), "komórka");
    EXPECT_EQ(f.tree->topLevelItem(0)->text(0), "węzeł");
    // An unchanged text alone would not prove that the hook was never asked, so the texts it
    // received are checked too.
    for (const char *never : {"tekst edycji", "notatka", "komórka", "węzeł"})
        EXPECT_FALSE(seen.contains(QString::fromUtf8(never))) << never;

    // The selected item's text went from "dwa" to "#dwa", yet the selection must neither move nor
    // report a change.
    EXPECT_EQ(f.combo->currentIndex(), 2);
    EXPECT_EQ(indexChanged.count(), 0);
}

TEST(Translation, AnUnchangedFormSeesNoSignal)
{
    // No hook is set here, so each text stays equal to itself.
    Form f;
    QSignalSpy indexChanged(f.combo, &QComboBox::currentIndexChanged);
    // The current text is watched only in this test, since a marking hook really does change it.
    QSignalSpy textChanged(f.combo, &QComboBox::currentTextChanged);
    QSignalSpy listChanged(f.list, &QListWidget::itemChanged);
    TranslateControls(&f.root);
    EXPECT_EQ(f.combo->currentIndex(), 2);
    EXPECT_EQ(indexChanged.count(), 0);
    EXPECT_EQ(textChanged.count(), 0);
    EXPECT_EQ(listChanged.count(), 0);
}
