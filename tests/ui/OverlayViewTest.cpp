// The arrange layer's real surfaces offscreen, driven by the overlay controller on the
// simulated desktop: the panel card, its fallback box, rings, both toasts.
#include <QAbstractButton>
#include <QLabel>
#include <QLayout>

#include <gmock/gmock.h>

#include "core/tile/TileKeys.h"
#include "engine/TileOverlay.h"
#include "platform/sim/SimFixture.h"
#include "ui/overlay/QtOverlays.h"
#include "ui/theme/Keycaps.h"
#include "ui/theme/ThemeWidgets.h"
#include "ShownTexts.h"
#include "ViewTest.h"

namespace qb::ui {
namespace {

using look::Appearance;
using look::ThemeColor;
using port::SurfaceKind;
using namespace test;

QColor dark(ThemeColor c) { return qcolor(look::themeColor(c, Appearance::dark)); }

class OverlayViewTest : public sim::SimFixture {
protected:
    OverlayViewTest() {
        qt.bind(overlay);
        qt.setAgentChord([this] { return agentChord; });
    }
    ~OverlayViewTest() override { qt.unbind(); }

    QtOverlays::Live only(SurfaceKind kind) {
        std::vector<QtOverlays::Live> found;
        for (const auto& l : qt.live()) {
            if (l.kind == kind) found.push_back(l);
        }
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? QtOverlays::Live{} : found.front();
    }
    std::vector<QtOverlays::Live> rings() {
        std::vector<QtOverlays::Live> out;
        for (const auto& l : qt.live()) {
            if (l.kind == SurfaceKind::ring) out.push_back(l);
        }
        return out;
    }
    void showLayer(bool fallback, TileKeys::Overrides overrides = {}) {
        overlay.show(fallback, 0, TileKeys::resolved(overrides), {});
    }

