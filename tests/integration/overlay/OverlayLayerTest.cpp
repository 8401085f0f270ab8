// The arrange layer toggled by its chord on the real server: the panel appears on the screen of
// the focused window, a ring sits on every window, and the focused client keeps the focus.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>

#include "EngineFixture.h"
#include "MapShapeLog.h"
#include "X11TestServer.h"
#include "core/tile/TileGeometry.h"
#include "core/tile/TileSlot.h"
#include "engine/TileOverlay.h"
#include "ui/chrome/ChromeLook.h"
#include "ui/overlay/QtOverlays.h"
#include "ui/TextFits.h"

namespace qb::x11it {
namespace {

using port::SurfaceKind;
using x11test::X11TestServer;

class OverlayLayerTest : public EngineFixture {
protected:
    void SetUp() override {
        std::string whyNot;
        auto* server = EngineRig::server(whyNot);
        if (!server) {
            const char* ci = std::getenv("CI");
            if (ci && std::string_view(ci) == "true") FAIL() << "X11 test server unavailable: " << whyNot;
            GTEST_SKIP() << "X11 test server unavailable: " << whyNot;
        }
        rig = std::make_unique<EngineRig>(*server, [this](linux_desktop::LinuxDesktop& desktop) {
            qt = std::make_unique<ui::QtOverlays>(desktop.x11().screens());
            return qt.get();
        });
    }
    void TearDown() override {
        if (qt) qt->unbind();
        rig.reset();
        qt.reset();
    }
    AppModel& startLayer() {
        AppModel& model = rig->start(config);
        qt->bind(model.overlay());
        return model;
    }

    std::vector<ui::QtOverlays::Live> visible(SurfaceKind kind) {
        std::vector<ui::QtOverlays::Live> out;
        for (const auto& l : qt->live()) {
            if (l.kind == kind && l.window->isVisible()) out.push_back(l);
        }
        return out;
    }
    // Where the server has the window (top-left, root coordinates), when it is mapped.
    std::optional<QRect> onServer(QWidget* window) { return onServer(static_cast<xcb_window_t>(window->winId())); }
    std::optional<QRect> onServer(xcb_window_t id) {
        xcb_connection_t* c = rig->connection().xcb();
        auto* attrs = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
        const bool viewable = attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attrs);
        if (!viewable) return std::nullopt;
        auto* geo = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
        if (!geo) return std::nullopt;
        auto* at = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, geo->root, 0, 0), nullptr);
        QRect r(at ? at->dst_x : 0, at ? at->dst_y : 0, geo->width, geo->height);
        free(at);
        free(geo);
        return r;
    }

    // The screen's pixels in a rectangle of the root window (top-left, root coordinates), as
    // the server shows them; empty when they cannot be read.
    QImage screenPixels(const QRect& r) {
        xcb_connection_t* c = rig->connection().xcb();
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        auto* reply = xcb_get_image_reply(c,
                                          xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, static_cast<std::int16_t>(r.x()),
                                                        static_cast<std::int16_t>(r.y()), static_cast<std::uint16_t>(r.width()),
                                                        static_cast<std::uint16_t>(r.height()), ~0u),
                                          nullptr);
        if (!reply) return {};
        QImage image;
        if (reply->depth == 24 && xcb_get_image_data_length(reply) >= r.width() * r.height() * 4) {
            image = QImage(xcb_get_image_data(reply), r.width(), r.height(), r.width() * 4, QImage::Format_RGB32).copy();
        }
        free(reply);
        return image;
    }
    // Of these windows, the one highest in the root's stacking order.
    xcb_window_t stackedTop(const std::vector<xcb_window_t>& windows) {
        xcb_connection_t* c = rig->connection().xcb();
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
        if (!tree) return XCB_NONE;
        xcb_window_t top = XCB_NONE;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {  // bottom to top
            if (std::find(windows.begin(), windows.end(), children[i]) != windows.end()) top = children[i];
        }
        free(tree);
        return top;
    }
    // The offsets along a strip one pixel across whose pixels have the colour (within 24 on
    // each channel).
    std::vector<int> matching(const QRect& strip, const QColor& colour) {
        const QImage image = screenPixels(strip);
        std::vector<int> out;
        for (int i = 0; i < std::max(image.width(), image.height()); ++i) {
            const QColor p = image.width() > 1 ? image.pixelColor(i, 0) : image.pixelColor(0, i);
            if (std::abs(p.red() - colour.red()) <= 24 && std::abs(p.green() - colour.green()) <= 24 &&
                std::abs(p.blue() - colour.blue()) <= 24) {
                out.push_back(i);
            }
        }
        return out;
    }
    // Some pixel of the strip has the colour (within 24 on each channel).
    bool shows(const QRect& strip, const QColor& colour) {
        const QImage image = screenPixels(strip);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor p = image.pixelColor(x, y);
                if (std::abs(p.red() - colour.red()) <= 24 && std::abs(p.green() - colour.green()) <= 24 &&
                    std::abs(p.blue() - colour.blue()) <= 24) {
                    return true;
                }
            }
        }
        return false;
    }

    // Device pixels per point at the scale this run was started with (QB_TEST_XFT_DPI, then
    // QT_SCALE_FACTOR), after checking that Qt draws at it.
    double scale() {
        double want = 1;
        if (const char* dpi = std::getenv("QB_TEST_XFT_DPI"); dpi && *dpi) want *= std::atof(dpi) / 96;
        if (const char* factor = std::getenv("QT_SCALE_FACTOR"); factor && *factor) want *= std::atof(factor);
        EXPECT_NEAR(QGuiApplication::primaryScreen()->devicePixelRatio(), want, 1e-3) << "Qt runs at another scale";
        return want;
    }
    // A length in points on the screen's pixels.
    int pixels(double points) { return static_cast<int>(std::lround(points * scale())); }

    std::unique_ptr<ui::QtOverlays> qt;
};

