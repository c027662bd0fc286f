/*
 * Keeps one replaceable lookup function for the whole program and answers queries through it, or
 * with a null QString while none is set.
 */
#include "TranslationDictionary.h"

namespace console {

namespace {

std::function<QString(const QString &)> &Dictionary()
{
    static std::function<QString(const QString &)> dictionary;
    return dictionary;
}

} // namespace

void SetTranslationDictionary(std::function<QString(const QString &)> Lookup)
{
    Dictionary() = std::move(Lookup);
}

QString DictionaryEnglishText(const QString &Text)
{
    return Dictionary() ? Dictionary()(Text) : QString();
}

} // namespace console
