/*
 * Puts a zero-margin layout on owner that holds a frameless scroll area with a transparent page
 * inside. It returns the page's padded column for the caller to fill. owner must not already have
 * a layout, because Qt rejects a second one.
 */
#include "ScrollingPage.h"

#include <QScrollArea>
#include <QVBoxLayout>

QVBoxLayout *scrollingPage(QWidget *owner, const QString &contentName, int spacing, int padding)
{
    auto *outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(owner);
    scroll->setObjectName(QStringLiteral("pageScroll"));
    // A resizable widget tracks the viewport width, so with the horizontal bar off the content
    // fits the width instead of scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Keeping the vertical bar always on stops the page width from jumping when the content grows
    // past the viewport.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(scroll);

    auto *page = new QWidget(scroll);
    page->setObjectName(contentName);
    page->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);
    scroll->setWidget(page);
    // The viewport is left unfilled so the window background shows through the page.
    scroll->viewport()->setAutoFillBackground(false);
    return column;
}
