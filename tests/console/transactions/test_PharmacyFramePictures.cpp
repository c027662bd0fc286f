// One picture of each pharmacy and taxi frame for a person to look at, and the frames as the catalogue
// makes them: the frame's class, title and hide bit.
#include "FrameDeleteAllDrugEvaluations.h"
#include "FrameDeleteDrugDescription.h"
#include "FrameDeleteDrugEvaluation.h"
#include "FrameDrugDescription.h"
#include "FrameDrugEvaluation.h"
#include "FrameDrugListEvaluation.h"
#include "FrameDrugOrder.h"
#include "FramePharmacyCashdeskReport.h"
#include "FramePharmacyReceiptLines.h"
#include "FramePrescriptionDrugEvaluation.h"
#include "FramePrescriptionEvaluation.h"
#include "FrameTaxiReceiptCancel.h"
#include "FrameTaxiReceiptClose.h"
#include "FrameTaxiReceiptLines.h"
#include "FrameTaxiReceiptOpen.h"
#include "OperationsCatalogue.h"
#include "PharmacyTestSupport.h"

#include <QLabel>

using namespace console;

namespace {

// Looks up each listed spec in the operations catalogue, creates its frame from the entry found,
// and compares class, title and flag with the spec and the entry. A picture of each frame is saved
// on the way. The end of the test checks that two entries, found by tag, produce their specialised
// classes.
TEST(PharmacyFrames, CatalogueMakesEachFrameWithItsTitleAndBit)
{
    const QList<const FrameSpec *> specs{
        &TPharmacyReceiptLinesFrameSpec,   &TDrugEvaluationFrameSpec,
        &TDeleteDrugEvaluationFrameSpec,   &TDeleteAllDrugEvaluationsFrameSpec,
        &TDrugListEvaluationFrameSpec,     &TPrescriptionDrugEvaluationFrameSpec,
        &TPrescriptionEvaluationFrameSpec, &TDrugDescriptionFrameSpec,
        &TDeleteDrugDescriptionFrameSpec,  &TDrugOrderFrameSpec,
        &TPharmacyCashdeskReportFrameSpec, &TTaxiReceiptOpenFrameSpec,
        &TTaxiReceiptLinesFrameSpec,       &TTaxiReceiptCloseFrameSpec,
        &TTaxiReceiptCancelFrameSpec};
    for (const FrameSpec *spec : specs) {
        const auto &entries = OperationEntries();
        // Entries are matched by the address of the spec, so a copy of a spec with equal contents
        // would not be found.
        const auto entry = std::find_if(entries.begin(), entries.end(),
                                        [&](const TOperationEntry &e) { return e.Spec == spec; });
        // An assertion rather than an expectation, because the lines below dereference the entry.
        ASSERT_NE(entry, entries.end()) << spec->FrameClass;
        EXPECT_STREQ(entry->FrameClass, spec->FrameClass);
        std::unique_ptr<TBasicFrame> frame(CreateOperationFrame(*entry, nullptr));
        EXPECT_EQ(frame->Title->text(), spec->Title) << spec->FrameClass;
        EXPECT_EQ(frame->Flags, entry->FlagsBit) << spec->FrameClass;
        // The picture name drops the first letter and the last five: TTaxiReceiptLinesFrame
        // becomes TaxiReceiptLines. A class name must therefore end in "Frame" for the name to
        // come out right.
        QString name = QString::fromLatin1(spec->FrameClass).mid(1);
        name.chop(5);
        EXPECT_TRUE(SaveFramePicture(*frame, "console-transactions", name)) << spec->FrameClass;
    }
    // The two line frames are their own classes: the line number and the taxi grid's hooks.
    const auto byTag = [](int Tag) {
        const auto &entries = OperationEntries();
        // The lambda returns a copy of the entry, as its return type is deduced without a
        // reference.
        return *std::find_if(entries.begin(), entries.end(),
                             [&](const TOperationEntry &e) { return e.Tag == Tag; });
    };
    std::unique_ptr<TBasicFrame> pharmacy(CreateOperationFrame(byTag(139), nullptr));
    // dynamic_cast gives null when the object is of another class, so this fails if the catalogue
    // creates a plain spec frame for the entry.
    EXPECT_TRUE(dynamic_cast<ILineNumbered *>(pharmacy.get()));
    std::unique_ptr<TBasicFrame> taxi(CreateOperationFrame(byTag(164), nullptr));
    EXPECT_TRUE(dynamic_cast<TTaxiReceiptLinesFrame *>(taxi.get()));
}

} // namespace