TEST_F(OverlayLayerTest, ChordShowsPanelOnTheFocusedScreenAndRingsWithoutTakingFocus) {
    RigClient* left = rig->openClient({"--title", "Left", "--geometry", "500x400+100+100"});
    RigClient* right = rig->openClient({"--title", "Right", "--geometry", "500x300+1500+150"});
    ASSERT_TRUE(left && right);
    AppModel& model = startLayer();
    ASSERT_TRUE(rig->activate(*right));
    const xcb_window_t focus = rig->inputFocus();

    rig->chord("ctrl+opt+cmd+space");
    ASSERT_TRUE(rig->waitUntil([&] { return model.arrangeLayer() && visible(SurfaceKind::panel).size() == 1; }));
    QWidget* panel = visible(SurfaceKind::panel)[0].window;
    ASSERT_TRUE(rig->waitUntil([&] { return onServer(panel).has_value(); })) << "the panel was never mapped";
    // The right monitor (1280, 0, 1280, 720): 1080 points wide at most and 24 narrower than
    // the screen, centred, its bottom 28 above the bottom.
    const Frame area = rig->usableArea(2);
    const QRect placed = *onServer(panel);
    EXPECT_NEAR(placed.width(), std::min(area.width - pixels(24), 1080.0 * scale()), 1);
    EXPECT_NEAR(placed.height(), pixels(420), 1);
    EXPECT_NEAR(placed.center().x(), area.x + area.width / 2, 1);
    EXPECT_NEAR(placed.bottom() + 1, area.y + area.height - pixels(28), 1);

    // A ring on each window, the focused one grown by 5 points on every side.
    ASSERT_TRUE(rig->waitUntil([&] { return visible(SurfaceKind::ring).size() == 2; }));
    const Frame rightFrame = *rig->frameOf(*right);
    bool grown = false;
    for (const auto& ring : visible(SurfaceKind::ring)) {
        ASSERT_TRUE(rig->waitUntil([&] { return onServer(ring.window).has_value(); }));
        const QRect r = *onServer(ring.window);
        if (std::abs(r.x() - (rightFrame.x - pixels(5))) <= 1 && std::abs(r.width() - (rightFrame.width + 2 * pixels(5))) <= 1) {
            grown = true;
        }
    }
    EXPECT_TRUE(grown) << "no ring around " << describe(rightFrame);

    // Through a refresh of the panel the focused client keeps the focus.
    ASSERT_TRUE(rig->waitUntil([&] { return model.overlay().subtitle().rfind("Right", 0) == 0; }));
    rig->settle();
    EXPECT_EQ(rig->inputFocus(), focus);
    EXPECT_TRUE(rig->isActive(*right));
    if (const char* dir = std::getenv("QB_SCREENS_DIR"); dir && *dir) {
        QDir().mkpath(dir);
        int n = 0;
        for (QScreen* screen : QGuiApplication::screens()) {
            screen->grabWindow(0).save(QDir(dir).filePath(QStringLiteral("arrange-layer-xvfb-%1.png").arg(++n)));
        }
    }

    rig->chord("ctrl+opt+cmd+space");
    ASSERT_TRUE(rig->waitUntil([&] { return !model.arrangeLayer() && visible(SurfaceKind::panel).empty(); }));
    EXPECT_TRUE(visible(SurfaceKind::ring).empty());
    EXPECT_TRUE(rig->waitUntil([&] { return !onServer(panel).has_value(); }));
    EXPECT_EQ(rig->inputFocus(), focus);
}

