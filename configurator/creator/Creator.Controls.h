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
