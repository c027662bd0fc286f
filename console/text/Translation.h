#pragma once

// The caption translation hooks of the console. Windows and frames pass their texts through them when they
// are created; the program holds no dictionary, so every text comes back unchanged unless a hook is set (the
// tests set one to see which texts the walk reaches).

#include <QString>
#include <QStringList>
#include <functional>

class QObject;

namespace console {

class TTranslator {
public:
    static TTranslator &Instance();

    bool Enabled() const { return FEnabled; }
    const QString &DictionaryName() const { return FDictionaryName; }

    // While a hook is set it translates every text; without one a text comes back as it is.
    void SetHook(std::function<QString(const QString &)> Hook) { FHook = std::move(Hook); }
    QString Translate(const QString &Text) const { return FHook ? FHook(Text) : Text; }

private:
    TTranslator() = default;

    QStringList FSource;
    QStringList FTarget;
    bool FEnabled = false;
    QString FDictionaryName;
    std::function<QString(const QString &)> FHook;
};

QString TranslateText(const QString &Text);

// Walks Root and every object below it: combo boxes (tool tip, edit text of an editable one, every item),
// list widgets (tool tip, every item), tree views (tool tip) and, on every other object, its caption texts:
// the text of a label, button or action, the title of a group box or menu, the window title, the tool tip
// and the name filters of a file dialog. Edits, text editors, tables and tree items keep their texts. Only a
// text that changes is written back, so an unchanged form sees no signal at all and a selection stays.
void TranslateControls(QObject *Root);

} // namespace console