// Two windows flush with the screen's edges and with each other (gap 0), the left one
// focused: on the first open after the start and on a later one, its green ring shows on all
// four sides, at the window's full size, inside the screen and over the neighbour's outline.
TEST_F(OverlayLayerTest, FocusedRingIsDrawnWholeInsideTheScreen) {
    RigClient* left = rig->openClient({"--title", "Left", "--geometry", "500x400+100+100"});
    RigClient* right = rig->openClient({"--title", "Right", "--geometry", "500x400+700+100"});
    ASSERT_TRUE(left && right);
    config.general.tileGap = 0;
    AppModel& model = startLayer();
    const Frame area = rig->usableArea(1);
    const Frame leftTile = frameForTile(TileSlot::leftHalf, area, 0);
    ASSERT_TRUE(rig->placeAt(*left, leftTile));
    ASSERT_TRUE(rig->placeAt(*right, frameForTile(TileSlot::rightHalf, area, 0)));
    ASSERT_TRUE(rig->activate(*left));
    const Frame at = *rig->frameOf(*left);
    ASSERT_GE(at.width, 640);  // larger than a widget's default size
    ASSERT_GT(at.height, 480);
    const QColor green = ui::themeColor(look::ThemeColor::green, look::Appearance::dark);

    // A strip 12 pixels across each side of the window, inside the screen, halfway along it.
    const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
    const int w = static_cast<int>(at.width), h = static_cast<int>(at.height);
    const std::vector<std::pair<const char*, QRect>> sides = {
        {"left", QRect(std::max(0, x - 6), y + h / 2, 12, 1)},
        {"right", QRect(x + w - 6, y + h / 2, 12, 1)},
        {"top", QRect(x + w / 2, std::max(0, y - 6), 1, 12)},
        {"bottom", QRect(x + w / 2, std::min(y + h - 6, static_cast<int>(area.y + area.height) - 12), 1, 12)},
    };
    for (int open = 1; open <= 2; ++open) {
        SCOPED_TRACE("open " + std::to_string(open));
        model.perform(TapAction::token("quillbay.arrange-layer"));
        ASSERT_TRUE(rig->waitUntil([&] { return model.arrangeLayer() && visible(SurfaceKind::ring).size() == 2; }));
        for (const auto& ring : visible(SurfaceKind::ring)) {
            ASSERT_TRUE(rig->waitUntil([&] { return onServer(ring.window).has_value(); }));
        }
        for (const auto& [name, strip] : sides) {
            EXPECT_TRUE(rig->waitUntil([&] { return shows(strip, green); })) << "no green on the " << name << " side";
        }
        // The focused ring lies above the neighbour's: later in the root's stacking order.
        std::vector<xcb_window_t> rings;
        xcb_window_t focusedRing = XCB_NONE;
        for (const auto& ring : visible(SurfaceKind::ring)) {
            const auto id = static_cast<xcb_window_t>(ring.window->winId());
            rings.push_back(id);
            if (onServer(ring.window) && onServer(ring.window)->x() < 8) focusedRing = id;
        }
        ASSERT_NE(focusedRing, XCB_NONE);
        EXPECT_EQ(stackedTop(rings), focusedRing);
        model.perform(TapAction::token("quillbay.arrange-layer"));
        ASSERT_TRUE(rig->waitUntil([&] { return !model.arrangeLayer() && visible(SurfaceKind::ring).empty(); }));
        ASSERT_TRUE(rig->syncWithManager());
    }
}

