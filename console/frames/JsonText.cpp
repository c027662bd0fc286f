/*
 * Re-indents a JSON document from the parser's SAX events and shows JSON text in a highlighted
 * read-only view. IndentedJson lets sax_parse drive the indenter, which appends to one output
 * string; no document tree is built, so member order and repeated names survive. A handler that
 * returns false stops the parse, which is how the depth and size limits make a document invalid.
 * The highlighter works on the shown text alone, line by line, and does not use the parser.
 */
#include "JsonText.h"

#include <QRegularExpression>
#include <QSyntaxHighlighter>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace console {

namespace {

using json = nlohmann::json;

// Writes the SAX events of a document as IndentedJson describes.
class TJsonIndenter : public nlohmann::json_sax<json> {
public:
    // Holds a partial text when the parse stops early; IndentedJson then drops it.
    std::string Out;

    bool null() override { return Scalar("null"); }
    bool boolean(bool Value) override { return Scalar(Value ? "true" : "false"); }
    bool number_integer(number_integer_t Value) override { return Scalar(std::to_string(Value)); }
    bool number_unsigned(number_unsigned_t Value) override { return Scalar(std::to_string(Value)); }
    // The parser passes the number's own text, so 1.50 stays 1.50, where formatting the double
    // could change it.
    bool number_float(number_float_t, const string_t &Text) override { return Scalar(Text); }
    bool string(string_t &Value) override { return Scalar(Quoted(Value)); }
    bool binary(binary_t &) override { return false; }
    bool key(string_t &Value) override
    {
        Item();
        Out += Quoted(Value);
        Out += ':';
        // Tells the next Item call that the value belongs on this line, without separator or
        // indentation.
        FAfterKey = true;
        return Bounded();
    }
    bool start_object(std::size_t) override { return Open('{'); }
    bool end_object() override { return Close('}'); }
    bool start_array(std::size_t) override { return Open('['); }
    bool end_array() override { return Close(']'); }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override
    {
        // Ends the parse with a false result instead of an exception.
        return false;
    }

private:
    // The separator and indentation before an item of the innermost container, unless the item is the value
    // of a member whose name was just written.
    void Item()
    {
        if (FAfterKey) {
            FAfterKey = false;
            return;
        }
        if (FCounts.empty())
            return;
        // The count picks the separator and then grows: in [1,2] the 1 sees 0 and gets only a line
        // break, the 2 sees 1 and gets a comma first. Both are indented by 2 blanks, as one
        // container is open.
        Out += FCounts.back()++ == 0 ? "\r\n" : ",\r\n";
        Out.append(2 * FCounts.size(), ' ');
    }
    // The text grows with the nesting depth for every item: a small document nested deep would ask for
    // gigabytes. Past the depth or the size the document is not shown (as invalid JSON).
    bool Bounded() const { return Out.size() <= size_t(kMaxIndentedJsonBytes); }
    bool Scalar(const std::string &Text)
    {
        Item();
        Out += Text;
        return Bounded();
    }
    bool Open(char Bracket)
    {
        // Tested before the push, so 512 open containers are accepted and the next one is refused.
        if (FCounts.size() >= size_t(kMaxJsonDepth))
            return false;
        // Must come before the push: the bracket is an item of the outer container and is counted
        // and indented there.
        Item();
        Out += Bracket;
        FCounts.push_back(0);
        return Bounded();
    }
    bool Close(char Bracket)
    {
        // Read before the pop, which discards the count. The indentation below then uses the outer
        // level, so the closing bracket lines up with the line that opened it.
        const bool empty = FCounts.back() == 0;
        FCounts.pop_back();
        if (!empty) {
            Out += "\r\n";
            Out.append(2 * FCounts.size(), ' ');
        }
        Out += Bracket;
        return Bounded();
    }
    static std::string Quoted(const std::string &Value)
    {
        // Raises for text that is not UTF-8.
        return json(Value).dump(-1, ' ', false, json::error_handler_t::strict);
    }
    std::vector<int> FCounts;
    bool FAfterKey = false;
};

class TJsonHighlighter : public QSyntaxHighlighter {
public:
    explicit TJsonHighlighter(QTextDocument *Document) : QSyntaxHighlighter(Document)
    {
        FName.setForeground(QColor(0x80, 0x00, 0x80));
        FString.setForeground(QColor(0x00, 0x60, 0x00));
        FNumber.setForeground(QColor(0x00, 0x00, 0xC0));
        FLiteral.setForeground(QColor(0xA0, 0x50, 0x00));
        FLiteral.setFontWeight(QFont::Bold);
    }

protected:
    void highlightBlock(const QString &Text) override
    {
        // Strings come first in the alternation, so digits or a word like true inside quotes are
        // consumed with their string. No state passes between lines, since a JSON string cannot
        // hold a raw line break.
        static const QRegularExpression tokens(QStringLiteral(
            R"(("(?:[^"\\]|\\.)*")(\s*:)?|(-?\d+(?:\.\d+)?(?:[eE][+-]?\d+)?)|\b(true|false|null)\b)"));
        for (auto it = tokens.globalMatch(Text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // Group 2 is the colon after the closing quote: it makes the string a member name, and
            // is itself left uncoloured.
            if (m.capturedLength(1) > 0)
                setFormat(m.capturedStart(1), m.capturedLength(1), m.capturedLength(2) > 0 ? FName : FString);
            else if (m.capturedLength(3) > 0)
                setFormat(m.capturedStart(3), m.capturedLength(3), FNumber);
            else
                setFormat(m.capturedStart(4), m.capturedLength(4), FLiteral);
        }
    }

private:
    QTextCharFormat FName, FString, FNumber, FLiteral;
};

} // namespace

QByteArray IndentedJson(const QByteArray &Utf8, bool *Valid)
{
    TJsonIndenter indenter;
    bool ok = false;
    try {
        ok = json::sax_parse(Utf8.constData(), Utf8.constData() + Utf8.size(), &indenter);
    } catch (const json::exception &) {
        // Reached when a handler raises, as Quoted does for text that is not UTF-8.
        ok = false;
    }
    if (Valid)
        *Valid = ok;
    return ok ? QByteArray::fromStdString(indenter.Out) : QByteArray();
}

TJsonView::TJsonView(QWidget *Parent) : QPlainTextEdit(Parent)
{
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab goes on to the next control: the view only shows the text.
    setTabChangesFocus(true);
    setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    // The document becomes the highlighter's parent and deletes it.
    new TJsonHighlighter(document());
}

void TJsonView::SetJson(const QByteArray &Utf8)
{
    QString text = QString::fromUtf8(Utf8);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    setPlainText(text);
}

} // namespace console
