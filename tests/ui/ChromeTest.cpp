// The window chrome offscreen: slim bar, slim host and outline, panel strip and container,
// installer and logo image. Pixel probes sit inside flat fills, never on text.
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "ui/chrome/ChromeContainer.h"
#include "ui/chrome/LogoImage.h"
#include "ui/chrome/PanelTopChrome.h"
#include "ui/chrome/SlimBar.h"
#include "ui/chrome/SlimWindowHost.h"
#include "ui/chrome/WindowChromeInstaller.h"
#include "ViewTest.h"

namespace qb::ui {
namespace {

using look::Appearance;
using look::ChromeColor;
using namespace test;

// Expected colours are looked up in the palette for the appearance under test, so no probe below
// spells out a colour value.
QColor chrome(ChromeColor c, Appearance a) { return qcolor(look::chromeColor(c, a)); }

// Registers itself as the port in the constructor and clears the port in the destructor, without
// restoring an earlier one. Keep one alive at a time: with two, the first to go would unregister
// the other.
class StoredPreference : public TitlebarPreferencePort {
public:
    explicit StoredPreference(std::optional<std::string> value) : value_(std::move(value)) { setTitlebarPreferencePort(this); }
    ~StoredPreference() override { setTitlebarPreferencePort(nullptr); }
    // An empty optional stands for a preference that was never stored, which is a case of its own
    // in the double-click test.
    std::optional<std::string> storedDoubleClickAction() const override { return value_; }

private:
    std::optional<std::string> value_;
};

// Counts calls of the drag hook, whichever widget they come from. The hook is shared by all
// widgets, so a test that expects no drag covers the bar and its buttons alike.
class DragCounter {
public:
    DragCounter() {
        // The lambda holds `this`, so the hook must be cleared before the counter goes; the
        // destructor does that.
        setWindowDragHook([this](QWidget*) { ++count; });
    }
    ~DragCounter() { setWindowDragHook(nullptr); }
    int count = 0;
};

// A slim bar inside a host window, as the web host makes it.
struct SlimWindow {
    QWidget window;
    // Owned by `window` through its layout, so it is never deleted here and must not be used once
    // the window is gone.
    SlimWindowHost* host;
    SlimWindow(int w = 520, int h = 160) {
        auto* layout = new QVBoxLayout(&window);
        // Without margins the host starts at the window's corner, so a probe at (0, 100) of the
        // window meets the outline and not a layout margin.
        layout->setContentsMargins(0, 0, 0, 0);
        host = new SlimWindowHost;
        layout->addWidget(host);
        window.resize(w, h);
        WindowChromeInstaller::applySlim(&window);
    }
    SlimBar* bar() const { return host->bar(); }
};

TEST(SlimBarTest, FillHairlineAndMarksInBothAppearances) {
    for (Appearance a : {Appearance::light, Appearance::dark}) {
        AppearanceScope scope(a);
        SlimWindow w;
        w.bar()->setAppName("Quillbay");
        w.bar()->setHotkey("ctrl+opt+n");
        // The window is never shown, so it is never active. With tracking off the bar counts as
        // focused and draws its mark at full strength; otherwise the three mark colours would be
        // dimmed.
        w.bar()->setTracksKeyWindow(false);
        QImage img = grabView(w.bar(), std::string("slimbar-logo-") + suffix(a));
        // Column 200 is probed twice, at y 5 for the fill and at y 27 for the hairline, so the two
        // cannot be mistaken for each other.
        EXPECT_TRUE(colorNear(img, 200, 5, chrome(ChromeColor::bar, a)));
        EXPECT_TRUE(colorNear(img, 200, 27, chrome(ChromeColor::line, a)));
        // Logo mark in (10, 6, 16, 16): the column left, blue on top, violet below.
        EXPECT_TRUE(colorNear(img, 13, 14, chrome(ChromeColor::green, a)));
        EXPECT_TRUE(colorNear(img, 22, 9, chrome(ChromeColor::blue, a)));
        EXPECT_TRUE(colorNear(img, 22, 19, chrome(ChromeColor::violet, a)));

        struct Letter { const char* title; ChromeColor tile; };
        // The three titles are chosen so that each of the three tile colours comes up once.
        for (const auto& l : {Letter{"Notion", ChromeColor::green}, Letter{"Calendar", ChromeColor::blue}, Letter{"Mail", ChromeColor::violet}}) {
            w.bar()->setMark(SlimMark::letter(l.title));
            w.bar()->setAppName(l.title);
            w.bar()->setPageTitle("Inbox (3)");
            img = grabView(w.bar(), std::string("slimbar-letter-") + l.title + "-" + suffix(a));
            // (12, 8) is two pixels in from the corner of the mark's square at (10, 6), which
            // keeps the probe on the tile and off the letter.
            EXPECT_TRUE(colorNear(img, 12, 8, chrome(l.tile, a))) << l.title;
        }
    }
}

TEST(SlimBarTest, UnfocusedBarDimsTheMark) {
    AppearanceScope scope(Appearance::light);
    SlimWindow w;
    // Going off and on again makes the bar work out its focus anew from a focused start, so the
    // dimming below must come from the second call.
    w.bar()->setTracksKeyWindow(false);
    w.bar()->setTracksKeyWindow(true);  // a window that is not active dims the bar
    EXPECT_FALSE(w.bar()->focused());
    QImage img = grabView(w.bar(), "slimbar-unfocused-light");
    const QColor bar = chrome(ChromeColor::bar, Appearance::light);
    // The dimmed mark is expected as its green at 0.4 opacity over the bar's own fill, not as a
    // separate palette colour.
    EXPECT_TRUE(colorNear(img, 13, 14, over(chrome(ChromeColor::green, Appearance::light), 0.4, bar)));
    w.bar()->setTracksKeyWindow(false);
    EXPECT_TRUE(w.bar()->focused());
}

TEST(SlimBarTest, HoverShowsButtonsWhereTheMarkWas) {
    AppearanceScope scope(Appearance::dark);
    SlimWindow w;
    // The buttons appear only while the pointer is over the bar, so the hover has to come before
    // their geometry and pixels are checked.
    enter(w.bar(), {100, 10});
    ASSERT_TRUE(w.bar()->hovering());
    using K = TrafficButton::Kind;
    // The buttons are 14 wide with gaps of 4, so each starts 18 after the one before: 8, 26, 44.
    EXPECT_EQ(w.bar()->button(K::close)->geometry(), QRect(8, 7, 14, 14));
    EXPECT_EQ(w.bar()->button(K::minimize)->geometry(), QRect(26, 7, 14, 14));
    EXPECT_EQ(w.bar()->button(K::zoom)->geometry(), QRect(44, 7, 14, 14));
    // This test never shows the window, so isVisible() would be no use here; isVisibleTo() asks
    // whether the button would show if the bar did.
    EXPECT_TRUE(w.bar()->button(K::zoom)->isVisibleTo(w.bar()));
    QImage img = grabView(w.bar(), "slimbar-hover-dark");
    // Each probe is one pixel in from the button's left edge (8 + 1 = 9) on its middle row (7 + 7
    // = 14), where the round button reaches furthest out and a glyph in the middle is not touched.
    EXPECT_TRUE(colorNear(img, 9, 14, chrome(ChromeColor::close, Appearance::dark)));
    EXPECT_TRUE(colorNear(img, 27, 14, chrome(ChromeColor::minimize, Appearance::dark)));
    EXPECT_TRUE(colorNear(img, 45, 14, chrome(ChromeColor::zoom, Appearance::dark)));
    // The name starts 4 after the last button shown: zoom ends at 44 + 14 = 58, which gives 62.
    // With the close button alone it is 8 + 14 + 4 = 26.
    EXPECT_EQ(w.bar()->currentLayout().name.x, 62);

    w.bar()->setControls(SlimControls::closeOnly);
    enter(w.bar(), {100, 10});
    EXPECT_TRUE(w.bar()->button(K::close)->isVisibleTo(w.bar()));
    EXPECT_FALSE(w.bar()->button(K::minimize)->isVisibleTo(w.bar()));
    EXPECT_EQ(w.bar()->currentLayout().name.x, 26);
    leave(w.bar());
    EXPECT_FALSE(w.bar()->button(K::close)->isVisibleTo(w.bar()));
}

TEST(SlimBarTest, DoubleClickFollowsThePreferenceOnceAndDragsMove) {
    struct Case { std::optional<std::string> stored; int minimize, zoom; };
    // Zoom is the answer both for "Maximize" and for no stored value, while "None" must do nothing
    // at all.
    const Case cases[] = {{"Minimize", 1, 0}, {"None", 0, 0}, {std::nullopt, 0, 1}, {"Maximize", 0, 1}};
    for (const auto& c : cases) {
        // Declared before the window, so it is destroyed after it and the bar has its preference
        // for as long as it lives.
        StoredPreference pref(c.stored);
        DragCounter drags;
        SlimWindow w;
        int minimized = 0, zoomed = 0;
        w.bar()->onMinimize = [&] { ++minimized; };
        w.bar()->onZoom = [&] { ++zoomed; };
        // This is the order in which Qt delivers a double click: the second press comes as
        // MouseButtonDblClick, not as a press. Acting on the release or on the third press as well
        // would raise a count to 2.
        send(w.bar(), QEvent::MouseButtonPress, {200, 14});
        send(w.bar(), QEvent::MouseButtonRelease, {200, 14});
        send(w.bar(), QEvent::MouseButtonDblClick, {200, 14});
        send(w.bar(), QEvent::MouseButtonRelease, {200, 14});
        send(w.bar(), QEvent::MouseButtonPress, {200, 14});  // third press of the series
        send(w.bar(), QEvent::MouseButtonRelease, {200, 14});
        EXPECT_EQ(minimized, c.minimize) << c.stored.value_or("(absent)");
        EXPECT_EQ(zoomed, c.zoom) << c.stored.value_or("(absent)");
        EXPECT_EQ(drags.count, 0);  // clicks never move the window
        // A real drag after the click series still has to move the window, so the clicks must
        // leave no state behind that blocks it.
        drag(w.bar(), {200, 14});
        EXPECT_EQ(drags.count, 1);
    }
    StoredPreference pref("Minimize");
    SlimWindow w;
    int minimized = 0;
    w.bar()->onMinimize = [&] { ++minimized; };
    // With only a close button a double click must not minimize, even though the stored preference
    // asks for it.
    w.bar()->setControls(SlimControls::closeOnly);
    send(w.bar(), QEvent::MouseButtonDblClick, {200, 14});
    EXPECT_EQ(minimized, 0);
}

TEST(SlimBarTest, ButtonsClickOnReleaseInsideAndNeverDrag) {
    DragCounter drags;
    SlimWindow w;
    int closed = 0, zoomed = 0;
    w.bar()->onClose = [&] { ++closed; };
    w.bar()->onZoom = [&] { ++zoomed; };
    // The buttons have to be showing before they can be clicked, hence the hover first.
    enter(w.bar(), {30, 10});
    auto* close = w.bar()->button(TrafficButton::Kind::close);
    click(close, {7, 7});
    EXPECT_EQ(closed, 1);
    send(close, QEvent::MouseButtonPress, {7, 7});
    // The position is in the button's own coordinates, and 40 lies well beyond its width of 14.
    // The press alone must not close anything.
    send(close, QEvent::MouseButtonRelease, {40, 7});  // released outside
    EXPECT_EQ(closed, 1);
    // With Alt held the zoom button bypasses `onZoom` and sets the window's full-screen state, so
    // both the count and the state are checked.
    click(w.bar()->button(TrafficButton::Kind::zoom), {7, 7}, Qt::AltModifier);  // full screen instead
    EXPECT_EQ(zoomed, 0);
    EXPECT_TRUE(w.window.isFullScreen());
    EXPECT_EQ(drags.count, 0);
}

TEST(SlimBarTest, OutsideTextStaysOneLineOfPlainText) {
    // Each line-breaking character becomes one space and runs are not collapsed: \r, \n and U+2028
    // in a row leave three spaces before "end".
    EXPECT_EQ(oneLine(std::string_view("Inbox\nline two\r\n\u2028end")), QStringLiteral("Inbox line two   end"));
    // Markup passes through unchanged, so what shows the text has to treat it as plain text.
    EXPECT_EQ(oneLine(std::string_view("<img src=file:///etc/passwd>")), QStringLiteral("<img src=file:///etc/passwd>"));
    SlimBar bar;
    bar.setAppName("Mail");
    EXPECT_EQ(bar.accessibleText(), QStringLiteral("Mail"));
    bar.setPageTitle("Inbox");
    EXPECT_EQ(bar.accessibleText(), QStringLiteral("Mail, Inbox"));
    EXPECT_TRUE(bar.focused());  // a bar without a window counts as focused
}

TEST(SlimWindowHostTest, OutlineFollowsActivationAndLetsClicksThrough) {
    AppearanceScope scope(Appearance::light);
    SlimWindow w(400, 200);
    auto* page = new QWidget;
    w.host->embed(page);
    // Embedding the same page again must not add it twice; the layout still holds one item.
    w.host->embed(page);
    EXPECT_EQ(w.host->content()->layout()->count(), 1);
    w.window.show();
    QApplication::setActiveWindow(&w.window);
    // Activation reaches the widgets through the event loop, so the test waits for it rather than
    // checking straight after the call.
    ASSERT_TRUE(waitFor([&] { return w.host->outline()->focused(); }));
    EXPECT_EQ(w.host->childAt(200, 100), page);
    // At x 0 the outline is drawn over the page, yet the hit test must still find the page
    // underneath.
    EXPECT_EQ(w.host->childAt(0, 100), page);  // the outline never takes a click
    QImage img = grabView(&w.window, "slimwindow-active-light");
    EXPECT_TRUE(colorNear(img, 0, 100, chrome(ChromeColor::green, Appearance::light)));
    EXPECT_TRUE(colorNear(img, 1, 100, chrome(ChromeColor::green, Appearance::light)));
    EXPECT_TRUE(w.bar()->focused());

    // The first window loses its activation because another one takes it, as happens on a real
    // desktop. The outline then turns from green to the plain hairline colour.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(waitFor([&] { return !w.host->outline()->focused(); }));
    img = grabView(&w.window, "slimwindow-inactive-light");
    EXPECT_TRUE(colorNear(img, 0, 100, chrome(ChromeColor::line, Appearance::light)));
    EXPECT_FALSE(w.bar()->focused());
    other.hide();
    w.window.hide();
}

TEST(SlimWindowHostTest, BarActionsDoNothingOutsideAWindowAndReachTheWindowInside) {
    SlimWindowHost alone;  // in no window: the bar's buttons must not show the bare host
    for (const auto* action : {&alone.bar()->onMinimize, &alone.bar()->onZoom, &alone.bar()->onClose}) {
        // Calling an empty std::function throws, so the test stops here if the host has not set
        // its default action.
        ASSERT_TRUE(*action);
        (*action)();
        // Lets anything an action may have queued run first, so a late show of the bare host would
        // be caught too.
        QApplication::processEvents();
        EXPECT_FALSE(alone.isVisible());
        EXPECT_FALSE(alone.isWindow() && (alone.isMinimized() || alone.isMaximized()));
        EXPECT_EQ(alone.windowState(), Qt::WindowNoState);
    }

    SlimWindow w(400, 200);
    w.window.show();
    ASSERT_TRUE(waitFor([&] { return w.window.isVisible(); }));
    w.bar()->onZoom();
    EXPECT_TRUE(w.window.windowState().testFlag(Qt::WindowMaximized));
    // The same action toggles: the first call maximizes the window and the second restores it.
    w.bar()->onZoom();
    EXPECT_FALSE(w.window.windowState().testFlag(Qt::WindowMaximized));
    // Closing must hide the window without deleting it, since SlimWindow holds it by value.
    w.bar()->onClose();
    EXPECT_FALSE(w.window.isVisible());
}

TEST(PanelTopChromeTest, HoverZoneReportsOnceAndFadesTheButtons) {
    PanelTopChrome strip;
    strip.resize(500, 32);
    std::vector<bool> reports;
    strip.onControlsVisible = [&](bool v) { reports.push_back(v); };
    enter(&strip, {60, 10});
    // x 108 still belongs to the hover zone and 108.5 no longer does, so positions must be
    // compared as fractions; rounded down, the exit further on would be missed.
    send(&strip, QEvent::MouseMove, {108, 10});
    send(&strip, QEvent::MouseMove, {100, 20});
    // Three events inside the zone give a single report, because only a change is reported.
    EXPECT_EQ(reports, std::vector<bool>{true});
    auto* close = strip.button(TrafficButton::Kind::close);
    EXPECT_EQ(close->geometry(), QRect(10, 7, 14, 14));
    EXPECT_EQ(strip.button(TrafficButton::Kind::zoom)->geometry(), QRect(46, 7, 14, 14));
    ASSERT_TRUE(waitFor([&] { return close->opacity() == 1.0; }));
    send(&strip, QEvent::MouseMove, {108.5, 10});
    // The report comes at once, while the buttons are still fading; they are hidden only when the
    // fade has ended, which is why the next line waits.
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));
    ASSERT_TRUE(waitFor([&] { return close->isHidden(); }));
    EXPECT_EQ(close->opacity(), 0.0);
    send(&strip, QEvent::MouseMove, {200, 10});
    leave(&strip);  // leaving from outside the zone reports nothing
    EXPECT_EQ(reports.size(), 2u);

