#pragma once

// Where the console keeps its settings file and its per-user data.

#include <QString>
#include <functional>

// The machine's shared documents folder without a trailing separator; empty when the platform gives none.
QString GetCommonDocumentsFolder();
// Tests replace the platform's answer (an empty text stands for a failure); nullptr restores it.
void SetCommonDocumentsFolderSource(std::function<QString()> Source);
// The shared documents folder followed by "/Quelmar/Halvor/"; with Create every missing folder is made.
QString GetSettingsFolder(bool Create);
// The settings folder (created) followed by "QX210Dg.Ini".
QString GetSettingsFileName();
// The per-user data folder of the program: the documents root, "Quelmar/" and the program's base name.
QString GetAppDataFolder(bool Create);
