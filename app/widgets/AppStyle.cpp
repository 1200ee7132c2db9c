/*
 * Turns the named text styles and panel materials into concrete fonts and colours, and builds the
 * palettes for the light and dark schemes. The colour functions take the palette as an argument
 * and derive their result from its roles, so a view that passes its current palette follows a
 * scheme change. The two fixed schemes go through one builder, which fills in the shared accent
 * colours and works out the bevel shades from the button colour.
 */
#include "widgets/AppStyle.h"

#include <QGuiApplication>

namespace lanternmoth {

// Starts from the application font, so family and other traits follow the system and just the
// size, and the weight for headlines, are set here. Sizes are in pixels, not points.
QFont textFont(TextStyle style) {
    QFont font = QGuiApplication::font();
    switch (style) {
    case TextStyle::title: font.setPixelSize(17); break;
    case TextStyle::headline:
        font.setPixelSize(13);
        font.setBold(true);
        break;
    case TextStyle::body: font.setPixelSize(13); break;
    case TextStyle::callout: font.setPixelSize(12); break;
    case TextStyle::subheadline: font.setPixelSize(11); break;
    case TextStyle::caption:
    case TextStyle::caption2: font.setPixelSize(10); break;
    }
    return font;
}

QColor accentColor(const QPalette& palette) { return palette.color(QPalette::Highlight); }

QColor secondaryColor(const QPalette& palette) { return palette.color(QPalette::PlaceholderText); }

QColor materialColor(const QPalette& palette, Material material) {
    // A layer lifted off the window, as the platform's materials look over a plain background:
    // lighter than the window in either scheme (the graph is window-coloured, so a panel of the
    // window's own colour would have no edge at all), and mostly opaque.
    const QColor window = palette.color(QPalette::Window);
    // The lift is the share of the way to white that each channel moves. The dark scheme's 42
    // becomes about 63 (42 + 213 × 0.10) and the light scheme's 236 about 247 (236 + 19 × 0.60); a
    // light window has little room left, hence the larger share.
    const double lift = window.lightness() < 128 ? 0.10 : 0.60;
    QColor color = QColor::fromRgbF(static_cast<float>(window.redF() + (1 - window.redF()) * lift),
                                    static_cast<float>(window.greenF() + (1 - window.greenF()) * lift),
                                    static_cast<float>(window.blueF() + (1 - window.blueF()) * lift));
    switch (material) {
    case Material::thin: color.setAlphaF(0.80f); break;
    case Material::regular: color.setAlphaF(0.92f); break;
    case Material::thick: color.setAlphaF(0.97f); break;
    }
    return color;
}

// Taken from the text colour, which contrasts with the window in both of our schemes: a faint dark
// line on light, a faint light one on dark.
QColor materialEdgeColor(const QPalette& palette) {
    QColor edge = palette.color(QPalette::WindowText);
    edge.setAlphaF(0.16f);
    return edge;
}

namespace {

QPalette makePalette(QColor window, QColor base, QColor alternate, QColor text, QColor button, QColor placeholder,
                     QColor disabledText) {
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, alternate);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, placeholder);
    p.setColor(QPalette::Highlight, NamedColor::blue);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, NamedColor::blue);
    p.setColor(QPalette::BrightText, NamedColor::red);
    // lighter(130) multiplies the HSV value by 1.3 and darker(130) divides it by 1.3: the dark
    // scheme's button value of 60 gives about 78 and 46.
    p.setColor(QPalette::Light, button.lighter(130));
    p.setColor(QPalette::Midlight, button.lighter(115));
    p.setColor(QPalette::Mid, button.darker(130));
    p.setColor(QPalette::Dark, button.darker(160));
    p.setColor(QPalette::Shadow, Qt::black);
    // setColor without a group writes all colour groups, so the disabled greys must come after the
    // roles they override.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    return p;
}

} // namespace

QPalette paletteForScheme(const QString& scheme, const QPalette& systemPalette) {
    if (scheme == QLatin1String("light"))
        return makePalette(QColor(0xEC, 0xEC, 0xEC), Qt::white, QColor(0xF5, 0xF5, 0xF5), QColor(0x1D, 0x1D, 0x1F),
                           QColor(0xF6, 0xF6, 0xF6), QColor(0x80, 0x80, 0x85), QColor(0xA0, 0xA0, 0xA5));
    if (scheme == QLatin1String("dark"))
        return makePalette(QColor(0x2A, 0x2A, 0x2C), QColor(0x1E, 0x1E, 0x1E), QColor(0x26, 0x26, 0x28),
                           QColor(0xEB, 0xEB, 0xF0), QColor(0x3A, 0x3A, 0x3C), QColor(0x98, 0x98, 0x9D),
                           QColor(0x6E, 0x6E, 0x73));
    return systemPalette;
}

QString escapeMnemonic(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

} // namespace lanternmoth
