// The picture taskbars and title bars show for the app's windows: every window carries the
// launcher's logo as _NET_WM_ICON, at the sizes they draw, read back from the X server.
#include <QImage>

#include <map>

#include "TrayInProcess.h"
#include "ui/chrome/LogoImage.h"

namespace qb::tray::test {
namespace {

class WindowIconTest : public TrayInProcess {
protected:
    // The window's _NET_WM_ICON: each picture by its side, as ARGB words row by row; a picture
    // that is not square is kept under side 0.
    std::map<int, std::vector<std::uint32_t>> iconOf(const QWidget* window) {
        xcb_connection_t* c = connection().xcb();
        const std::string name = "_NET_WM_ICON";
        auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
        const xcb_atom_t icon = atom ? atom->atom : XCB_NONE;
        std::free(atom);
        auto* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, static_cast<xcb_window_t>(window->winId()), icon, XCB_ATOM_CARDINAL, 0, 1 << 20), nullptr);
        std::map<int, std::vector<std::uint32_t>> out;
        if (!reply) return out;
        const auto* words = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        const std::size_t count = reply->format == 32 ? static_cast<std::size_t>(xcb_get_property_value_length(reply)) / 4 : 0;
        for (std::size_t at = 0; at + 2 <= count;) {
            const std::size_t width = words[at], height = words[at + 1], area = width * height;
            if (at + 2 + area > count) break;
            out[width == height ? static_cast<int>(width) : 0].assign(words + at + 2, words + at + 2 + area);
            at += 2 + area;
        }
        std::free(reply);
        return out;
    }

    // The launcher's picture of that side, as the window property holds one.
    static std::vector<std::uint32_t> logo(int side) {
        const QImage image = ui::LogoImage::launcherImage(side).convertToFormat(QImage::Format_ARGB32);
        std::vector<std::uint32_t> out;
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
            out.insert(out.end(), row, row + image.width());
        }
        return out;
    }
};

TEST_F(WindowIconTest, SetupSettingsAndTheFormCarryTheLaunchersLogo) {
    start("");  // a first start: the setup window opens
    ASSERT_TRUE(spinUntil([&] { return panel("onboarding") != nullptr; }));
    model().show("settings");
    model().show("new-app");
    ASSERT_TRUE(spinUntil([&] { return panel("settings") && panel("new-app"); }));
    for (const char* windowId : {"onboarding", "settings", "new-app"}) {
        std::map<int, std::vector<std::uint32_t>> shown;
        spinUntil([&] {
            shown = iconOf(panel(windowId));
            return shown.size() == ui::LogoImage::windowSides.size();
        });
        std::vector<int> sides;
        for (const auto& [side, pixels] : shown) sides.push_back(side);
        EXPECT_EQ(sides, std::vector<int>(ui::LogoImage::windowSides.begin(), ui::LogoImage::windowSides.end()))
            << windowId;
        for (const auto& [side, pixels] : shown) EXPECT_EQ(pixels, logo(side)) << windowId << " at " << side;
    }
}

}  // namespace
}  // namespace qb::tray::test
