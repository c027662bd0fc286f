// Invariant: a control state of any text, read into a frame's sheet, sets only the listed properties of the
// sheet's state controls (every other QObject property of the whole widget tree stays, no widget appears or
// goes) or raises EConvertError; the state then written from the sheet reads back into a fresh sheet as it
// is.
#include "ConsoleControls.h"
#include "ConsoleFuzzSupport.h"
#include "DateTimeSelector.h"
#include "FuzzSupport.h"
#include "SeqUtils.FormText.h"
#include "SeqUtils.Sequences.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QSlider>
#include <QSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace {

// A sheet as the form builder lays out a frame, with one control of each kind a recorded state restores
// and a few that are no state controls.
struct TTree {
    explicit TTree(int Tag)
    {
        Sheet.setProperty("Tag", Tag);
        auto *box = new QWidget(&Sheet);
        TFormBuilder b(box);
        Add(b.Edit("Protocol", "P", "1"));
        Add(b.Combo("Mode", "M", {"a", "b", "c"}, 0));
        Add(b.CheckBox("Cut", "C", false));
        Add(b.RadioGroup("Kind", "K", {"x", "y"}, 0));
        Add(b.Memo("Notes", "N"));
        Add(b.Grid("Lines", 2, 3, 0, 1));
        Add(b.DateSelector("Date", "D", dtDateTime));
        Add(b.CheckList("Checks", "L", {"one", "two"}));
        Add(b.Button("Send", "S"));
        Add(b.Label("Title", "T"));
        auto *more = new QWidget(&Sheet);
        auto *layout = new QVBoxLayout(more);
        auto *editable = new QComboBox(more);
        editable->setEditable(true);
        editable->addItems({"e1", "e2"});
        auto *spin = new QSpinBox(more);
        spin->setRange(-50, 50);
        auto *amount = new QDoubleSpinBox(more);
        amount->setRange(-1000, 1000);
        auto *slider = new QSlider(Qt::Horizontal, more);
        slider->setRange(0, 20);
        auto *progress = new QProgressBar(more);
        auto *picker = new QDateTimeEdit(QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30)), more);
        auto *rich = new QTextEdit(more);
        auto *option = new QRadioButton("o", more);
        auto *tristate = new QCheckBox("t", more);
        const std::pair<QWidget *, const char *> named[] = {
            {editable, "Editable"}, {spin, "Count"},           {amount, "Amount"}, {slider, "Level"},
            {progress, "Progress"}, {picker, "When"},          {rich, "Rich"},     {option, "Option"},
            {tristate, "Tristate"}, {new QLabel(more), "Hint"}};
        for (const auto &[w, name] : named) {
            w->setObjectName(name);
            layout->addWidget(w);
            Add(w);
        }
    }
    void Add(QWidget *W) { Controls.push_back(W); }

    QWidget Sheet;
    std::vector<QWidget *> Controls;
};

const QSet<QByteArray> TextProperties{"text",          "displayText",   "cursorPosition",
                                      "modified",      "selectedText",  "hasSelectedText",
                                      "undoAvailable", "redoAvailable", "acceptableInput"};
const QSet<QByteArray> ScrollProperties{"minimum", "maximum", "value", "sliderPosition", "pageStep"};
// Where the parts of a scrolling control lie follows its content (a grid's new columns, a longer text).
const QSet<QByteArray> PartGeometry{"geometry",
                                    "frameGeometry",
                                    "normalGeometry",
                                    "x",
                                    "y",
                                    "pos",
                                    "frameSize",
                                    "size",
                                    "width",
                                    "height",
                                    "rect",
                                    "childrenRect",
                                    "childrenRegion",
                                    "maximumSize",
                                    "maximumWidth",
                                    "maximumHeight",
                                    "minimumSize",
                                    "minimumWidth",
                                    "minimumHeight",
                                    "frameRect",
                                    "sizeHint",
                                    "minimumSizeHint"};

bool IsStateControl(const QWidget *W)
{
    if (auto *button = qobject_cast<const QAbstractButton *>(W))
        return button->isCheckable();
    return qobject_cast<const QLineEdit *>(W) || qobject_cast<const QComboBox *>(W) ||
           qobject_cast<const TRadioGroup *>(W) || qobject_cast<const QPlainTextEdit *>(W) ||
           qobject_cast<const QTextEdit *>(W) || qobject_cast<const QListWidget *>(W) ||
           qobject_cast<const TStringGrid *>(W) || qobject_cast<const TDateTimeSelector *>(W) ||
           qobject_cast<const QAbstractSpinBox *>(W) || qobject_cast<const QAbstractSlider *>(W) ||
           qobject_cast<const QProgressBar *>(W);
}

