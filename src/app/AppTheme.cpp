/*
 * Defines the app's colours and fonts and builds the application stylesheet from them; apply sets
 * palette, font and stylesheet on the application. Widgets then pick up stylesheet rules through
 * dynamic properties such as tone, prominent or note, and setTone or repolish must be called after
 * such a property changes, because Qt's stylesheets do not re-match selectors by themselves.
 */
#include "AppTheme.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QWidget>

namespace AppTheme {

QColor sidebar() { return QColor::fromRgbF(0.115f, 0.145f, 0.14f); }
QColor canvas() { return QColor::fromRgbF(0.17f, 0.17f, 0.17f); }
QColor panel() { return QColor::fromRgbF(0.095f, 0.095f, 0.095f); }
// White at 8.5% alpha, so borders lighten whatever lies under them.
QColor border() { return QColor::fromRgbF(1, 1, 1, 0.085f); }
QColor muted() { return QColor::fromRgbF(1, 1, 1, 0.52f); }
QColor green() { return QColor::fromRgbF(0.18f, 0.88f, 0.31f); }
QColor blue() { return QColor::fromRgbF(0.05f, 0.48f, 0.98f); }
QColor orange() { return QColor::fromRgbF(1.0f, 0.62f, 0.08f); }
QColor red() { return QColor::fromRgbF(1.0f, 0.271f, 0.227f); }
QColor foreground() { return QColor::fromRgbF(1, 1, 1, 0.88f); }

// Alpha is QColor's 0 to 255 integer, which stylesheets read as 0 to 255: border() gives
// "rgba(255, 255, 255, 22)".
QString css(const QColor &c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QFont font(qreal pixelSize, QFont::Weight weight)
{
    // The pixel size is rounded to whole pixels: 12.5 becomes 13.
    QFont f(QStringLiteral("Inter"));
    f.setPixelSize(qRound(pixelSize));
    f.setWeight(weight);
    return f;
}

QFont monospacedFont(qreal pixelSize)
{
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    // The Monospace hint lets Qt fall back to another fixed-width font when the named one is
    // missing.
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(qRound(pixelSize));
    return f;
}

// The standard text styles are 10, 12, 13 and 17 pixels.
QFont captionFont() { return font(10); }
QFont calloutFont(QFont::Weight weight) { return font(12, weight); }
QFont bodyFont() { return font(13); }
QFont title2Font() { return font(17, QFont::Bold); }

// Unpolish then polish makes the style re-match property selectors for this widget; update
// repaints it.
void repolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

void setTone(QWidget *widget, const QString &tone)
{
    // Skips the repolish when the tone is already set to this value; isValid makes a first call
    // with "" still set the property, because an unset property also reads as "".
    if (widget->property("tone").toString() == tone && widget->property("tone").isValid())
        return;
    widget->setProperty("tone", tone);
    repolish(widget);
}

namespace {
QString withAlpha(QColor colour, qreal alpha)
{
    // Alpha given as a fraction: 90.0 / 255 becomes alpha 90 in the CSS string.
    colour.setAlphaF(float(alpha));
    return css(colour);
}
} // namespace

// QString::arg takes at most nine strings per call, so the first call fills %1 to %9 and the
// second fills %10 to %13, which are then the lowest placeholders left.
QString styleSheet()
{
    // %1 foreground, %2 canvas, %3 panel, %4 border, %5 muted, %6 blue, %7 green, %8 orange, %9
    // red; %10 is orange at alpha 90 for disabled orange buttons, %11 and %12 are orange at 8% and
    // 25% for warning fills and borders, and %13 is red at 12% for error notes.
    return QStringLiteral(R"(
QWidget { color: %1; }
QMainWindow, QDialog { background: %2; }
QToolTip { color: %1; background: %3; border: 1px solid %4; }
QPushButton {
  color: %1; background: rgba(255, 255, 255, 24); border: 1px solid %4;
  border-radius: 6px; padding: 4px 12px;
}
QPushButton:hover { background: rgba(255, 255, 255, 36); }
QPushButton:disabled { color: %5; background: rgba(255, 255, 255, 10); }
QPushButton[prominent="true"] { background: %6; border: none; color: white; }
QPushButton[prominent="true"]:disabled { background: rgba(13, 122, 250, 90); color: rgba(255, 255, 255, 120); }
QPushButton[flat="true"] { background: transparent; border: none; padding: 0; text-align: left; }
QPushButton[link="true"] { color: %6; }
QListView[plainRows="true"] { background: transparent; }
QPushButton[destructive="true"] { background: %9; border: none; color: white; }
QPushButton[segment="true"] { border-radius: 0; border: none; padding: 4px 12px; background: transparent; }
QPushButton[segment="true"]:checked { background: rgba(255, 255, 255, 52); }
QFrame#segmentedControl { border: 1px solid %4; border-radius: 6px; background: rgba(255, 255, 255, 16); }
QLineEdit { background: %3; border: 1px solid %4; border-radius: 6px; padding: 4px 8px; selection-background-color: %6; }
QLabel[tone="muted"] { color: %5; }
QLabel[tone="green"] { color: %7; }
QLabel[tone="orange"] { color: %8; }
QDialog#spreadsheetImportSheet { background: %3; }
QFrame#divider { background: %4; border: none; }
QFrame[note="info"] { background: rgba(13, 122, 250, 20); border-radius: 8px; }
QCheckBox { spacing: 8px; }
QScrollBar:vertical { background: transparent; width: 10px; }
QScrollBar::handle:vertical { background: rgba(255, 255, 255, 60); border-radius: 4px; min-height: 24px; }
QScrollBar::add-line, QScrollBar::sub-line { height: 0; }
QMenuBar { background: %3; color: %1; }
QMenu { background: %3; color: %1; border: 1px solid %4; }
QMenu::item:selected { background: %6; }
QLabel[tone="red"] { color: %9; }
QLabel[tone="blue"] { color: %6; }
QProgressBar { background: rgba(255, 255, 255, 26); border: none; border-radius: 3px; min-height: 6px; max-height: 6px; }
QProgressBar::chunk { background: %6; border-radius: 3px; }
QTableView#deviceTable { background: transparent; border: none; }
QHeaderView#deviceTableHeader { background: transparent; border: none; }
QHeaderView#deviceTableHeader::section { background: transparent; color: %5; border: none; border-bottom: 1px solid %4; padding: 0 10px 0 0; }
QPushButton[controlSize="small"] { padding: 2px 8px; font-size: 11px; }
QFrame#detailPanel { background: %3; border: 1px solid %4; border-radius: 9px; }
QPushButton[prominent="true"][tint="orange"] { background: %8; }
QPushButton[prominent="true"][tint="orange"]:disabled { background: %10; }
QLineEdit:focus { border: 1px solid %6; }
QComboBox {
  background: rgba(255, 255, 255, 24); border: 1px solid %4; border-radius: 5px; padding: 2px 8px;
}
QComboBox:disabled { color: %5; background: rgba(255, 255, 255, 10); }
QComboBox QAbstractItemView { background: %3; color: %1; selection-background-color: %6; }
QFrame[surface="reviewBox"] { background: %3; border: none; border-radius: 9px; }
QFrame#ethernetBanner { background: %11; border: 1px solid %12; border-radius: 10px; }
QFrame[divider="true"] { background: %4; border: none; max-height: 1px; min-height: 1px; }
QScrollArea[page="true"], QScrollArea[page="true"] > QWidget > QWidget { background: transparent; border: none; }
QFrame#messageNotice { background: %11; border: none; border-radius: 9px; }
QFrame#connectionPanel { background: %3; border: 1px solid %4; border-radius: 9px; }
QFrame#sitesEmptyState { background: %3; border: 1px solid %4; border-radius: 10px; }
QListView#siteList { background: %3; border: 1px solid %4; border-radius: 12px; }
QPushButton[destructiveText="true"] { color: %9; }
QFrame[note="warning"] { background: %11; border: 1px solid %12; border-radius: 10px; }
QFrame[note="error"] { background: %13; border: none; border-radius: 8px; }
)")
        .arg(css(foreground()), css(canvas()), css(panel()), css(border()), css(muted()), css(blue()), css(green()),
             css(orange()), css(red()))
        .arg(withAlpha(orange(), 90.0 / 255), withAlpha(orange(), 0.08), withAlpha(orange(), 0.25),
             withAlpha(red(), 0.12));
}

// The palette covers widgets and states no stylesheet rule matches, including the muted colours
// for disabled text.
void apply()
{
    QPalette palette;
    palette.setColor(QPalette::Window, canvas());
    palette.setColor(QPalette::WindowText, foreground());
    palette.setColor(QPalette::Base, panel());
    palette.setColor(QPalette::AlternateBase, sidebar());
    palette.setColor(QPalette::Text, foreground());
    palette.setColor(QPalette::Button, panel());
    palette.setColor(QPalette::ButtonText, foreground());
    palette.setColor(QPalette::Highlight, blue());
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, panel());
    palette.setColor(QPalette::ToolTipText, foreground());
    palette.setColor(QPalette::PlaceholderText, muted());
    palette.setColor(QPalette::Disabled, QPalette::Text, muted());
    palette.setColor(QPalette::Disabled, QPalette::WindowText, muted());
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, muted());
    QApplication::setPalette(palette);
    // The default UI font is font(13), the same as bodyFont.
    QApplication::setFont(font(13));
    // Set last, so where a rule matches it takes precedence over the palette.
    qApp->setStyleSheet(styleSheet());
}

} // namespace AppTheme