// Where X has the windows, whatever Qt's scale: the focused window's ring is its frame grown by
// 5 points on every side and its green line runs along the window's edges, nowhere else across
// them; the other window's ring is its frame, on the other monitor. The focused window stays
// above the panel, which covers the lower half of its screen at 1.5.
TEST_F(OverlayLayerTest, RingsLieOnTheWindowsEdgesInTheScreensPixels) {
    RigClient* focused = rig->openClient({"--title", "Focused", "--geometry", "500x400+100+100"});
    RigClient* other = rig->openClient({"--title", "Other", "--geometry", "400x300+1500+150"});
    ASSERT_TRUE(focused && other);
    AppModel& model = startLayer();
    ASSERT_TRUE(rig->placeAt(*focused, {301, 61, 658, 303}));
    ASSERT_TRUE(rig->activate(*focused));
    const Frame f = *rig->frameOf(*focused);
    const Frame o = *rig->frameOf(*other);
    const int e = pixels(5);
    const QRect wantFocused(static_cast<int>(f.x) - e, static_cast<int>(f.y) - e, static_cast<int>(f.width) + 2 * e,
                            static_cast<int>(f.height) + 2 * e);
    const QRect wantOther(static_cast<int>(o.x), static_cast<int>(o.y), static_cast<int>(o.width), static_cast<int>(o.height));

    model.perform(TapAction::token("quillbay.arrange-layer"));
    ASSERT_TRUE(rig->waitUntil([&] { return model.arrangeLayer() && visible(SurfaceKind::ring).size() == 2; }));
    std::vector<QRect> rings;
    for (const auto& ring : visible(SurfaceKind::ring)) {
        ASSERT_TRUE(rig->waitUntil([&] { return onServer(ring.window).has_value(); }));
        rings.push_back(*onServer(ring.window));
    }
    const auto within = [](const QRect& a, const QRect& b) {
        return std::abs(a.left() - b.left()) <= 1 && std::abs(a.top() - b.top()) <= 1 && std::abs(a.right() - b.right()) <= 1 &&
               std::abs(a.bottom() - b.bottom()) <= 1;
    };
    const auto describeRect = [](const QRect& r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" + std::to_string(r.height());
    };
    std::string onScreen;
    for (const QRect& r : rings) onScreen += " " + describeRect(r);
    EXPECT_TRUE(std::any_of(rings.begin(), rings.end(), [&](const QRect& r) { return within(r, wantFocused); }))
        << "focused ring wanted at " << describeRect(wantFocused) << "; rings:" << onScreen;
    EXPECT_TRUE(std::any_of(rings.begin(), rings.end(), [&](const QRect& r) { return within(r, wantOther); }))
        << "other ring wanted at " << describeRect(wantOther) << "; rings:" << onScreen;

    // Across each edge, 40 pixels either way: green only just outside the window.
    const QColor green = ui::themeColor(look::ThemeColor::green, look::Appearance::dark);
    const int x = static_cast<int>(f.x), y = static_cast<int>(f.y), w = static_cast<int>(f.width), h = static_cast<int>(f.height);
    struct Side {
        const char* name;
        QRect strip;
        int edge;      // the window's edge, as an offset into the strip
        int outwards;  // +1 when the strip's offsets grow away from the window
    };
    const Side sides[] = {
        {"left", QRect(x - 40, y + h / 2, 80, 1), 40, -1},
        {"right", QRect(x + w - 40, y + h / 2, 80, 1), 40, +1},
        {"top", QRect(x + w / 2, y - 40, 1, 80), 40, -1},
        {"bottom", QRect(x + w / 2, y + h - 40, 1, 80), 40, +1},
    };
    for (const Side& side : sides) {
        std::vector<int> out;  // how far outside the window each green pixel lies; 0 is the first
        EXPECT_TRUE(rig->waitUntil([&] {
            out.clear();
            for (int at : matching(side.strip, green)) out.push_back(side.outwards > 0 ? at - side.edge : side.edge - 1 - at);
            return !out.empty();
        })) << "no green across the " << side.name << " edge";
        for (int d : out) {
            EXPECT_TRUE(d >= -1 && d <= e) << "green " << d << " pixels outside the " << side.name << " edge";
        }
    }
}

