#pragma once

// Small builders of the creator's controls: every control gets its object name (the creator data file's key)
// and the creator's look.

#include "QLM.Controls.h"

TQLMLabel *CreatorLabel(QWidget *Parent, const QString &Name, const QString &Text, int FontSize,
                        bool Bold = false);
TQLMButton *CreatorButton(QWidget *Parent, const QString &Name, const QString &Text, int Width);
// An image drawn from an SVG resource (empty when the resource is missing).
TQLMImage *CreatorImage(QWidget *Parent, const QString &Name, const QString &Resource, const QRect &Geometry);
QString CreatorResourceText(const QString &Resource);
void InitCreatorResources();
// The page's whole-area background under the given object name; the page's images follow its theme (the
// white and dark-blue swap). The page gets the creator's page size.
TQLMBackground *CreatorPageBackground(QWidget *Page, const QString &Name);
// "WSTECZ" of a page: fires Handler (when set) with the page.
TQLMButton *CreatorBackButton(QWidget *Parent, QWidget *Page, const TNotifyEvent &Handler, const QPoint &Pos);
