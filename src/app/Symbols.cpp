/*
 * Translates symbol names into characters of one icon font through a single lookup table, and
 * builds fonts and icons from them. glyph() turns a name into a one-character string, font()
 * supplies the matching family at a pixel size, and icon() combines the two by painting that
 * string into a pixmap. Names missing from the table get one fixed fallback glyph, and isKnown()
 * tells whether a name has its own entry. Different names can share a glyph, as the plain and
 * filled lock names do here.
 */
#include "Symbols.h"

#include "AppTheme.h"

#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace Symbols {

namespace {
// The hash is a function-local static, which C++ initialises exactly once on the first call, even
// when several threads arrive together; every later lookup reuses it. Keys match exactly and
// case-sensitively, so a name that differs in case or spacing counts as unknown.
const QHash<QString, char32_t> &table()
{
    static const QHash<QString, char32_t> map = {
        {QStringLiteral("square.grid.2x2"), 0xe9b0},                 // grid_view
        {QStringLiteral("dot.radiowaves.left.and.right"), 0xe1e2},   // wifi_tethering
        {QStringLiteral("network.badge.shield.half.filled"), 0xe32a}, // security
        {QStringLiteral("cable.connector"), 0xefe6},                 // cable
        {QStringLiteral("cable.connector.horizontal"), 0xe8be},      // settings_ethernet
        {QStringLiteral("lifepreserver"), 0xef73},                   // support
        {QStringLiteral("waveform.path.ecg"), 0xeaa2},               // monitor_heart
        {QStringLiteral("building.2"), 0xea40},                      // apartment
        {QStringLiteral("doc.text"), 0xe873},                        // description
        {QStringLiteral("gearshape"), 0xe8b8},                       // settings
        {QStringLiteral("checkmark.shield"), 0xe8e8},                // verified_user
        {QStringLiteral("envelope"), 0xe158},                        // mail
        {QStringLiteral("arrow.clockwise"), 0xe5d5},                 // refresh
        {QStringLiteral("point.3.connected.trianglepath.dotted"), 0xe9f4}, // hub
        {QStringLiteral("desktopcomputer"), 0xe30a},                 // computer
        {QStringLiteral("checkmark"), 0xe5ca},                       // check
        {QStringLiteral("lock.fill"), 0xe897},                       // lock
        {QStringLiteral("lock.open.fill"), 0xe898},                  // lock_open
        {QStringLiteral("building.2.crop.circle"), 0xe7ee},          // domain
        {QStringLiteral("wifi.slash"), 0xe648},                      // wifi_off
        {QStringLiteral("wifi"), 0xe63e},                            // wifi
        {QStringLiteral("network"), 0xeb2f},                         // lan
        {QStringLiteral("exclamationmark.triangle"), 0xe002},        // warning
        {QStringLiteral("info.circle"), 0xe88e},                     // info
        {QStringLiteral("checkmark.circle"), 0xe86c},                // check_circle
        {QStringLiteral("lock"), 0xe897},                            // lock
        {QStringLiteral("lock.open"), 0xe898},                       // lock_open
        {QStringLiteral("doc.on.doc"), 0xe14d},                      // content_copy
        {QStringLiteral("arrow.uturn.backward"), 0xe8b3},            // restore
        {QStringLiteral("scope"), 0xe1b3},                           // gps_fixed
        {QStringLiteral("wave.3.right"), 0xe51e},                    // sensors
        {QStringLiteral("timer"), 0xe425},                           // timer
        {QStringLiteral("arrow.down"), 0xe5db},                      // arrow_downward
        {QStringLiteral("arrow.up"), 0xe5d8},                        // arrow_upward
        {QStringLiteral("exclamationmark.triangle.fill"), 0xe002},   // warning
        {QStringLiteral("list.bullet.rectangle"), 0xe0ee},           // list_alt
        {QStringLiteral("point.topleft.down.curvedto.point.bottomright.up"), 0xeacd}, // route
        {QStringLiteral("stop.fill"), 0xe047},                       // stop
        {QStringLiteral("exclamationmark.circle"), 0xe001},          // error_outline
        {QStringLiteral("speedometer"), 0xe9e4},                     // speed
        {QStringLiteral("arrow.left.arrow.right"), 0xe8d4},          // swap_horiz
        {QStringLiteral("magnifyingglass"), 0xe8b6},                 // search
        {QStringLiteral("doc.badge.plus"), 0xe89c},                  // note_add
        {QStringLiteral("tablecells"), 0xe265},                      // table_chart
        {QStringLiteral("exclamationmark.triangle.fill"), 0xe002},   // warning
        {QStringLiteral("network.slash"), 0xe16f},                   // link_off
        {QStringLiteral("wifi.exclamationmark"), 0xf066},            // signal_wifi_statusbar_connected_no_internet_4
        {QStringLiteral("slider.horizontal.3"), 0xe429},             // tune
        {QStringLiteral("lock.shield"), 0xf013},                     // gpp_good
        {QStringLiteral("arrow.right"), 0xe5c8},                     // arrow_forward
        {QStringLiteral("arrow.uturn.backward.circle"), 0xe8ba},     // settings_backup_restore
        {QStringLiteral("checkmark.circle.fill"), 0xe86c},           // check_circle
        {QStringLiteral("arrow.triangle.2.circlepath"), 0xe627},     // sync
        {QStringLiteral("safari"), 0xe87a},                          // explore
        {QStringLiteral("checkmark"), 0xe5ca},                       // check
        {QStringLiteral("rectangle.3.group"), 0xe871},               // dashboard
        {QStringLiteral("exclamationmark.octagon.fill"), 0xe160},    // report
        {QStringLiteral("arrow.counterclockwise"), 0xe042},          // replay
        {QStringLiteral("exclamationmark.circle"), 0xe001},          // error_outline
        {QStringLiteral("square.and.arrow.down"), 0xe2c4},           // file_download
        {QStringLiteral("square.and.arrow.up"), 0xe6b8},             // ios_share
        {QStringLiteral("plus"), 0xe145},                            // add
        {QStringLiteral("plus.circle"), 0xe148},                     // add_circle_outline
        {QStringLiteral("square.stack.3d.up"), 0xe53b},              // layers
        {QStringLiteral("ellipsis"), 0xe5d3},                        // more_horiz
        {QStringLiteral("square.and.pencil"), 0xe745},               // edit_note
        {QStringLiteral("desktopcomputer.slash"), 0xe99d},           // desktop_access_disabled
        {QStringLiteral("point.3.connected.trianglepath.dotted"), 0xe335}, // device_hub
        {QStringLiteral("wifi.slash"), 0xe648},                      // wifi_off
        {QStringLiteral("hourglass"), 0xe88b},                       // hourglass_empty
        {QStringLiteral("antenna.radiowaves.left.and.right"), 0xe8bf}, // settings_input_antenna
    };
    return map;
}

constexpr char32_t unknownGlyph = 0xe8fd; // help_outline
} // namespace

