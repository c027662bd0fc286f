/*
 * Switches the program's texts between Polish and English with a dictionary file, kept as two
 * parallel lists in which equal indexes form a pair. SetLanguage loads the dictionary, sets the
 * language and then has the registered message variables and the main form's widget tree
 * rewritten. No original texts are stored: the text now shown is itself the key, looked up in the
 * other language's list, so the language must be set before the rewriting starts. The translator
 * and the message registry are function-local statics, built on first use. A dictionary fault at
 * start is stored until TakeStartupDictionaryError fetches it.
 */
#include "Translation.h"

#include "Common.Conversions.h"
#include "Common.h"
#include "FiscalPrinter.ErrorList.h"
#include "FiscalPrinter.Parameters.h"
#include "Form.Main.h"
#include "Model.Messages.h"
#include "QLM.Controls.Frames.h"
#include "QLM.Controls.h"
#include "Shell.Messages.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSet>
#include <QStringDecoder>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>

// The dictionary resource lives in this library; a static library's resources are registered explicitly.
static void InitTranslationResource()
{
    // Kept outside the unnamed namespace below, because Q_INIT_RESOURCE cannot be used inside a
    // namespace.
    Q_INIT_RESOURCE(Translation);
}

namespace {

const char *const UserDataProperty = "halvorHoldsUserData";
const QString DictionaryResource = QStringLiteral("DICT_TXT");
// A fixed text: it reports a fault of the dictionary itself, so it is never translated.
const QString InvalidDictionaryLine = QStringLiteral("Błędna linia słownika %s. Indeks linii = %d");

// Returned by reference: LoadStartupDictionary writes into it and TakeStartupDictionaryError swaps
// it out.
QString &StartupDictionaryError()
{
    static QString error;
    return error;
}

// The lines of the file as a string list reads them: a byte-order mark selects UTF-8 or UTF-16, else the
// bytes are Windows-1250; CR LF, LF or CR end a line, and a line break at the very end starts no line.
QStringList ReadLines(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(FormatMessage(rstrFileOpenError, {FileName}));
    const QByteArray data = file.readAll();
    QString text;
    if (data.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(data.mid(3));
    } else if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(data.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                           : QStringConverter::Utf16BE);
        text = decoder.decode(data.mid(2));
    } else {
        // A UTF-8 file without its mark ends up here as well and would be read as Windows-1250, so
        // a UTF-8 dictionary needs the mark.
        text = TConverter::AnsiToStr(data);
    }
    QStringList lines;
    QString current;
    // True while the current line has at least one character that is not yet stored in lines.
    bool open = false;
    // "a", CR LF, CR LF, "b" gives the three lines "a", "" and "b": the LF after a CR is skipped,
    // so the pair counts as one break. "a" with a final LF gives just "a", as open is false at the
    // end.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines.append(current);
            current.clear();
            open = false;
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            current.append(c);
            open = true;
        }
    }
    if (open)
        lines.append(current);
    return lines;
}

// Index counts from zero, so a fault in the file's first line is reported as 0. Being noreturn, it
// lets CutText go on after the check without a return of its own.
[[noreturn]] void RaiseInvalidLine(const QString &FileName, qsizetype Index)
{
    throw EInvalidDictionaryLine(FormatMessage(InvalidDictionaryLine, {FileName, QString::number(Index)}));
}

// The text of a dictionary line: between the prefix (letter case ignored) and the closing double quote,
// which must be the line's last character; then the two escapes.
QString CutText(const QString &Line, const QString &Prefix, const QString &FileName, qsizetype Index)
{
    // The prefix ends with the opening quote, so the extra character in the length check makes
    // sure that the closing quote is a different one. PLK: "" passes with 7 characters and gives
    // an empty text; PLK: " has 6 and is rejected.
    if (Line.size() < Prefix.size() + 1 || !Line.startsWith(Prefix, Qt::CaseInsensitive) ||
        !Line.endsWith(u'"'))
        RaiseInvalidLine(FileName, Index);
    // For PLK: "Tak" the line has 10 characters and the prefix 6, so 10 - 6 - 1 = 3 characters are
    // taken from position 6.
    QString text = Line.mid(Prefix.size(), Line.size() - Prefix.size() - 1);
    text.replace(QStringLiteral("<CRLF>"), QStringLiteral("\r\n"));
    text.replace(QStringLiteral("<NBSP>"), QString(QChar(0x00A0)));
    return text;
}

// The registry: the libraries' registration functions, run once, on first use.
struct TRegistry {
    TMessageVariables Messages;
    // The functions AddMessageRegistration has already run. The three called in Registry() are not
    // entered here.
    std::vector<TMessageRegistration> Added;
};