    // Out and back in within the fade: the buttons stay.
    send(&strip, QEvent::MouseMove, {50, 10});
    ASSERT_TRUE(waitFor([&] { return close->opacity() == 1.0; }));
    // Leaving starts a fade that ends by hiding the buttons. Coming back must cancel that hiding
    // too, not just raise the opacity; the processEvents() call gives a leftover hide its chance
    // to run.
    leave(&strip);
    send(&strip, QEvent::MouseMove, {50, 10});
    ASSERT_TRUE(waitFor([&] { return close->opacity() == 1.0; }));
    QApplication::processEvents();
    EXPECT_TRUE(close->isVisibleTo(&strip));

    // The smaller set must also hold after a full fade out and a new hover: close comes back and
    // minimize stays away.
    strip.setControls(SlimControls::closeOnly);
    leave(&strip);
    ASSERT_TRUE(waitFor([&] { return close->isHidden(); }));
    send(&strip, QEvent::MouseMove, {50, 10});
    EXPECT_TRUE(close->isVisibleTo(&strip));
    EXPECT_FALSE(strip.button(TrafficButton::Kind::minimize)->isVisibleTo(&strip));
}

TEST(PanelTopChromeTest, StripAndDragSurfaceDragButtonsDoNot) {
    DragCounter drags;
    QWidget window;
    auto* strip = new PanelTopChrome(&window);
    strip->resize(400, 32);
    auto* surface = new DragSurface(&window);
    click(strip, {200, 10});
    click(surface, {5, 5});
    EXPECT_EQ(drags.count, 0);  // a click is no drag
    drag(strip, {200, 10});
    drag(surface, {5, 5});
    EXPECT_EQ(drags.count, 2);
    // Moves into the hover zone so that the close button is showing when the drag starts on it.
    send(strip, QEvent::MouseMove, {20, 10});
    drag(strip->button(TrafficButton::Kind::close), {7, 7});
    EXPECT_EQ(drags.count, 2);
}