// glyph() never fails, so this is the only way to tell a real entry from the fallback.
bool isKnown(const QString &symbolName)
{
    return table().contains(symbolName);
}

QString glyph(const QString &symbolName)
{
    // value() with a default returns the fallback code for any name that is not a key, so glyph()
    // always yields exactly one character.
    const char32_t code = table().value(symbolName, unknownGlyph);
    // fromUcs4 builds the string from the single 32-bit code: one UTF-16 unit below 0x10000, a
    // surrogate pair above.
    return QString::fromUcs4(&code, 1);
}

QFont font(int pixelSize)
{
    // Only the family is requested, so the glyphs appear only if that font is available to Qt; the
    // size is set in pixels, not points.
    QFont f(QStringLiteral("Material Icons"));
    f.setPixelSize(pixelSize);
    return f;
}

QIcon icon(const QString &symbolName, const QColor &colour, int pixelSize)
{
    // Twice the pixel dimensions with a device pixel ratio of 2 keep the logical size at pixelSize
    // while drawing at double resolution; with the default 16 the pixmap is 32 x 32 device pixels
    // and 16 x 16 logical.
    QPixmap pixmap(pixelSize * 2, pixelSize * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(colour);
    painter.setFont(font(pixelSize));
    // The rect is in logical coordinates, so 0 to pixelSize covers the whole pixmap once the ratio
    // is applied.
    painter.drawText(QRect(0, 0, pixelSize, pixelSize), Qt::AlignCenter, glyph(symbolName));
    // Ending the painter releases the pixmap before it is handed to the icon.
    painter.end();
    return QIcon(pixmap);
}

} // namespace Symbols