TRegistry &Registry()
{
    // The lambda fills the list before anyone can see it, so messages added later always follow
    // those of the three libraries.
    static TRegistry registry = [] {
        TRegistry r;
        RegisterLinkMessages(r.Messages);
        RegisterModelMessages(r.Messages);
        RegisterShellMessages(r.Messages);
        return r;
    }();
    return registry;
}

// ---- The control walk ----

class TControlWalk {
public:
    // Map receives each text found and returns the one to show. This lets the same walk serve
    // translation in TranslateObject and plain collecting in ControlTexts.
    explicit TControlWalk(std::function<QString(const QString &)> Map) : FMap(std::move(Map)) {}

    void Walk(QWidget *Widget)
    {
        // Returning here leaves out the widget together with everything below it.
        if (Inner.contains(Widget))
            return;
        // Must come before the loop over the children: it enters the inner parts of this control
        // in Inner, and the loop relies on that to pass them by.
        TranslateOwnTexts(Widget);
        for (QObject *child : Widget->children())
            if (auto *w = qobject_cast<QWidget *>(child))
                Walk(w);
    }

private:
    // Qt controls break lines with LF where the dictionary writes CR LF: such a text is looked up in its
    // CR LF form and shown with LF again.
    QString Tr(const QString &Text) const
    {
        // "A", LF, "B" is looked up as "A", CR LF, "B". A text that already holds a CR goes to the
        // map untouched and keeps its line breaks.
        if (!Text.contains(u'\n') || Text.contains(u'\r'))
            return FMap(Text);
        QString crlf = Text;
        crlf.replace(u'\n', QStringLiteral("\r\n"));
        QString result = FMap(crlf);
        result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return result;
    }

    // The parts of the own controls that their owners translate through their own properties.
    void Owned(QWidget *Widget)
    {
        if (Widget)
            Inner.insert(Widget);
    }

    void TranslateOwnTexts(QWidget *w)
    {
        if (!w->toolTip().isEmpty())
            w->setToolTip(Tr(w->toolTip()));
        // A title set on a widget that is not a window is not displayed and is left alone.
        if (w->isWindow() && !w->windowTitle().isEmpty())
            w->setWindowTitle(Tr(w->windowTitle()));

        // The first matching branch wins. The program's own controls are asked before the Qt
        // classes, so one that also derives from a Qt class such as QLabel is still changed
        // through its own setter.
        if (auto *p = dynamic_cast<TQLMParameter *>(w)) {
            p->SetLabelText(Tr(p->GetLabelText()));
            if (!HoldsUserData(p))
                p->SetValueText(Tr(p->GetValueText()));
            // The value's widget is entered even when the value is user data. The mark sits on the
            // parameter, not on this inner widget, so the walk would otherwise reach it and
            // translate the user's text.
            Owned(p->Label());
            Owned(p->Value());
        } else if (auto *g = dynamic_cast<TQLMGroup *>(w)) {
            g->SetCaptionText(Tr(g->CaptionText()));
            Owned(g->CaptionLabel());
        } else if (auto *b = dynamic_cast<TQLMTextBackground *>(w)) {
            b->SetTextPrompt(Tr(b->TextPrompt()));
            Owned(b->PromptLabel());
        } else if (auto *c = dynamic_cast<TQLMCheckBoxBase *>(w)) {
            c->SetText(Tr(c->Text()));
            Owned(c->Label());
        } else if (auto *r = dynamic_cast<TQLMRadioButtonBase *>(w)) {
            r->SetText(Tr(r->Text()));
            Owned(r->Label());
        } else if (auto *qb = dynamic_cast<TQLMButton *>(w)) {
            qb->SetText(Tr(qb->Text()));
        } else if (auto *ql = dynamic_cast<TQLMLabel *>(w)) {
            if (!HoldsUserData(ql))
                ql->SetText(Tr(ql->Text()));
        } else if (auto *label = qobject_cast<QLabel *>(w)) {
            if (!HoldsUserData(label))
                label->setText(Tr(label->text()));
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            // Covers push buttons, tool buttons, check boxes and radio buttons of plain Qt alike.
            button->setText(Tr(button->text()));
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            // The content is the user's; only the prompt is a program text.
            edit->setPlaceholderText(Tr(edit->placeholderText()));
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(w)) {
            memo->setPlaceholderText(Tr(memo->placeholderText()));
        } else if (auto *rich = qobject_cast<QTextEdit *>(w)) {
            rich->setPlaceholderText(Tr(rich->placeholderText()));
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            // Items are renamed in place, so the current index stays. A combo box with entries
            // from the user or the device needs the mark, or an entry that happens to equal a
            // dictionary text would be changed.
            if (!HoldsUserData(combo))
                for (int i = 0; i < combo->count(); ++i)
                    combo->setItemText(i, Tr(combo->itemText(i)));
        } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
            group->setTitle(Tr(group->title()));
        } else if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                tabs->setTabText(i, Tr(tabs->tabText(i)));
        } else if (auto *bar = qobject_cast<QTabBar *>(w)) {
            // The bar inside a QTabWidget is a child widget the walk reaches too; its texts were
            // already handled through the tab widget, and a second pass would look up translated
            // texts again.
            if (!qobject_cast<QTabWidget *>(bar->parentWidget()))
                for (int i = 0; i < bar->count(); ++i)
                    bar->setTabText(i, Tr(bar->tabText(i)));
        } else if (auto *view = qobject_cast<QAbstractItemView *>(w)) {
            TranslateItemView(view);
        }
    }

    void TranslateItemView(QAbstractItemView *view)
    {
        // Just the column headers count as program texts; the items in the cells are left as they
        // are. A column without a header item returns null and is skipped.
        if (auto *table = qobject_cast<QTableWidget *>(view)) {
            for (int c = 0; c < table->columnCount(); ++c)
                if (QTableWidgetItem *item = table->horizontalHeaderItem(c))
                    item->setText(Tr(item->text()));
            return;
        }
        if (auto *list = qobject_cast<QListWidget *>(view)) {
            if (!HoldsUserData(list))
                for (int i = 0; i < list->count(); ++i)
                    list->item(i)->setText(Tr(list->item(i)->text()));
            return;
        }
        if (QAbstractItemModel *model = view->model()) {
            for (int c = 0; c < model->columnCount(); ++c) {
                const QVariant header = model->headerData(c, Qt::Horizontal, Qt::DisplayRole);
                // Headers that are not strings, such as the section numbers a model supplies by
                // default, are left alone; turning them into text would gain nothing.
                if (header.typeId() == QMetaType::QString)
                    model->setHeaderData(c, Qt::Horizontal, Tr(header.toString()), Qt::DisplayRole);
            }
        }
    }

    std::function<QString(const QString &)> FMap;
    // Inner widgets to pass by. The pointers are compared, not followed, and the set lasts for one
    // walk, since a new TControlWalk is made for each.
    QSet<QWidget *> Inner;
};

} // namespace

