#pragma once

// The translation dictionary's English form of a Polish text, known whether or not translation is on, so a
// file saved with English texts (a parameter file) loads under Polish. The console holds no dictionary of its
// own: without one set, every text has no English form.

#include <QString>
#include <functional>

namespace console {

void SetTranslationDictionary(std::function<QString(const QString &)> Dictionary);
// Empty when no dictionary is set or it does not know the text.
QString DictionaryEnglishText(const QString &Text);

} // namespace console
