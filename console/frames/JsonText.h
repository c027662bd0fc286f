#pragma once

// JSON documents shown to people: a document re-indented for reading, with its members in their order and
// its numbers as the document wrote them, and a read-only view that highlights names, strings, numbers and
// literals.

#include <QByteArray>
#include <QPlainTextEdit>

namespace console {

// The UTF-8 JSON text written for reading: two blanks of indentation per nesting level, members and list
// elements separated by "," CR LF, "{" and "[" followed by CR LF, the closing bracket on its own line, "{}"
// and "[]" for empty ones, a member as its name, ":" and its value. Member order, number texts and string
// contents are kept (strings are written with JSON escapes). Text that is not one valid JSON document gives
// an empty text and Valid false.
// A document nested deeper than kMaxJsonDepth, or whose indented text would pass kMaxIndentedJsonBytes,
// counts as invalid too (the indentation grows with the depth for every item).
inline constexpr int kMaxJsonDepth = 512;
inline constexpr qint64 kMaxIndentedJsonBytes = 64LL * 1024 * 1024;
QByteArray IndentedJson(const QByteArray &Utf8, bool *Valid = nullptr);

// A read-only text view of a JSON text with its names, strings, numbers and literals highlighted.
class TJsonView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TJsonView(QWidget *Parent = nullptr);
    // Shows the UTF-8 text (as IndentedJson writes it).
    void SetJson(const QByteArray &Utf8);
};

} // namespace console