    QtOverlays qt{desktop.screens};
    port::Ports withQt{ports.clock,   ports.mainLoop,    ports.workers,   ports.displayLinks,
                       ports.accessibility, ports.windowServer, ports.screens, ports.workspace,
                       ports.hotKeys, ports.keyTap,      ports.log,       qt,
                       ports.fileWatch, ports.panels,    ports.programs,  ports.fetcher, ports.notices, ports.apps, ports.keybindingSettings};
    bool tapRunning = true;
    std::string agentChord = "ctrl+opt+cmd+a";
    TileOverlay overlay{withQt, [this] { return tapRunning; }};
};

// KeycapRows directly inside a widget's layout tree, in order.
// (KeycapRow has no meta-object of its own, so the cast is dynamic.)
std::vector<KeycapRow*> capRows(QWidget* w) {
    std::vector<KeycapRow*> out;
    for (QWidget* child : w->findChildren<QWidget*>()) {
        if (auto* row = dynamic_cast<KeycapRow*>(child)) out.push_back(row);
    }
    return out;
}

TEST_F(OverlayViewTest, PanelCardShowsTheLayerOnTheMainScreen) {
    showLayer(false);
    const auto panel = only(SurfaceKind::panel);
    ASSERT_NE(panel.window, nullptr);
    EXPECT_TRUE(panel.window->isVisible());
    // Bottom-left (180, 28, 1080, 420) with flip height 900.
    EXPECT_EQ(panel.window->geometry(), QRect(180, 452, 1080, 420));
    EXPECT_TRUE(panel.window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(panel.window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(panel.window->windowFlags().testFlag(Qt::WindowTransparentForInput));
    auto* hud = static_cast<TileHud*>(panel.view);
    EXPECT_EQ(hud->subtitleLabel()->text(), QStringLiteral("notes.txt \u00B7 left-half"));
    EXPECT_EQ(hud->subtitleLabel()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(hud->fallbackBox()->isHidden());

    // The card sits centred at its own size; the window is shaped to it.
    const QRect card = hud->geometry();
    EXPECT_LE(card.width(), 1080);
    EXPECT_LE(card.height(), 420);
    EXPECT_EQ(card.center().x(), QRect(0, 0, 1080, 420).center().x());
    EXPECT_TRUE(panel.window->mask().contains(card.center()));
    EXPECT_FALSE(panel.window->mask().contains(card.topLeft()));  // the rounded corner

    QImage img = grabView(hud, "hud-dark");
    EXPECT_TRUE(colorNear(img, card.width() - 6, card.height() - 30, overlayFill(0.72)));
    EXPECT_TRUE(colorNear(img, 24, 1, dark(ThemeColor::green), 16));
    EXPECT_TRUE(colorNear(img, card.width() - 24, 1, dark(ThemeColor::violet), 16));

    // Each "Always" block: the modifiers its chords share, once, then their keys four to a row,
    // then the notes.
    const auto all = TileKeys::resolved({});
    for (int g = 0; g < 4; ++g) {
        std::vector<const ResolvedTileChord*> chords;
        for (const auto& c : all) {
            if (static_cast<int>(c.group) == g) chords.push_back(&c);
        }
        const auto caps = capRows(hud->alwaysBlocks()[static_cast<std::size_t>(g)]);
        ASSERT_EQ(caps.size(), chords.size() + 1) << g;
        const std::vector<std::string> shared =
            g == 1 ? std::vector<std::string>{"Ctrl", "Alt", "Shift", "Super"} : std::vector<std::string>{"Ctrl", "Alt", "Super"};
        EXPECT_EQ(caps[0]->labels(), shared) << g;
        for (std::size_t i = 0; i < chords.size(); ++i) {
            EXPECT_EQ(caps[i + 1]->labels(), std::vector<std::string>{look::keycapLabels(chords[i]->chord).back()});
        }
        const int rows = 1 + static_cast<int>((chords.size() + 3) / 4);
        int notes = 0;
        for (const auto* c : chords) notes += c->note ? 1 : 0;
        EXPECT_EQ(hud->alwaysBlocks()[static_cast<std::size_t>(g)]->layout()->count(), 1 + rows + notes) << g;
    }
    // The focus block's note says why the layout chord is on P (it read as if P came first).
    std::vector<std::string> layoutNotes;
    for (const QLabel* label : hud->alwaysBlocks()[0]->findChildren<QLabel*>()) {
        if (label->text().contains(QStringLiteral("layouts"))) layoutNotes.push_back(label->text().toStdString());
    }
    EXPECT_EQ(layoutNotes,
              std::vector<std::string>{"Ctrl+Alt+Super+P cycles layouts (P for preset: L is focus right, as in vim)."});

    // A rebind with other modifiers shows every chord whole, two to a row, and drops the note.
    showLayer(false, {{"focus_l", "ctrl+shift+y"}});
    const auto focusCaps = capRows(hud->alwaysBlocks()[0]);
    EXPECT_EQ(focusCaps[7]->labels(), look::keycapLabels("ctrl+shift+y"));
    EXPECT_EQ(hud->alwaysBlocks()[0]->layout()->count(), 1 + 4);
}

TEST_F(OverlayViewTest, ChordsTheDesktopHoldsAreStruckThroughWithANote) {
    showLayer(false);
    overlay.setHeldChords({"ctrl+opt+cmd+left", "ctrl+opt+cmd+right", "ctrl+opt+shift+cmd+up"});
    auto* hud = static_cast<TileHud*>(only(SurfaceKind::panel).view);
    QImage img = grabView(hud, "hud-held-dark");
    const auto struck = [&](int group) {
        std::vector<std::vector<std::string>> out;
        for (QWidget* w : hud->alwaysBlocks()[static_cast<std::size_t>(group)]->findChildren<QWidget*>("heldChord")) {
            out.push_back(capRows(w).at(0)->labels());
            const QPoint mid = w->mapTo(hud, w->rect().center());
            EXPECT_TRUE(colorNear(img, mid.x(), mid.y(), dark(ThemeColor::warn), 40));
        }
        return out;
    };
    const auto note = [&](int group) {
        return hud->alwaysBlocks()[static_cast<std::size_t>(group)]->findChild<QLabel*>("heldNote");
    };
    // The shared modifiers stand once; the keys of the held chords are struck.
    EXPECT_EQ(struck(0), (std::vector<std::vector<std::string>>{{"\u2190"}, {"\u2192"}}));
    EXPECT_EQ(struck(1), (std::vector<std::vector<std::string>>{{"\u2191"}}));
    EXPECT_TRUE(struck(2).empty());
    ASSERT_NE(note(0), nullptr);
    EXPECT_EQ(note(0)->text(), "Your desktop uses the struck chords, so they do nothing here.");
    EXPECT_EQ(note(2), nullptr);

    // Freed chords lose the mark.
    overlay.setHeldChords({});
    EXPECT_TRUE(struck(0).empty());
    EXPECT_EQ(note(0), nullptr);
}

TEST_F(OverlayViewTest, FallbackBoxGrowsThePanelAndSaysWhatHolds) {
    tapRunning = false;
    showLayer(true);
    const auto panel = only(SurfaceKind::panel);
    auto* hud = static_cast<TileHud*>(panel.view);
    EXPECT_EQ(panel.window->geometry(), QRect(180, 372, 1080, 500));
    EXPECT_FALSE(hud->fallbackBox()->isHidden());
    QImage img = grabView(hud, "hud-fallback-dark");
    // No pane can grant key events here: the box says so and offers no button.
    const auto labels = hud->fallbackBox()->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), "Quillbay cannot read key events in this session, so the bare keys wait. "
                                 "The chords above still work.");
    EXPECT_TRUE(hud->fallbackBox()->findChildren<QAbstractButton*>().isEmpty());
    EXPECT_THAT(otherDesktopWords(shownTexts(hud)), ::testing::IsEmpty());
    // The tap starts running: the next refresh takes the box away and shrinks the panel.
    tapRunning = true;
    desktop.advance(0.6);
    EXPECT_TRUE(hud->fallbackBox()->isHidden());
    EXPECT_EQ(panel.window->geometry(), QRect(180, 452, 1080, 420));
}

TEST_F(OverlayViewTest, OnAnEightHundredPixelScreenTheCardFitsThePanel) {
    desktop.model.screens[0] = {sim::fixture::mainScreen, {0, 0, 800, 600}, {0, 0, 800, 600}, 60};
    for (const bool fallback : {false, true}) {
        SCOPED_TRACE(fallback ? "input monitoring off" : "input monitoring on");
        tapRunning = !fallback;
        showLayer(fallback);
        const auto panel = only(SurfaceKind::panel);
        auto* hud = static_cast<TileHud*>(panel.view);
        QApplication::processEvents();
        // min(800 - 24, 1080) wide, centred, 28 above the bottom.
        const int height = fallback ? 500 : 420;
        EXPECT_EQ(panel.window->geometry(), QRect(12, 600 - 28 - height, 776, height));

        // The card is drawn whole inside the window: scaled to its width, in its proportions.
        const QRect drawn = panel.window->mask().boundingRect();
        const QSize natural = hud->size();
        ASSERT_GT(natural.width(), 776);  // too wide for this screen at its own size
        EXPECT_TRUE(QRect(0, 0, 776, height).contains(drawn)) << drawn.x() << "," << drawn.y() << " " << drawn.width() << "x" << drawn.height();
        EXPECT_GE(drawn.width(), 770);
        EXPECT_NEAR(double(drawn.height()) / drawn.width(), double(natural.height()) / natural.width(), 0.01);
        QImage img = grabView(panel.window, fallback ? "hud-narrow-fallback-dark" : "hud-narrow-dark");
        const double scale = double(drawn.width()) / natural.width();
        EXPECT_TRUE(colorNear(img, drawn.left() + 24, drawn.top() + 1, dark(ThemeColor::green), 24));     // the top bar
        EXPECT_TRUE(colorNear(img, drawn.right() - 24, drawn.top() + 1, dark(ThemeColor::violet), 24));
        EXPECT_TRUE(colorNear(img, drawn.right() - 6, drawn.bottom() - 8, overlayFill(0.72)));        // the card's fill
        if (fallback) {
            // The box is drawn whole inside the scaled card.
            QWidget* box = hud->fallbackBox();
            const QRectF inCard(QPointF(box->mapTo(hud, QPoint(0, 0))), QSizeF(box->size()));
            const QRectF at(QPointF(drawn.topLeft()) + inCard.topLeft() * scale, inCard.size() * scale);
            EXPECT_TRUE(QRectF(drawn).adjusted(-1, -1, 1, 1).contains(at));
        }
        overlay.hide();
    }
}

TEST_F(OverlayViewTest, RingsAreClickThroughAndShapedToTheirLine) {
    showLayer(false);
    const auto all = rings();
    ASSERT_EQ(all.size(), 4u);
    // The focused notes window (0, 25, 720, 875) top-left, grown by 5 but at the screen's left
    // and bottom edges, which it touches.
    EXPECT_EQ(all[0].window->geometry(), QRect(0, 20, 725, 880));
    for (const auto& r : all) {
        EXPECT_TRUE(r.window->windowFlags().testFlag(Qt::WindowTransparentForInput));
        EXPECT_TRUE(r.window->isVisible());
        EXPECT_FALSE(r.window->mask().contains(QPoint(r.window->width() / 2, r.window->height() / 2)));
    }
    EXPECT_TRUE(all[0].window->mask().contains(QPoint(3, 400)));
    QImage img = grabView(all[0].view, "ring-focused-dark");
    EXPECT_TRUE(colorNear(img, 3, 400, dark(ThemeColor::green), 10));
    // The dashed ring keeps only its dashes: 5 on, 4 off along the top edge (of the shell
    // window, which no window lies over).
    const QRegion dashed = all[3].window->mask();
    int on = 0;
    for (int x = 20; x < 200; ++x) on += dashed.contains(QPoint(x, 3)) ? 1 : 0;
    EXPECT_GT(on, 80);
    EXPECT_LT(on, 130);
    // The todo window's ring is left out where the notes window in front lies over it, and
    // keeps its dashes beyond.
    const QRegion behind = all[1].window->mask();
    int under = 0, beyond = 0;
    for (int x = 20; x < 500; ++x) under += behind.contains(QPoint(x, 3)) ? 1 : 0;
    for (int x = 540; x < 720; ++x) beyond += behind.contains(QPoint(x, 3)) ? 1 : 0;
    EXPECT_EQ(under, 0);
    EXPECT_GT(beyond, 80);
    overlay.hide();
    EXPECT_TRUE(rings().empty());
    EXPECT_FALSE(only(SurfaceKind::panel).window->isVisible());
}

TEST_F(OverlayViewTest, NoticeToastIsOneClickThroughLine) {
    overlay.showNotice("Only one display connected", Frame{200, 100, 800, 600});
    const auto notice = only(SurfaceKind::noticeToast);
    EXPECT_TRUE(notice.window->isVisible());
    EXPECT_EQ(notice.window->size(), QSize(260, 36));
    EXPECT_TRUE(notice.window->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_EQ(static_cast<NoticeToast*>(notice.view)->shownText(), QStringLiteral("Only one display connected"));
    QImage img = grabView(notice.view, "notice-dark");
    EXPECT_TRUE(colorNear(img, 8, 24, overlayFill(0.78)));
    EXPECT_TRUE(colorNear(img, 130, 1, dark(ThemeColor::green), 10));

    overlay.showNotice("A notice\nwith a line break that is far too long for the toast to hold", std::nullopt);
    EXPECT_EQ(static_cast<NoticeToast*>(notice.view)->shownText(),
              QStringLiteral("A notice with a line break that is far too long for the toast to hold"));
    grabView(notice.view, "notice-long-dark");
    desktop.advance(1.0);
    EXPECT_FALSE(notice.window->isVisible());
}

TEST_F(OverlayViewTest, AgentToastShowsTheConfiguredChordOrNone) {
    overlay.showAgentToast("xterm", "claude --continue");
    const auto toast = only(SurfaceKind::agentToast);
    auto* view = static_cast<AgentToast*>(toast.view);
    EXPECT_TRUE(toast.window->isVisible());
    // 420 wide, or as wide as the chord's keycaps and the title need: the title shows whole.
    EXPECT_EQ(toast.window->height(), 72);
    EXPECT_EQ(toast.window->width(), std::max(420, view->sizeHint().width()));
    EXPECT_EQ(view->titleLabel()->text(), QStringLiteral("Opening agent in xterm"));
    EXPECT_GE(view->titleLabel()->width(), view->titleLabel()->sizeHint().width());
    EXPECT_EQ(view->detailLabel()->text(), QStringLiteral("claude --continue \u00B7 ~/.config/quillbay"));
    EXPECT_EQ(static_cast<KeycapRow*>(view->chordCaps())->labels(), (std::vector<std::string>{"Ctrl", "Alt", "Super", "A"}));
    EXPECT_FALSE(view->chordCaps()->isHidden());
    QImage img = grabView(view, "agent-toast-dark");
    EXPECT_TRUE(colorNear(img, 20, 1, dark(ThemeColor::green), 16));
    EXPECT_TRUE(colorNear(img, 410, 66, overlayFill(0.72)));

    agentChord = "ctrl+shift+9";
    overlay.showAgentToast("xterm", "claude");
    EXPECT_EQ(static_cast<KeycapRow*>(view->chordCaps())->labels(), look::keycapLabels("ctrl+shift+9"));
    agentChord.clear();
    overlay.showAgentToast("xterm", "claude");
    EXPECT_TRUE(view->chordCaps()->isHidden());
    grabView(view, "agent-toast-nochord-dark");
}

}  // namespace
}  // namespace qb::ui