// Regression: the dashed ring of a window further back was drawn across the content of the
// window in front of it. Read from the screen: the back window's right edge shows its dashes
// above the front window and none where the front window lies over it; a window wholly behind
// the front one shows no ring at all, not a pixel of it, and its ring's window stays unmapped.
TEST_F(OverlayLayerTest, ARingIsNotDrawnOverTheWindowInFrontOfItsOwn) {
    RigClient* back = rig->openClient({"--title", "Back", "--geometry", "500x250+100+80"});
    RigClient* hidden = rig->openClient({"--title", "Hidden", "--geometry", "200x150+350+260"});
    RigClient* front = rig->openClient({"--title", "Front", "--geometry", "500x250+300+200"});
    ASSERT_TRUE(back && hidden && front);
    AppModel& model = startLayer();
    ASSERT_TRUE(rig->placeAt(*back, {100, 60, 500, 300}));
    ASSERT_TRUE(rig->placeAt(*hidden, {350, 260, 200, 150}));
    ASSERT_TRUE(rig->placeAt(*front, {300, 200, 500, 300}));
    ASSERT_TRUE(rig->activate(*front));
    const Frame b = *rig->frameOf(*back);
    const Frame h = *rig->frameOf(*hidden);
    const Frame f = *rig->frameOf(*front);
    ASSERT_TRUE(h.x > f.x && h.y > f.y + 40 && h.x + h.width < f.x + f.width && h.y + h.height < f.y + f.height)
        << describe(h) << " is not wholly behind the front window's content at " << describe(f);
    ASSERT_LT(f.x + 40, b.x + b.width) << "the front window does not reach over the back one's edge";
    ASSERT_LT(b.y + 40, f.y);
    const QColor line = ui::themeColor(look::ThemeColor::line, look::Appearance::dark);
    // The columns just inside the back window's right edge, where its ring runs (not its
    // border), below its title bar and above the front window, and in the front window's
    // content below its title bar.
    const int edge = static_cast<int>(b.x + b.width);
    const QRect above(edge - 8, static_cast<int>(b.y) + 40, 6, static_cast<int>(f.y - b.y) - 50);
    const QRect over(edge - 8, static_cast<int>(f.y) + 40, 6, static_cast<int>(b.y + b.height - f.y) - 50);

    // The hidden window's ring: along its top edge, from its corner on.
    const QRect hiddenTop(static_cast<int>(h.x), static_cast<int>(h.y), static_cast<int>(h.width), 8);

    model.perform(TapAction::token("quillbay.arrange-layer"));
    ASSERT_TRUE(rig->waitUntil([&] { return model.arrangeLayer() && visible(SurfaceKind::ring).size() == 2; }));
    for (const auto& ring : visible(SurfaceKind::ring)) {
        ASSERT_TRUE(rig->waitUntil([&] { return onServer(ring.window).has_value(); }));
    }
    ASSERT_TRUE(rig->waitUntil([&] { return shows(above, line); })) << "no dashes above the front window";
    rig->settle();
    for (const auto& l : qt->live()) {
        const auto at = l.kind == SurfaceKind::ring ? onServer(l.window) : std::nullopt;
        EXPECT_FALSE(at && at->x() == static_cast<int>(h.x) && at->y() == static_cast<int>(h.y)) << "the hidden window's ring is mapped";
    }
    EXPECT_FALSE(shows(over, line)) << "the back window's ring crosses the front window";
    EXPECT_FALSE(shows(hiddenTop, line)) << "the hidden window's ring shows through the front window";
    EXPECT_FALSE(shows(hiddenTop, Qt::black)) << "the hidden window's ring window shows a pixel";
    EXPECT_TRUE(rig->isActive(*front));
}

// Windows stacked on one tile: two or three on the same frame, or one strictly inside the front
// one. A ring whose window lies wholly behind others has nothing to show and is never mapped;
// every overlay window that is mapped is shaped to what it shows from the moment it is mapped
// (the server's own record of the requests, and its shapes read back); and the front window's
// content keeps its pixels while the layer is on (without a compositor an unshaped window is an
// opaque box). The rings' shapes are empty on their windows' first show, or after they had
// others: the layer on with the windows apart, the windows stacked while it stays on, and the
// layer shown again.
struct OneTileCase {
    const char* name;
    int behind;        // windows behind the front one
    bool inside;       // the one behind lies strictly inside the front one, not on its frame
    bool afterShapes;  // the rings showed the windows apart first
};

void PrintTo(const OneTileCase& c, std::ostream* out) { *out << c.name; }

class OverlayOneTileTest : public OverlayLayerTest, public ::testing::WithParamInterface<OneTileCase> {
protected:
    // The live rings mapped on the server, where they are. A mapped ring without a bounding
    // shape, or with one that shows none of it, adds a line to `faults`. Every overlay window
    // seen is kept in `overlayWindows`.
    std::vector<QRect> mappedRings(std::set<std::string>& faults) {
        xcb_connection_t* c = rig->connection().xcb();
        std::vector<QRect> out;
        for (const auto& l : qt->live()) {
            const auto id = static_cast<xcb_window_t>(l.window->internalWinId());
            if (id == XCB_NONE) continue;
            overlayWindows.insert(id);
            const std::optional<QRect> at = l.kind == SurfaceKind::ring ? onServer(id) : std::nullopt;
            if (!at) continue;
            out.push_back(*at);
            const std::string where = describe(Frame{double(at->x()), double(at->y()), double(at->width()), double(at->height())});
            auto* extents = xcb_shape_query_extents_reply(c, xcb_shape_query_extents(c, id), nullptr);
            const bool shaped = extents && extents->bounding_shaped;
            free(extents);
            if (!shaped) {
                faults.insert("the ring at " + where + " is mapped without a shape");
                continue;
            }
            auto* rects = xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, id, XCB_SHAPE_SK_BOUNDING), nullptr);
            bool shows = false;
            const xcb_rectangle_t* r = rects ? xcb_shape_get_rectangles_rectangles(rects) : nullptr;
            for (int i = 0; r && i < xcb_shape_get_rectangles_rectangles_length(rects); ++i) {
                shows = shows || QRect(r[i].x, r[i].y, r[i].width, r[i].height).intersects(QRect(QPoint(), at->size()));
            }
            free(rects);
            if (!shows) faults.insert("the ring at " + where + " is mapped with a shape showing none of it");
        }
        return out;
    }

    std::set<xcb_window_t> overlayWindows;
};

