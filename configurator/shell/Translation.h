#pragma once

// The program's language. The texts are Polish in the program; switching to English rewrites them from the
// dictionary. Until the dictionary is carried, a switch only records the language.

enum TLanguage { Polish = 0, English = 1 };

// The language the program's texts are in now.
TLanguage GetLanguage();
// Switches the program to the language; nothing when it is the current one.
void SetLanguage(TLanguage Language);