// A panel window as the panel host builds it.
struct PanelWindow {
    QWidget window;
    ChromeContainer* container;
    QWidget* header;
    QWidget* body;
    explicit PanelWindow(Appearance) {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        container = new ChromeContainer;
        auto* content = new QWidget;
        auto* col = new QVBoxLayout(content);
        header = new QWidget;
        header->setLayout(new QHBoxLayout);
        header->setFixedHeight(40);
        body = new QWidget;
        col->addWidget(header);
        // The body takes all the height that the fixed 40-pixel header leaves, so the middle of
        // the window is plain background to drag and to probe.
        col->addWidget(body, 1);
        container->setContent(content);
        layout->addWidget(container);
        window.resize(480, 320);
        WindowChromeInstaller::markPresized(&window);
        WindowChromeInstaller::applyPanel(&window);
    }
};

TEST(ChromeContainerTest, DefaultAndOwnActionsVisibleFlagAndLeadingShift) {
    DragCounter drags;
    PanelWindow p(Appearance::light);
    p.window.show();
    ASSERT_TRUE(waitFor([&] { return p.window.isVisible(); }));
    EXPECT_TRUE(p.window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(WindowChromeInstaller::movableByBackground(&p.window));
    EXPECT_EQ(p.container->topChrome()->geometry(), QRect(0, 0, 480, 32));
    EXPECT_EQ(p.container->childAt(240, 10), p.container->topChrome());
    EXPECT_NE(p.container->childAt(240, 200), p.container->outline());

    auto* shift = PanelLeadingShift::apply(p.header);
    EXPECT_FALSE(panelControlsVisible(p.header));
    send(p.container->topChrome(), QEvent::MouseMove, {40, 10});
    // The flag changes as soon as the pointer enters the zone, while the shift is animated and has
    // to be waited for.
    EXPECT_TRUE(panelControlsVisible(p.header));
    ASSERT_TRUE(waitFor([&] { return shift->shift() == 62; }));
    // The strip's zoom button ends at 46 + 14 = 60, so a left margin of 62 keeps the header's
    // content clear of all three buttons.
    EXPECT_EQ(p.header->contentsMargins().left(), 62);
    QWidget outside;
    // A widget that is in no container has no controls to ask about and gets false.
    EXPECT_FALSE(panelControlsVisible(&outside));

    // The background of a panel drags it.
    drag(&p.window, {240, 200});
    EXPECT_EQ(drags.count, 1);

    int own = 0;
    // An action of the container's own replaces the default one, so the window stays open. Setting
    // it back to nullptr brings the default back, and the next click closes the window.
    p.container->onClose = [&] { ++own; };
    click(p.container->topChrome()->button(TrafficButton::Kind::close), {7, 7});
    EXPECT_EQ(own, 1);
    EXPECT_TRUE(p.window.isVisible());
    p.container->onClose = nullptr;
    click(p.container->topChrome()->button(TrafficButton::Kind::close), {7, 7});
    EXPECT_FALSE(p.window.isVisible());

    // The window is already closed here, and the shift must still run back to 0.
    leave(p.container->topChrome());
    ASSERT_TRUE(waitFor([&] { return shift->shift() == 0; }));
}

TEST(ChromeContainerTest, PanelGalleryInBothAppearances) {
    for (Appearance a : {Appearance::light, Appearance::dark}) {
        AppearanceScope scope(a);
        PanelWindow p(a);
        // Fills the window with the theme's background, so the probe at (240, 200) has a known
        // flat colour to find.
        p.window.setAutoFillBackground(true);
        QPalette pal;
        pal.setColor(QPalette::Window, qcolor(look::themeColor(look::ThemeColor::win, a)));
        p.window.setPalette(pal);
        send(p.container->topChrome(), QEvent::MouseMove, {40, 10});
        // Before the fade is complete the close button's colour would be mixed with the background
        // and the probe would miss it.
        ASSERT_TRUE(waitFor([&] { return p.container->topChrome()->button(TrafficButton::Kind::close)->opacity() == 1.0; }));
        QImage img = grabView(&p.window, std::string("panel-chrome-") + suffix(a));
        EXPECT_TRUE(colorNear(img, 12, 14, chrome(ChromeColor::close, a)));
        EXPECT_TRUE(colorNear(img, 240, 200, qcolor(look::themeColor(look::ThemeColor::win, a))));
        EXPECT_TRUE(colorNear(img, 0, 200, chrome(ChromeColor::line, a)));  // not active: hairline
    }
}

TEST(WindowChromeInstallerTest, LooksMarksAndOneGuard) {
    QWidget w;
    WindowChromeInstaller::concealSystemTitlebar(&w);  // never slim: nothing changes
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(WindowChromeInstaller::hasGuard(&w));

    WindowChromeInstaller::applySlim(&w);
    w.show();
    ASSERT_TRUE(waitFor([&] { return w.isVisible(); }));
    // Changing the window flags in Qt hides a visible window, so a repeated call has to notice
    // that nothing changed and leave them alone.
    WindowChromeInstaller::applySlim(&w);
    EXPECT_TRUE(w.isVisible());  // unchanged flags never hide the window
    EXPECT_EQ(w.findChildren<QObject*>(QStringLiteral("qbTitlebarGuard")).size(), 1);
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(WindowChromeInstaller::movableByBackground(&w));
    // The count is taken after two applySlim() calls: a second set of grips would make it 16.
    EXPECT_EQ(w.findChildren<QWidget*>(QStringLiteral("qbEdgeGrip")).size(), 8);

    // Each look replaces the one before on the same window: panel turns on dragging by the
    // background, and standard takes away that, the slim mark and the frameless flag.
    WindowChromeInstaller::applyPanel(&w);
    EXPECT_TRUE(WindowChromeInstaller::movableByBackground(&w));
    WindowChromeInstaller::applyStandard(&w);
    EXPECT_FALSE(WindowChromeInstaller::wantsSlim(&w));
    EXPECT_FALSE(WindowChromeInstaller::movableByBackground(&w));
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(w.isVisible());  // a changed flag shows the window again
    WindowChromeInstaller::concealSystemTitlebar(&w);  // standard now: nothing changes
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::FramelessWindowHint));
    // None of the looks applied above sets this mark; it takes a call to markPresized().
    EXPECT_FALSE(WindowChromeInstaller::isPresized(&w));
    WindowChromeInstaller::markPresized(&w);
    EXPECT_TRUE(WindowChromeInstaller::isPresized(&w));
    w.hide();
}