// The properties a restored state may change on a state control itself: the values the form text or the
// property text names, and what Qt derives from them.
QSet<QByteArray> OwnProperties(const QWidget *C)
{
    if (!IsStateControl(C))
        return {};
    if (qobject_cast<const QLineEdit *>(C))
        return TextProperties;
    if (qobject_cast<const QComboBox *>(C))
        return {"currentIndex", "currentText", "currentData", "count"};
    if (qobject_cast<const QCheckBox *>(C))
        return {"checked", "tristate"};
    if (qobject_cast<const QAbstractButton *>(C))
        return {"checked"};
    if (qobject_cast<const QPlainTextEdit *>(C))
        return {"plainText", "blockCount"};
    if (qobject_cast<const QTextEdit *>(C))
        return {"plainText", "html", "markdown"};
    if (qobject_cast<const TStringGrid *>(C))
        return {"rowCount", "columnCount", "childrenRect", "childrenRegion"};
    if (qobject_cast<const QListWidget *>(C))
        return {"currentRow", "count"};
    if (qobject_cast<const QDateTimeEdit *>(C))
        return {"date", "time", "dateTime", "text", "acceptableInput"};
    if (qobject_cast<const QAbstractSpinBox *>(C))
        return {"value", "text", "cleanText", "acceptableInput"};
    if (qobject_cast<const QAbstractSlider *>(C))
        return {"value", "sliderPosition"};
    if (qobject_cast<const QProgressBar *>(C))
        return {"value", "text"};
    // The selector tells its value to assistive tools as its description.
    if (qobject_cast<const TDateTimeSelector *>(C))
        return {"accessibleDescription"};
    return {};
}

// The properties the parts inside a state control may change: the shown text of its edit, the ranges of its
// scroll bars, the checked button of a group, the boxes of a date selector.
QSet<QByteArray> PartProperties(const QWidget *Owner, const QObject *Part)
{
    if (qobject_cast<const QAbstractScrollArea *>(Owner) && Part->isWidgetType()) {
        QSet<QByteArray> allowed = PartGeometry;
        if (qobject_cast<const QScrollBar *>(Part))
            allowed += ScrollProperties;
        return allowed;
    }
    if (qobject_cast<const QScrollBar *>(Part))
        return ScrollProperties;
    if (qobject_cast<const QItemSelectionModel *>(Part))
        return {"hasSelection", "currentIndex", "selectedIndexes", "selection"};
    if (qobject_cast<const QCompleter *>(Part))
        return {"completionPrefix"};
    if (qobject_cast<const TRadioGroup *>(Owner) && qobject_cast<const QRadioButton *>(Part))
        return {"checked"};
    // A box's size hint follows its text: an emptied selector has empty boxes.
    if (qobject_cast<const TDateTimeSelector *>(Owner) && qobject_cast<const QLabel *>(Part))
        return {"text", "accessibleName", "accessibleDescription", "sizeHint", "minimumSizeHint"};
    if ((qobject_cast<const QComboBox *>(Owner) || qobject_cast<const QAbstractSpinBox *>(Owner)) &&
        qobject_cast<const QLineEdit *>(Part))
        return TextProperties;
    return {};
}

struct TEntry {
    QPointer<QObject> Object;
    QWidget *Owner = nullptr; // the state control it is, or is a part of
    QByteArray Class;
    QVector<QVariant> Values;
};

std::vector<TEntry> Snapshot(TTree &Tree)
{
    const QSet<QWidget *> controls(Tree.Controls.begin(), Tree.Controls.end());
    std::vector<TEntry> entries;
    QList<QObject *> objects = Tree.Sheet.findChildren<QObject *>();
    objects.prepend(&Tree.Sheet);
    for (QObject *o : objects) {
        TEntry e{o, nullptr, o->metaObject()->className(), {}};
        for (QObject *up = o; up && !e.Owner; up = up->parent())
            if (auto *w = qobject_cast<QWidget *>(up); w && controls.contains(w) && IsStateControl(w))
                e.Owner = w;
        const QMetaObject *meta = o->metaObject();
        e.Values.reserve(meta->propertyCount());
        for (int i = 0; i < meta->propertyCount(); ++i)
            e.Values.append(meta->property(i).read(o));
        entries.push_back(std::move(e));
    }
    return entries;
}

// Values that do not compare equal to themselves (no comparison for their type) tell nothing.
bool Comparable(const QVariant &V)
{
    return V == V;
}

