#include "Translation.h"

namespace {
TLanguage GLanguage = Polish;
}

TLanguage GetLanguage()
{
    return GLanguage;
}

void SetLanguage(TLanguage Language)
{
    if (Language == GLanguage)
        return;
    // No dictionary is carried yet, so no text changes; the language is still recorded so that the settings
    // and the language choice agree.
    GLanguage = Language;
}
