/*
 * Matches parsed requests to command rows and builds the standard table from a registry of areas.
 * Each factory returns a row whose predicate keeps its own copy of the bytes to compare; the table
 * tries its rows in list order and stops at the first that accepts the request. Area fill
 * functions enter the registry during static initialisation, and standard() runs them on a fresh
 * table, so a row's place follows from its area's name and from the order of adds in that fill.
 */
#include "Emulator.Commands.h"

#include <algorithm>
#include <map>
#include <string>

QByteArray EmulatorRequest::key() const
{
    switch (kind) {
    case EmulatorRequestKind::Byte:
        if (raw == QByteArray(1, emulator::ENQ))
            return "ENQ";
        if (raw == QByteArray(1, emulator::DLE))
            return "DLE";
        if (raw == QByteArray(1, emulator::SUB))
            return "SUB";
        // Upper-casing touches the hex digits alone: the byte 0x1B gives "0x1B", with a small x.
        return "0x" + raw.toHex().toUpper();
    case EmulatorRequestKind::Frame:
        return params + command;
    case EmulatorRequestKind::Text:
        return "TEXT";
    case EmulatorRequestKind::BrokenFrame:
        return "BROKEN";
    }
    return {};
}

bool EmulatorRequest::selectedBy(const QByteArray &selector) const
{
    if (selector.isEmpty() || selector == "*")
        return true;
    if (selector == key())
        return true;
    // The frame "50$i" was compared above by its whole key; here "$i" alone selects it, whatever
    // its parameters.
    return kind == EmulatorRequestKind::Frame && !command.isEmpty() && selector == command;
}

EmulatorCommand EmulatorCommand::onByte(char byte, const QByteArray &name,
                                        std::function<void(EmulatorExchange &)> handler)
{
    EmulatorCommand row;
    row.name = name;
    row.matches = [byte](const EmulatorRequest &r) { return r.isByte(byte); };
    row.handler = std::move(handler);
    return row;
}

EmulatorCommand EmulatorCommand::onFrame(const QByteArray &command,
                                         std::function<void(EmulatorExchange &)> handler)
{
    EmulatorCommand row;
    row.name = command;
    row.matches = [command](const EmulatorRequest &r) {
        return r.kind == EmulatorRequestKind::Frame && r.command == command;
    };
    row.handler = std::move(handler);
    return row;
}

EmulatorCommand EmulatorCommand::onFrame(const QByteArray &params, const QByteArray &command,
                                         std::function<void(EmulatorExchange &)> handler)
{
    EmulatorCommand row;
    row.name = params + command;
    // Parameters are compared as bytes, not as numbers: "050" does not match "50".
    row.matches = [params, command](const EmulatorRequest &r) {
        return r.kind == EmulatorRequestKind::Frame && r.command == command && r.params == params;
    };
    row.handler = std::move(handler);
    return row;
}

EmulatorCommand EmulatorCommand::onIdentifier(const QByteArray &identifier,
                                              std::function<void(EmulatorExchange &)> handler)
{
    EmulatorCommand row;
    row.name = identifier;
    row.matches = [identifier](const EmulatorRequest &r) {
        return r.kind == EmulatorRequestKind::Frame && r.data.mid(r.params.size()).startsWith(identifier);
    };
    row.handler = std::move(handler);
    return row;
}

QByteArray identifierRest(const EmulatorRequest &request, const QByteArray &identifier)
{
    // For "0@zTelewizor" and "@z" this skips 1 + 2 bytes and leaves "Telewizor". The identifier
    // itself is not compared again, so the request must already have matched it.
    return request.data.mid(request.params.size() + identifier.size());
}

EmulatorCommand EmulatorCommand::onText(const QByteArray &contains,
                                        std::function<void(EmulatorExchange &)> handler)
{
    EmulatorCommand row;
    row.name = "TEXT " + contains;
    row.matches = [contains](const EmulatorRequest &r) {
        return r.kind == EmulatorRequestKind::Text && r.data.contains(contains);
    };
    row.handler = std::move(handler);
    return row;
}

const EmulatorCommand *EmulatorCommandTable::find(const EmulatorRequest &request) const
{
    // Calling an empty std::function throws, hence the test of `matches` first. The pointer
    // returned leads into m_rows: use it before the table changes.
    for (const EmulatorCommand &row : m_rows)
        if (row.matches && row.matches(request))
            return &row;
    return nullptr;
}

std::function<void(EmulatorExchange &)> EmulatorCommandTable::handlerOf(const QByteArray &params,
                                                                        const QByteArray &command) const
{
    // `data` is filled in as well because onIdentifier rows look there and not at `command`. Only
    // rows added so far are found, and a wrapper for the same frames must go in with addFirst, or
    // the wrapped row still answers first.
    EmulatorRequest request;
    request.kind = EmulatorRequestKind::Frame;
    request.params = params;
    request.command = command;
    request.data = params + command;
    const EmulatorCommand *row = find(request);
    if (!row)
        return [](EmulatorExchange &) {};
    return row->handler;
}

static std::multimap<std::string, EmulatorCommandTable::Fill> &areas()
{
    // Built on the first call, so areas can register from static initialisers whatever order their
    // translation units start in. Areas of the same name are all kept, in order of registration.
    static std::multimap<std::string, EmulatorCommandTable::Fill> registry;
    return registry;
}

bool EmulatorCommandTable::registerArea(const char *area, Fill fill)
{
    areas().emplace(area, fill);
    return true;
}

EmulatorCommandTable EmulatorCommandTable::standard()
{
    EmulatorCommandTable table;
    for (const auto &[name, fill] : areas())
        fill(table);
    return table;
}
