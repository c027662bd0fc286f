// The check-cell painter of the payment and concession grids: the style's check-box indicator, checked or
// not as the cell says, in the middle of the cell.
#include "PaymentGridDelegate.h"

#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

QImage PaintedCell(QSize Cell, bool Checked)
{
    QTableWidget grid(1, 1);
    QImage image(Cell, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(QPoint(0, 0), Cell);
    option.widget = &grid;
    option.palette = grid.palette();
    console::PaintCheckBox(&painter, option, Checked);
    return image;
}

// The smallest rectangle holding every pixel the painter changed.
QRect PaintedArea(const QImage &Image)
{
    QRect area;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            if (Image.pixel(x, y) != qRgb(255, 255, 255))
                area |= QRect(x, y, 1, 1);
    return area;
}

} // namespace

TEST(CheckCells, TheBoxShowsTheCellsStateInTheMiddleOfTheCell)
{
    for (const QSize cell : {QSize(60, 20), QSize(101, 33)}) {
        const QImage unchecked = PaintedCell(cell, false);
        const QImage checked = PaintedCell(cell, true);
        EXPECT_NE(unchecked, checked) << "a checked cell looks like an unchecked one";
        for (const QImage &image : {unchecked, checked}) {
            const QRect box = PaintedArea(image);
            ASSERT_FALSE(box.isEmpty())
                << "nothing painted in a " << cell.width() << "x" << cell.height() << " cell";
            // Whole pixels: an even gap splits evenly, an odd one leaves a pixel over.
            EXPECT_LE(std::abs(box.left() - (cell.width() - 1 - box.right())), 2) << cell.width();
            EXPECT_LE(std::abs(box.top() - (cell.height() - 1 - box.bottom())), 2) << cell.height();
        }
    }
}
