#pragma once

// A value read from a file (settings, a document, a recorded operation) goes into an edit only where typing
// could have left it there; otherwise the edit keeps the value it has, as for a missing key.

class QLineEdit;
class QString;

// Whether typing could leave Text in the edit: no longer than its maximum length and not refused by its
// validator.
bool EditAdmits(const QLineEdit *Edit, const QString &Text);
// Sets Text where the edit admits it; false (the edit unchanged) otherwise.
bool SetAdmittedText(QLineEdit *Edit, const QString &Text);