TEST_P(OverlayOneTileTest, OnlyTheFrontWindowsRingIsMappedAndTheFrontKeepsItsPixels) {
    const OneTileCase& which = GetParam();
    std::unique_ptr<MapShapeLog> requests;
    try {
        requests = std::make_unique<MapShapeLog>(X11TestServer::shared()->display());
    } catch (const std::exception& e) {
        FAIL() << e.what();
    }
    // Apart: side by side, 380x280 each, from x 60 on.
    const auto apart = [](int i) { return Frame{60.0 + 410 * i, 150, 380, 280}; };
    const auto geometry = [](const Frame& f) {
        return std::to_string(int(f.width)) + "x" + std::to_string(int(f.height)) + "+" + std::to_string(int(f.x)) + "+" +
               std::to_string(int(f.y));
    };
    std::vector<RigClient*> behind;
    for (int i = 0; i < which.behind; ++i) {
        behind.push_back(rig->openClient({"--title", "Behind " + std::to_string(i + 1), "--geometry", geometry(apart(i))}));
        ASSERT_TRUE(behind.back());
    }
    RigClient* front = rig->openClient({"--title", "Front", "--geometry", geometry(apart(which.behind))});
    ASSERT_TRUE(front);
    AppModel& model = startLayer();
    const Frame tile = frameForTile(TileSlot::leftHalf, rig->usableArea(1), config.general.tileGap);
    const Frame inner{tile.x + tile.width / 4, tile.y + tile.height / 4, tile.width / 2, tile.height / 2};
    const auto stack = [&] {  // back to front, the front one active
        for (RigClient* b : behind) {
            if (!rig->placeAt(*b, which.inside ? inner : tile)) return false;
        }
        return rig->placeAt(*front, tile) && rig->activate(*front);
    };
    const auto toggle = [&](bool on) {
        model.perform(TapAction::token("quillbay.arrange-layer"));
        std::set<std::string> ignored;
        return rig->waitUntil([&] { return model.arrangeLayer() == on && (on || mappedRings(ignored).empty()); });
    };

    // The front window's content, as it shows without the layer: its client's white, 8 pixels
    // in from the edges, clear of the focused ring's line.
    ASSERT_TRUE(stack());
    const std::optional<QRect> client = onServer(front->window);
    ASSERT_TRUE(client);
    const QRect content = client->adjusted(8, 8, -8, -8);
    QImage before;
    ASSERT_TRUE(rig->waitUntil([&] {
        before = screenPixels(content);
        if (before.isNull()) return false;
        QImage white(before.size(), before.format());
        white.fill(Qt::white);
        return before == white;
    })) << "the front window's content never showed white";

    if (which.afterShapes) {
        for (std::size_t i = 0; i < behind.size(); ++i) ASSERT_TRUE(rig->placeAt(*behind[i], apart(int(i))));
        ASSERT_TRUE(rig->placeAt(*front, apart(which.behind)));
        ASSERT_TRUE(rig->activate(*front));
        ASSERT_TRUE(toggle(true));
        std::set<std::string> faults;
        EXPECT_TRUE(rig->waitUntil([&] { return mappedRings(faults).size() == behind.size() + 1; })) << "the windows apart are not all ringed";
        ASSERT_TRUE(stack()) << "stacked while the layer is on";
    } else {
        ASSERT_TRUE(toggle(true));
    }

    // Only the front window's ring: grown past its right edge, its green line on the screen there
    // (a quarter down, above the panel).
    const Frame f = *rig->frameOf(*front);
    const int right = static_cast<int>(f.x + f.width);
    const QRect across(right - 6, static_cast<int>(f.y + f.height / 4), 12, 1);
    const QColor green = ui::themeColor(look::ThemeColor::green, look::Appearance::dark);
    const auto onlyTheFrontRing = [&](const std::string& when) {
        SCOPED_TRACE(when);
        std::set<std::string> faults;
        std::vector<QRect> mapped;
        const bool settled = rig->waitUntil([&] {
            mapped = mappedRings(faults);
            return mapped.size() == 1 && mapped[0].right() + 1 > right && shows(across, green);
        });
        std::string seen;
        for (const QRect& r : mapped) seen += " " + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " +
                                              std::to_string(r.width()) + "x" + std::to_string(r.height());
        EXPECT_TRUE(settled) << "rings mapped:" << seen << "; the front window at " << describe(f);
        for (const std::string& fault : faults) ADD_FAILURE() << fault;
        // Above the panel, which lies over the lower part of the window (and 24 pixels clear of it).
        QRect compared = content;
        for (const auto& panel : visible(SurfaceKind::panel)) {
            if (const auto at = onServer(panel.window)) compared.setBottom(std::min(compared.bottom(), at->top() - 25));
        }
        ASSERT_GT(compared.height(), 100) << "the panel covers the front window's content";
        const QImage was = before.copy(compared.translated(-content.topLeft()));
        // A compositor shows a change a little later, and fades a ring out where it was.
        int changed = 0;
        QColor first;
        EXPECT_TRUE(rig->waitUntil([&] {
            const QImage now = screenPixels(compared);
            changed = 0;
            for (int y = 0; y < now.height(); ++y) {
                for (int x = 0; x < now.width(); ++x) {
                    if (now.pixel(x, y) == was.pixel(x, y)) continue;
                    if (changed++ == 0) first = now.pixelColor(x, y);
                }
            }
            return !now.isNull() && changed == 0;
        })) << changed << " of " << was.width() * was.height() << " pixels of the front window's content changed; one is now "
            << first.name().toStdString();
    };
    onlyTheFrontRing(which.afterShapes ? "stacked while the layer is on" : "the first show");
    if (which.afterShapes) {
        ASSERT_TRUE(toggle(false));
        ASSERT_TRUE(toggle(true));
        onlyTheFrontRing("shown again");
    }
    ASSERT_TRUE(toggle(false));
    for (const std::string& fault : requests->faults(overlayWindows)) ADD_FAILURE() << fault;
    EXPECT_GE(requests->maps(overlayWindows), 2) << "the record missed the overlay's windows";
}