// ---- TTranslator ----

void TTranslator::SetDictionary(const QString &FileName)
{
    // The same name is not loaded twice, so changes to the file go unnoticed once it has been
    // loaded.
    if (FileName == FDictionary)
        return;
    InitTranslationResource();
    ExtractFileFromResourceIfNeeded(FileName, DictionaryResource);
    // Cleared before loading: if LoadDictionary throws, the name stays empty and the next call
    // with this file tries again instead of returning at the check above.
    FDictionary.clear();
    LoadDictionary(FileName);
    FDictionary = FileName;
}

void TTranslator::LoadDictionary(const QString &FileName)
{
    FPLK.clear();
    FENU.clear();
    // A missing file is not an error here. Both lists stay empty and Translated returns its input.
    if (!QFile::exists(FileName))
        return;
    const QStringList lines = ReadLines(FileName);
    // All pairs or none: a faulty line leaves the dictionary empty.
    QStringList plk;
    QStringList enu;
    for (qsizetype i = 0; i + 2 < lines.size(); i += 3) {
        plk.append(CutText(lines.at(i), QStringLiteral("PLK: \""), FileName, i));
        enu.append(CutText(lines.at(i + 1), QStringLiteral("ENU: \""), FileName, i + 1));
        if (!lines.at(i + 2).isEmpty())
            RaiseInvalidLine(FileName, i + 2);
    }
    FPLK = std::move(plk);
    FENU = std::move(enu);
}

QString TTranslator::Translated(const QString &Text) const
{
    // The source is the language being left. With Polish set, an English text is searched in FENU
    // and its partner taken from FPLK. The comparison is exact, and if several pairs share a
    // source text the first one wins. A text not found comes back unchanged.
    const QStringList &from = FLanguage == Polish ? FENU : FPLK;
    const QStringList &to = FLanguage == Polish ? FPLK : FENU;
    const qsizetype at = from.indexOf(Text);
    return at >= 0 ? to.at(at) : Text;
}

void TTranslator::TranslateObject(QObject *Object) const
{
    // A null pointer or an object that is not a widget fails the cast and nothing happens.
    if (auto *widget = qobject_cast<QWidget *>(Object)) {
        TControlWalk walk([this](const QString &text) { return Translated(text); });
        walk.Walk(widget);
    }
}

