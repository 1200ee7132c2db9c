/*
 * Checks the geometry that keeps windows and menus on the screen, with made-up screen sizes so
 * that the results do not depend on the display.
 */
#include "widgets/ScreenFit.h"

#include <QMenu>

#include <gtest/gtest.h>

namespace lanternmoth {
namespace {

TEST(ScreenFitTest, WindowsGoOverTheirOwnerAndStayOnTheScreen) {
    const QRect screen(0, 0, 1440, 900);
    const QSize frame(560, 420);
    struct Case {
        QRect over;
        QPoint expected;
    };
    // In the second case centring gives x = 1200 + (600 - 560) / 2 = 1220 and y = 700 + (500 -
    // 420) / 2 = 740, which the screen limits to 1440 - 560 = 880 and 900 - 420 = 480.
    for (const Case& c : {Case{QRect(0, 0, 1440, 900), QPoint(440, 240)},      // centred
                          Case{QRect(1200, 700, 600, 500), QPoint(880, 480)},  // owner partly off: moved in
                          Case{QRect(-400, -300, 300, 200), QPoint(0, 0)}})
        EXPECT_EQ(placedOnScreen(frame, c.over, screen), c.expected) << c.over.x() << "," << c.over.y();
    // Larger than the screen: its title bar stays reachable.
    EXPECT_EQ(placedOnScreen(QSize(2000, 1200), screen, screen.translated(1440, 0)), QPoint(1440, 0));
}

TEST(ScreenFitTest, MenuTextRoomIsWhatTheMenuLeavesOfTheScreen) {
    QMenu menu;
    const int screenWidth = 700;
    const int room = menuTextRoom(menu, screenWidth);
    ASSERT_GT(room, 0);
    QString text;
    // Stops when one more "m" would exceed the room, leaving less than one "m" unused.
    while (menu.fontMetrics().horizontalAdvance(text + QLatin1Char('m')) <= room)
        text += QLatin1Char('m');
    menu.addAction(text);
    const int widest = menu.sizeHint().width();
    EXPECT_LE(widest, screenWidth);
    // The second "m" of slack absorbs differences between measured text and the menu's own layout.
    EXPECT_GE(widest, screenWidth - 2 * menu.fontMetrics().horizontalAdvance(QLatin1Char('m')));
}

} // namespace
} // namespace lanternmoth
