// Every command frame made from a frame description, as the catalogue lists it: the frame description matches
// its row (class name and hide bit), its form's object names are unique and the frame's widgets carry them,
// and the frame builds its packets from its defaults.
#include "ConsoleControls.h"
#include "FrameDescription.h"
#include "FramePrinterSettings.h"
#include "FrameRecordLoop.h"
#include "OperationsCatalogue.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace console;

namespace {

// The object names a frame description's form gives its widgets, in form order (a tab widget once).
QStringList FormNames(const FrameSpec &Spec)
{
    QStringList names;
    QSet<QString> tabs;
    for (const TFormLine &line : Spec.Form) {
        switch (line.Kind) {
        case TLineKind::EndPages:
            break;
        case TLineKind::Page:
            if (!tabs.contains(line.Name)) {
                tabs.insert(line.Name);
                names << line.Name;
            }
            names << line.PageName;
            break;
        default:
            names << line.Name;
        }
    }
    return names;
}

// The packets a state builds, or the control an input check stops at; a frame whose defaults mark nothing
// to send (the parameter editor) builds none.
TPackets BuiltOrStopped(const FrameSpec &Spec, const TFrameState &State)
{
    try {
        return BuildPackets(Spec, State, {});
    } catch (const EFrameInputError &e) {
        return {"stopped at " + e.Control().toLatin1()};
    } catch (const console::ENothingToSend &) {
        return {};
    }
}

std::vector<const TOperationEntry *> SpecEntries()
{
    std::vector<const TOperationEntry *> entries;
    for (const TOperationEntry &entry : OperationEntries())
        if (entry.Spec)
            entries.push_back(&entry);
    return entries;
}

TEST(FrameSpecs, MatchTheirCatalogueRows)
{
    const auto entries = SpecEntries();
    ASSERT_FALSE(entries.empty());
    QSet<QString> classes;
    for (const TOperationEntry *entry : entries) {
        const FrameSpec &spec = *entry->Spec;
        const std::string tag = std::to_string(entry->Tag) + " " + entry->FrameClass;
        EXPECT_STREQ(spec.FrameClass, entry->FrameClass) << tag;
        EXPECT_EQ(spec.Flags, entry->FlagsBit) << tag;
        EXPECT_FALSE(spec.Title.isEmpty()) << tag;
        EXPECT_FALSE(classes.contains(spec.FrameClass)) << tag << ": one spec per frame class";
        classes.insert(spec.FrameClass);
        // A reading frame's builder is the start packet of a record loop, which only a frame of that loop
        // sends.
        if (spec.Base == TFrameBase::SendAndRead && spec.Build) {
            QWidget parent;
            EXPECT_NE(qobject_cast<TRecordLoopFrame *>(CreateOperationFrame(*entry, &parent)), nullptr)
                << tag << ": a start packet outside a record loop";
        } else {
            EXPECT_EQ(spec.Build != nullptr, spec.Base != TFrameBase::SendAndRead)
                << tag << ": a send builder";
        }
        EXPECT_EQ(spec.BuildRequest != nullptr, spec.Base != TFrameBase::Send)
            << tag << ": a request builder";

        const QStringList names = FormNames(spec);
        QSet<QString> seen;
        for (const QString &name : names) {
            EXPECT_FALSE(name.isEmpty()) << tag << ": a control without a name";
            EXPECT_FALSE(seen.contains(name)) << tag << ": " << name.toStdString() << " twice";
            seen.insert(name);
        }
    }
}

TEST(FrameSpecs, BuildFromTheirDefaults)
{
    for (const TOperationEntry *entry : SpecEntries()) {
        const FrameSpec &spec = *entry->Spec;
        const std::string tag = std::to_string(entry->Tag) + " " + entry->FrameClass;
        TFrameState state;
        ASSERT_NO_THROW(state = InitialState(spec)) << tag;
        const TBuildContext context;
        if (spec.Build) {
            // A frame whose defaults ask for input first (a choice left open, a prompt in an edit) stops at
            // a control of its form; one whose defaults mark nothing to send builds none.
            try {
                BuildPackets(spec, state, context);
            } catch (const EFrameInputError &e) {
                EXPECT_TRUE(FormNames(spec).contains(e.Control()))
                    << tag << ": " << e.Control().toStdString();
            } catch (const console::ENothingToSend &) {
            } catch (const std::exception &e) {
                ADD_FAILURE() << tag << ": " << e.what();
            }
        }
        if (spec.BuildRequest) {
            TFrameState copy = state;
            EXPECT_NO_THROW(spec.BuildRequest(copy, context)) << tag;
        }
    }
}

TEST(FrameSpecs, FramesCarryTheNamesOfTheirSpecs)
{
    QWidget parent;
    for (const TOperationEntry *entry : SpecEntries()) {
        const FrameSpec &spec = *entry->Spec;
        const std::string tag = std::to_string(entry->Tag) + " " + entry->FrameClass;
        TBasicFrame *frame = CreateOperationFrame(*entry, &parent);
        ASSERT_NE(frame, nullptr) << tag;
        EXPECT_EQ(frame->objectName(), QString::fromLatin1(entry->FrameClass).mid(1)) << tag;
        EXPECT_EQ(frame->Flags, entry->FlagsBit) << tag;
        EXPECT_EQ(frame->ProtocolFlags, spec.ProtocolFlags) << tag;
        TSpecFrameCore *core = SpecCoreOf(frame);
        ASSERT_NE(core, nullptr) << tag;
        EXPECT_EQ(&core->Spec(), &spec) << tag;
        for (const QString &name : FormNames(spec))
            EXPECT_EQ(frame->findChildren<QWidget *>(name).size(), 1) << tag << ": " << name.toStdString();
        // The frame's own state builds as the frame description does from its defaults.
        const TFrameState state = core->State();
        if (spec.Build) {
            EXPECT_EQ(BuiltOrStopped(spec, state), BuiltOrStopped(spec, InitialState(spec))) << tag;
        }
    }
}

} // namespace