void CheckOnlyListedChanged(const std::vector<TEntry> &Before, TTree &Tree)
{
    const std::vector<TEntry> after = Snapshot(Tree);
    // No widget appeared or went: the reader creates nothing.
    size_t beforeWidgets = 0, afterWidgets = 0;
    for (const TEntry &e : Before)
        beforeWidgets += e.Object && e.Object->isWidgetType();
    for (const TEntry &e : after)
        afterWidgets += e.Object->isWidgetType();
    FUZZ_CHECK(beforeWidgets == afterWidgets);
    int changed = 0;
    for (const TEntry &b : Before) {
        if (!b.Object) {
            // Only a part of a state control (a text document's pieces) may go.
            FUZZ_CHECK(b.Owner != nullptr);
            continue;
        }
        const QMetaObject *meta = b.Object->metaObject();
        const QSet<QByteArray> allowed = b.Object == b.Owner ? OwnProperties(b.Owner)
                                         : b.Owner           ? PartProperties(b.Owner, b.Object)
                                                             : QSet<QByteArray>();
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QVariant &was = b.Values[i];
            if (!Comparable(was))
                continue;
            // Whether painting is suspended is Qt's own bookkeeping, not state: a restored grid can come out
            // with it changed on its header, viewport and scroll bars while the grid itself keeps updates on.
            if (meta->property(i).name() == QByteArrayView("updatesEnabled"))
                continue;
            const QVariant now = meta->property(i).read(b.Object);
            if (now == was || allowed.contains(meta->property(i).name()))
                continue;
            std::fprintf(stderr, "%s %s: property %s changed\n", b.Class.constData(),
                         qPrintable(b.Object->objectName()), meta->property(i).name());
            ++changed;
        }
    }
    FUZZ_CHECK(changed == 0);
}

bool SameControls(const TSequenceControls &A, const TSequenceControls &B)
{
    if (A.size() != B.size())
        return false;
    for (size_t i = 0; i < A.size(); ++i)
        if (A[i].Name != B[i].Name || A[i].ComponentText != B[i].ComponentText ||
            A[i].PropertyText != B[i].PropertyText) {
            std::fprintf(stderr, "read back:\n%s%s\nwritten:\n%s%s\n", A[i].ComponentText.constData(),
                         A[i].PropertyText.constData(), B[i].ComponentText.constData(),
                         B[i].PropertyText.constData());
            return false;
        }
    return true;
}

// Two sheets for every input (building them takes long), each put back into the state it was built with
// before an input uses it.
struct TSheets {
    TSheets() { CaptureSheet(Baseline, &Target.Sheet); }
    TTree &Reset(TTree &Tree, int Tag)
    {
        Tree.Sheet.setProperty("Tag", 5);
        ApplyToSheet(Baseline, &Tree.Sheet);
        Tree.Sheet.setProperty("Tag", Tag);
        return Tree;
    }
    TTree Target{5}, Fresh{5};
    TSequence Baseline;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    halvor::fuzz::EnsureApplication();
    static TSheets Sheets;
    halvor::fuzz::TInput In(Data, Size);
    const bool wholeSheet = In.Bool();
    const int tag = In.Bool() ? 8 : 5;
    TTree &tree = Sheets.Reset(Sheets.Target, tag);

    TSequence state;
    state.PageNumber = tag;
    QWidget *single = nullptr;
    if (wholeSheet) {
        // Saved controls as an operations file holds them: name, form text, property text, each cut at a
        // 0xFF byte.
        const QByteArrayList parts = In.Rest().split('\xff');
        for (qsizetype i = 0; i + 1 < parts.size(); i += 3)
            state.Controls.push_back(
                {parts[i], parts[i + 1], i + 2 < parts.size() ? parts[i + 2] : QByteArray()});
    } else {
        single = tree.Controls[In.Below(unsigned(tree.Controls.size()))];
    }
    const QByteArray text = wholeSheet ? QByteArray() : In.Rest();

    const std::vector<TEntry> before = Snapshot(tree);
    try {
        if (single)
            FUZZ_CHECK(TextToComponent(text, single) == single);
        else
            ApplyToSheet(state, &tree.Sheet);
    } catch (const EConvertError &) {
    }
    CheckOnlyListedChanged(before, tree);

    // What the sheet holds now, written and read into the other sheet, is written the same again.
    TSequence written;
    CaptureSheet(written, &tree.Sheet);
    TTree &fresh = Sheets.Reset(Sheets.Fresh, tag);
    ApplyToSheet(written, &fresh.Sheet);
    TSequence again;
    CaptureSheet(again, &fresh.Sheet);
    FUZZ_CHECK(SameControls(again.Controls, written.Controls));
    return 0;
}
