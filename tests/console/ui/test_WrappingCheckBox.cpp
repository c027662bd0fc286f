// The check box of the forms whose long text wraps on a narrow page: a plain check box at the width it
// wants, and below it narrower, taller as its text takes more lines, and still ticked by a click on its
// text.
#include "ConsoleControls.h"

#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

const QString WrappingCheckBoxText =
    QStringLiteral("Blokuj port PC na 5 sekund po zakończeniu wydruku (innego niż paragon)");

TEST(WrappingCheckBox, OneLineWithRoomAndWrappedOnANarrowPage)
{
    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    auto *box = new TWrappingCheckBox(WrappingCheckBoxText, &page);
    layout->addWidget(box);
    QCheckBox plain(WrappingCheckBoxText);

    EXPECT_EQ(box->sizeHint(), plain.sizeHint());
    EXPECT_LT(box->minimumSizeHint().width(), plain.minimumSizeHint().width() / 2)
        << "a narrow page need not scroll sideways for it";
    const int full = plain.sizeHint().width();
    EXPECT_EQ(box->heightForWidth(full), plain.sizeHint().height());
    EXPECT_GT(box->heightForWidth(full * 2 / 3), plain.sizeHint().height()) << "two lines";
    EXPECT_GT(box->heightForWidth(full / 4), box->heightForWidth(full * 2 / 3)) << "more lines";

    // The layout gives it the height its lines take.
    page.resize(full / 2, 200);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_LT(box->width(), full) << "the layout lets it be narrower than its text";
    // The layout's second pass gives it the height of its lines.
    EXPECT_TRUE(QTest::qWaitFor([&] { return box->height() >= box->heightForWidth(box->width()); }))
        << box->height() << " of " << box->heightForWidth(box->width());

    // A click on the last line of the text ticks it, a second one clears it.
    const QPoint lastLine(box->width() / 2, box->height() - 4);
    QTest::mouseClick(box, Qt::LeftButton, {}, lastLine);
    EXPECT_TRUE(box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton, {}, lastLine);
    EXPECT_FALSE(box->isChecked());
}

} // namespace