INSTANTIATE_TEST_SUITE_P(
    OneTile, OverlayOneTileTest,
    ::testing::Values(OneTileCase{"TwoOnOneFrame", 1, false, false}, OneTileCase{"ThreeOnOneFrame", 2, false, false},
                      OneTileCase{"OneInsideTheFront", 1, true, false}, OneTileCase{"TwoOnOneFrameAfterShapes", 1, false, true},
                      OneTileCase{"ThreeOnOneFrameAfterShapes", 2, false, true},
                      OneTileCase{"OneInsideTheFrontAfterShapes", 1, true, true}),
    [](const ::testing::TestParamInfo<OneTileCase>& info) { return std::string(info.param.name); });

// The panel and both toasts on the screen's pixels at their sizes in points: the panel centred
// 28 above the bottom, the notice near the window, the agent toast 28 below the top, each whole
// inside the usable area.
TEST_F(OverlayLayerTest, ThePanelAndTheToastsFitTheScreenTheyShowOn) {
    RigClient* client = rig->openClient({"--title", "Only", "--geometry", "500x400+100+100"});
    ASSERT_TRUE(client);
    AppModel& model = startLayer();
    ASSERT_TRUE(rig->activate(*client));
    const Frame area = rig->usableArea(1);
    const QRect usable(static_cast<int>(area.x), static_cast<int>(area.y), static_cast<int>(area.width), static_cast<int>(area.height));
    const auto shownOnServer = [&](SurfaceKind kind) -> std::optional<QRect> {
        std::optional<QRect> placed;
        rig->waitUntil([&] {
            const auto shown = visible(kind);
            if (shown.size() == 1) placed = onServer(shown[0].window);
            return placed.has_value();
        });
        return placed;
    };

    rig->chord("ctrl+opt+cmd+space");
    const auto panel = shownOnServer(SurfaceKind::panel);
    ASSERT_TRUE(panel) << "the panel was never mapped";
    EXPECT_TRUE(usable.contains(*panel)) << panel->x() << "," << panel->y() << " " << panel->width() << "x" << panel->height();
    EXPECT_NEAR(panel->width(), std::min(area.width - pixels(24), 1080.0 * scale()), 1);
    EXPECT_NEAR(panel->height(), pixels(420), 1);
    EXPECT_NEAR(panel->center().x(), area.x + area.width / 2, 1);
    EXPECT_NEAR(panel->bottom() + 1, area.y + area.height - pixels(28), 1);

    const Frame near = *rig->frameOf(*client);
    model.overlay().showNotice("Only one display connected", near);
    const auto notice = shownOnServer(SurfaceKind::noticeToast);
    ASSERT_TRUE(notice) << "the notice was never mapped";
    EXPECT_TRUE(usable.contains(*notice)) << notice->x() << "," << notice->y() << " " << notice->width() << "x" << notice->height();
    EXPECT_NEAR(notice->height(), pixels(36), 1);
    EXPECT_NEAR(notice->bottom() + 1, near.y - pixels(8), 1) << "just above the window";

    model.overlay().showAgentToast("XTerm", "claude");
    const auto toast = shownOnServer(SurfaceKind::agentToast);
    ASSERT_TRUE(toast) << "the agent toast was never mapped";
    EXPECT_TRUE(usable.contains(*toast)) << toast->x() << "," << toast->y() << " " << toast->width() << "x" << toast->height();
    EXPECT_NEAR(toast->width(), pixels(420), 1);
    EXPECT_NEAR(toast->height(), pixels(72), 1);
    EXPECT_NEAR(toast->center().x(), area.x + area.width / 2, 1);
    EXPECT_NEAR(toast->top(), area.y + pixels(28), 1);

    // A longer terminal name beside the agent's chord, as the app shows it, is shown whole at
    // every scale (regression: at Xft.dpi 120 it read "Opening agent in Xf…"): the toast grows,
    // and stays on the screen.
    qt->setAgentChord([] { return std::string("ctrl+opt+cmd+a"); });
    model.overlay().showAgentToast("Xfce Terminal", "claude");
    std::vector<std::string> clipped;
    std::optional<QRect> wider;
    EXPECT_TRUE(rig->waitUntil([&] {
        const auto toasts = visible(SurfaceKind::agentToast);
        if (toasts.size() != 1) return false;
        clipped = ui::test::clippedTexts(toasts[0].view);
        wider = onServer(toasts[0].window);
        // Drawn at the width the window has on the server.
        return clipped.empty() && wider && std::abs(wider->width() - toasts[0].window->width() * scale()) <= 1;
    })) << (clipped.empty() ? std::string("the toast never took its width on the server") : clipped.front());
    ASSERT_TRUE(wider);
    EXPECT_TRUE(usable.contains(*wider)) << wider->x() << "," << wider->y() << " " << wider->width() << "x" << wider->height();
    EXPECT_NEAR(wider->center().x(), area.x + area.width / 2, 1);
    rig->chord("ctrl+opt+cmd+space");
    ASSERT_TRUE(rig->waitUntil([&] { return !model.arrangeLayer(); }));
}