void TTranslator::TranslateGlobalUnitStrings() const
{
    // Overwrites the variables themselves, so code reading them later gets the new language, while
    // copies taken earlier keep the old text.
    for (const TMessageVariable &message : RegisteredMessages())
        *message.Variable = Translated(*message.Variable);
}

QStringList ControlTexts(QObject *Object)
{
    QStringList texts;
    if (auto *widget = qobject_cast<QWidget *>(Object)) {
        // The map hands every text back as it came, so the controls keep their contents. Empty
        // texts and repeats are listed too, user data is left out, and texts with LF breaks appear
        // in their CR LF form.
        TControlWalk walk([&texts](const QString &text) {
            texts.append(text);
            return text;
        });
        walk.Walk(widget);
    }
    return texts;
}

// ---- The process's translator ----

TTranslator &Translator()
{
    // ParameterTextInOtherLanguage calls Translator() itself, so it must not be run while this
    // initialiser is still working; that would enter the static's initialisation a second time.
    static TTranslator translator = [] {
        SetParameterTextTranslation(ParameterTextInOtherLanguage);
        return TTranslator();
    }();
    return translator;
}

QString ParameterTextInOtherLanguage(const QString &Polish)
{
    const TTranslator &t = Translator();
    // Searches the Polish list whatever language is set and returns the English partner, or an
    // empty text if there is none. In this function the name Polish is the parameter, not the
    // language constant.
    const qsizetype at = t.PLK().indexOf(Polish);
    return at >= 0 ? t.ENU().at(at) : QString();
}

TLanguage GetLanguage()
{
    return Translator().Language();
}

QString GetDictionaryFileName()
{
    // The file name is joined on directly, so the folder has to end with its separator.
    return GetStorageFolder(true) + QStringLiteral("DICT.TXT");
}

void SetLanguage(TLanguage Language)
{
    TTranslator &t = Translator();
    if (Language == t.Language())
        return;
    const QString fileName = GetDictionaryFileName();
    // Done before the language changes: if the dictionary is faulty, the exception leaves the
    // language and the texts as they were.
    t.SetDictionary(fileName);
    // Without a file there is nothing to look texts up in, so Polish is set and no texts are
    // rewritten.
    if (!QFile::exists(fileName)) {
        t.SetLanguage(Polish);
        return;
    }
    // Translated chooses its direction by the language, so this has to precede
    // TranslateApplication. AfterTranslation follows when the controls already hold their new
    // texts.
    t.SetLanguage(Language);
    TranslateApplication(MainForm);
    if (MainForm)
        MainForm->AfterTranslation();
}

void TranslateApplication(QWidget *MainForm)
{
    const TTranslator &t = Translator();
    t.TranslateGlobalUnitStrings();
    // The parameter hides the global MainForm here. With null, the message variables are still
    // translated.
    if (MainForm)
        t.TranslateObject(MainForm);
}

void LoadStartupDictionary()
{
    // The fault is kept as text instead of stopping the start. The failed file is not remembered
    // as loaded, so a later SetLanguage to the other language reads it again and passes the
    // exception to its caller.
    try {
        Translator().SetDictionary(GetDictionaryFileName());
    } catch (const Exception &e) {
        StartupDictionaryError() = e.Message();
    }
}

QString TakeStartupDictionaryError()
{
    QString error;
    // Swapping with an empty text clears the store, so a second call returns nothing.
    std::swap(error, StartupDictionaryError());
    return error;
}

void SetHoldsUserData(QWidget *Control, bool Value)
{
    if (Control)
        Control->setProperty(UserDataProperty, Value);
}

bool HoldsUserData(const QWidget *Control)
{
    // A control without the property counts as holding program text. The mark applies to this
    // control alone and is not looked up in its parents.
    return Control && Control->property(UserDataProperty).toBool();
}

// ---- Registry ----

const TMessageVariables &RegisteredMessages()
{
    // This is the live list, not a copy; adding a registration while looping over it can
    // invalidate the loop.
    return Registry().Messages;
}

void AddMessageRegistration(TMessageRegistration Registration)
{
    TRegistry &registry = Registry();
    // A null function, or one that was added before, is ignored, so its messages are not entered
    // twice.
    if (!Registration ||
        std::find(registry.Added.begin(), registry.Added.end(), Registration) != registry.Added.end())
        return;
    // Recorded before it runs, so a registration that leads back here with the same function does
    // not run again. The new variables are not translated at this point; they keep their text
    // until the next TranslateGlobalUnitStrings.
    registry.Added.push_back(Registration);
    Registration(registry.Messages);
}