TEST(LogoImageTest, SizesAndColoursInBothAppearances) {
    // A size of 0 is raised to 1, so the caller still gets a valid image with its description.
    const QImage tiny = LogoImage::image(0, Appearance::light);
    EXPECT_EQ(tiny.size(), QSize(1, 1));
    EXPECT_EQ(tiny.text(QStringLiteral("Description")), QStringLiteral("Quillbay"));
    for (Appearance a : {Appearance::light, Appearance::dark}) {
        const QImage img = LogoImage::image(64, a);
        ASSERT_EQ(img.size(), QSize(64, 64));
        // The parts lie as in the bar's 16-pixel mark, four times larger: the blue probe at (12,
        // 3) inside that mark becomes (48, 12), close to the (50, 14) used here.
        EXPECT_TRUE(colorNear(img, 14, 32, chrome(ChromeColor::green, a)));
        EXPECT_TRUE(colorNear(img, 50, 14, chrome(ChromeColor::blue, a)));   // top right
        EXPECT_TRUE(colorNear(img, 50, 50, chrome(ChromeColor::violet, a)));  // bottom right
        EXPECT_EQ(img.pixelColor(32, 32).alpha(), 0);                          // the gap
        // The images are written only when the variable names a directory; the checks do not
        // depend on it.
        if (const char* dir = std::getenv("QB_SCREENS_DIR"); dir && *dir) {
            img.save(QDir(dir).filePath(QStringLiteral("logo-%1.png").arg(suffix(a))));
        }
    }
}

}  // namespace
}  // namespace qb::ui

namespace qb::ui {
namespace {

TEST(PanelEdgeTest, RadiusFromTheWindowAndOutlineWithoutOne) {
    QWidget window;
    EXPECT_EQ(PanelEdge::cornerRadius(&window), 0);
    // The radius travels as a property on the window. It is set before the outline is made, so the
    // outline can already find it; without it the radius is 0.
    window.setProperty("qbCornerRadius", 10.0);
    EXPECT_EQ(PanelEdge::cornerRadius(&window), 10);
    auto* outline = new FocusOutline(&window);
    EXPECT_EQ(outline->radius(), 10);
    // An outline with no parent has no window to ask and falls back to 12. Unlike a bar without a
    // window, it does not count as focused.
    FocusOutline alone(nullptr);
    EXPECT_EQ(alone.radius(), 12);  // not in a window of its own
    EXPECT_FALSE(alone.focused());
}

}  // namespace
}  // namespace qb::ui