// The panel's window made ahead exists on the server unmapped, stays so until the chord, and
// is the window the chord then shows, without the focus moving.
TEST_F(OverlayLayerTest, PanelMadeAheadStaysUnmappedUntilTheChordShowsIt) {
    RigClient* client = rig->openClient({"--title", "Only", "--geometry", "500x400+100+100"});
    ASSERT_TRUE(client);
    AppModel& model = startLayer();
    ASSERT_TRUE(rig->activate(*client));
    const xcb_window_t focus = rig->inputFocus();

    qt->preparePanel();
    QWidget* made = qt->preparedPanel();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(qt->live().empty()) << "made ahead, the window is no surface yet";
    qt->preparePanel();
    EXPECT_EQ(qt->preparedPanel(), made) << "a second call makes no second window";
    ASSERT_TRUE(made->testAttribute(Qt::WA_WState_Created));
    xcb_connection_t* c = rig->connection().xcb();
    auto* attrs = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, static_cast<xcb_window_t>(made->winId())), nullptr);
    ASSERT_NE(attrs, nullptr) << "the window is not on the server";
    EXPECT_EQ(attrs->map_state, XCB_MAP_STATE_UNMAPPED);
    EXPECT_TRUE(attrs->override_redirect);
    free(attrs);
    rig->settle();
    EXPECT_FALSE(made->isVisible());
    EXPECT_FALSE(onServer(made).has_value());
    EXPECT_EQ(rig->inputFocus(), focus);

    rig->chord("ctrl+opt+cmd+space");
    ASSERT_TRUE(rig->waitUntil([&] { return model.arrangeLayer() && visible(SurfaceKind::panel).size() == 1; }));
    EXPECT_EQ(visible(SurfaceKind::panel)[0].window, made);
    EXPECT_EQ(qt->preparedPanel(), nullptr);
    ASSERT_TRUE(rig->waitUntil([&] { return onServer(made).has_value(); })) << "the panel was never mapped";
    const Frame area = rig->usableArea(1);
    const QRect placed = *onServer(made);
    EXPECT_NEAR(placed.width(), std::min(area.width - pixels(24), 1080.0 * scale()), 1);
    EXPECT_NEAR(placed.height(), pixels(420), 1);
    EXPECT_NEAR(placed.center().x(), area.x + area.width / 2, 1);
    qt->preparePanel();
    EXPECT_EQ(qt->preparedPanel(), nullptr) << "with a panel up, nothing is made ahead";
    rig->settle();
    EXPECT_EQ(rig->inputFocus(), focus);

    rig->chord("ctrl+opt+cmd+space");
    ASSERT_TRUE(rig->waitUntil([&] { return !model.arrangeLayer() && visible(SurfaceKind::panel).empty(); }));
    EXPECT_TRUE(rig->waitUntil([&] { return !onServer(made).has_value(); }));
    EXPECT_EQ(rig->inputFocus(), focus);
}

}  // namespace
}  // namespace qb::x11it
