#pragma once
// The named text styles and colours every view draws with, so the window reads as one.

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

namespace lanternmoth {

enum class TextStyle { title, headline, body, callout, subheadline, caption, caption2 };

/// The application font at the style's pixel size (title 17, headline 13 bold, body 13,
/// callout 12, subheadline 11, caption 10, caption2 10).
QFont textFont(TextStyle style);

namespace NamedColor {
inline const QColor red{0xFF, 0x3B, 0x30};
inline const QColor orange{0xFF, 0x95, 0x00};
inline const QColor yellow{0xFF, 0xCC, 0x00};
inline const QColor green{0x28, 0xCD, 0x41};
inline const QColor blue{0x00, 0x7A, 0xFF};
inline const QColor gray{0x8E, 0x8E, 0x93};
} // namespace NamedColor

QColor accentColor(const QPalette& palette);
QColor secondaryColor(const QPalette& palette);
/// The panel background standing in for the platform's materials: thin, regular and thick
/// differ in how much of what lies under them shows through.
enum class Material { thin, regular, thick };
QColor materialColor(const QPalette& palette, Material material);
/// The hairline drawn inside a material panel's edge, so it stands out in both schemes.
QColor materialEdgeColor(const QPalette& palette);

/// "light" and "dark" give palettes of ours; anything else (compared exactly) gives
/// `systemPalette`, so the window follows the system.
QPalette paletteForScheme(const QString& scheme, const QPalette& systemPalette);

/// `&` doubled, for text from files shown in menu and button labels.
QString escapeMnemonic(QString text);

} // namespace lanternmoth
