#pragma once

// The message registry's building blocks. Every translatable text of the program is a global QString
// variable whose name begins with "rstr"; the translator rewrites them on a change of language. Each library
// folder lists its own variables in one registration function (link: RegisterLinkMessages here, model:
// RegisterModelMessages, shell: RegisterShellMessages), and the translator's registry calls them once, on
// first use. A unit that adds a message variable adds one HALVOR_MESSAGE line to its folder's function.

#include <QString>
#include <vector>

// One message variable: its name (for reports) and the variable the translator rewrites.
struct TMessageVariable {
    QString Name;
    QString *Variable;
};
using TMessageVariables = std::vector<TMessageVariable>;

// A registry entry for a variable, named after it.
#define HALVOR_MESSAGE(variable)                                                                             \
    TMessageVariable                                                                                         \
    {                                                                                                        \
        QStringLiteral(#variable), &variable                                                                 \
    }

// Appends the message variables of the link library's units.
void RegisterLinkMessages(TMessageVariables &Messages);
