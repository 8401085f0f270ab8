// Struts are measured from the root's edges, not the monitor's: a top strut of 30 reserves the
// root's first 30 rows over its x range, and only monitors reaching into those rows lose them.
#include "platform/x11/X11Screens.h"

#include <algorithm>

#include <xcb/randr.h>

#include "platform/x11/X11ErrorTrap.h"
#include "platform/x11/X11Window.h"
#include "platform/x11/X11WindowCache.h"

namespace qb::x11 {

namespace {

// Answers where the monitors are, which part of each is free of docks, how fast each refreshes and
// which one counts as main. The three public calls take the lock, then go through current(), which
// syncs the window cache and rereads the layout only when the screen generation has moved.
// Geometry stays in the root's top-left space throughout, and screens() flips it as the last step.
// The helpers rely on that order: they take no lock, and struts() and workArea() read the cache as
// current() left it.
double overlap(double a0, double a1, double b0, double b1) { return std::max(0.0, std::min(a1, b1) - std::max(a0, b0)); }

// Zero as soon as the rects are apart on either axis, or only touch. A 1000 by 500 window with 300
// columns on one monitor and 700 on the next scores 150000 and 350000.
double area(const port::Rect& a, const port::Rect& b) {
    return overlap(a.minX(), a.maxX(), b.minX(), b.maxX()) * overlap(a.minY(), a.maxY(), b.minY(), b.maxY());
}

port::Rect intersection(const port::Rect& a, const port::Rect& b) {
    double x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
    double x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
    // Not a plain intersection: without common ground the answer is the first rect whole, never an
    // empty one, so the order of the arguments matters.
    if (x1 <= x0 || y1 <= y0) return a;
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

X11Screens::Layout& X11Screens::current() {
    X11WindowCache& cache = connection_.windows();
    cache.sync();
    // Taken before the requests below, so a change the cache notes while they run leaves the kept
    // number behind and the next call reads again.
    const std::uint64_t generation = cache.screenGeneration();
    // The kept generation starts out empty and an empty optional equals no number, so the first
    // call always reads.
    if (layout_.generation == generation) return layout_;
    Layout fresh;
    fresh.generation = generation;
    fresh.monitors = readMonitors();
    // The size from the connection's setup stands in only if the geometry request below fails.
    fresh.rootWidth = connection_.screen()->width_in_pixels;
    fresh.rootHeight = connection_.screen()->height_in_pixels;
    X11ErrorTrap trap(connection_.xcb(), connection_.log(), "read root size");
    if (auto root = trap.reply(xcb_get_geometry_reply, xcb_get_geometry(connection_.xcb(), connection_.root()))) {
        fresh.rootWidth = root->width;
        fresh.rootHeight = root->height;
    }
    // Replaced as a whole, which also drops the refresh rates read under the former screens.
    // References into the old layout's monitors end here.
    layout_ = std::move(fresh);
    return layout_;
}

std::vector<X11Screens::Monitor> X11Screens::readMonitors() {
    std::vector<Monitor> out;
    // This reply belongs to xcb's own cache and must not be freed, unlike the ones the trap
    // returns.
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection_.xcb(), &xcb_randr_id);
    if (randr && randr->present) {
        X11ErrorTrap trap(connection_.xcb(), connection_.log(), "list monitors");
        auto version = trap.reply(xcb_randr_query_version_reply, xcb_randr_query_version(connection_.xcb(), 1, 5));
        if (version && (version->major_version > 1 || version->minor_version >= 5)) {
            // The final 1 asks for active monitors only.
            auto reply = trap.reply(xcb_randr_get_monitors_reply, xcb_randr_get_monitors(connection_.xcb(), connection_.root(), 1));
            if (reply) {
                for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem; xcb_randr_monitor_info_next(&it)) {
                    const xcb_randr_monitor_info_t& m = *it.data;
                    Monitor monitor{m.name, m.primary != 0,
                                    {static_cast<double>(m.x), static_cast<double>(m.y), static_cast<double>(m.width),
                                     static_cast<double>(m.height)}};
                    // The outputs lie behind each monitor's fixed part in the reply, so their
                    // number must be checked before the first is read.
                    if (xcb_randr_monitor_info_outputs_length(&m) > 0) monitor.output = xcb_randr_monitor_info_outputs(&m)[0];
                    out.push_back(monitor);
                }
            }
        }
    }
    // Reached when RandR is absent or too old, and also when its request failed or listed nothing.
    // The output stays XCB_NONE here, so screens() asks for no refresh rate.
    if (out.empty()) {
        X11ErrorTrap trap(connection_.xcb(), connection_.log(), "read root size");
        auto root = trap.reply(xcb_get_geometry_reply, xcb_get_geometry(connection_.xcb(), connection_.root()));
        if (root) out.push_back({XCB_NONE, true, {0, 0, static_cast<double>(root->width), static_cast<double>(root->height)}});
    }
    return out;
}

std::optional<double> X11Screens::refreshOf(std::uint32_t output) {
    xcb_connection_t* x = connection_.xcb();
    X11ErrorTrap trap(x, connection_.log(), "read refresh rate");
    auto info = trap.reply(xcb_randr_get_output_info_reply, xcb_randr_get_output_info(x, output, XCB_CURRENT_TIME));
    // An output that drives no monitor has no CRTC, hence no mode to look up.
    if (!info || info->crtc == XCB_NONE) return std::nullopt;
    auto crtc = trap.reply(xcb_randr_get_crtc_info_reply, xcb_randr_get_crtc_info(x, info->crtc, XCB_CURRENT_TIME));
    if (!crtc || crtc->mode == XCB_NONE) return std::nullopt;
    auto resources = trap.reply(xcb_randr_get_screen_resources_current_reply,
                                xcb_randr_get_screen_resources_current(x, connection_.root()));
    if (!resources) return std::nullopt;
    // Points into the resources reply, which must stay alive until the loop is done.
    const xcb_randr_mode_info_t* modes = xcb_randr_get_screen_resources_current_modes(resources.get());
    const int count = xcb_randr_get_screen_resources_current_modes_length(resources.get());
    for (int i = 0; i < count; ++i) {
        const xcb_randr_mode_info_t& mode = modes[i];
        if (mode.id != crtc->mode) continue;
        // Pixels per full frame, blanking included. A dot clock of 148500000 with totals of 2200
        // by 1125 gives 60 Hz.
        const double dots = static_cast<double>(mode.htotal) * mode.vtotal;
        if (dots <= 0 || mode.dot_clock == 0) return std::nullopt;  // virtual screens report none
        return mode.dot_clock / dots;
    }
    return std::nullopt;
}

double X11Screens::flipHeightOf(const std::vector<Monitor>& monitors, double rootHeight) {
    for (const Monitor& m : monitors) {
        if (m.frame.x == 0 && m.frame.y == 0) return m.frame.height;
    }
    return monitors.empty() ? 0 : rootHeight;
}

std::vector<X11Screens::Strut> X11Screens::struts() {
    const X11Atoms& atoms = connection_.atoms();
    std::vector<Strut> out;
    X11WindowCache& cache = connection_.windows();
    for (xcb_window_t client : cache.clients()) {
        auto strut = cache.property(client, atoms.strutPartial, XCB_ATOM_CARDINAL);
        if (!strut || strut->size() < 12) {
            // The older form reserves whole edges.
            auto whole = cache.property(client, atoms.strut, XCB_ATOM_CARDINAL);
            if (!whole || whole->size() < 4) continue;
            // Spans from 0 to the largest value meet every row and column, so strutArea() needs no
            // second case for the older form.
            strut = std::vector<std::uint32_t>{(*whole)[0], (*whole)[1], (*whole)[2], (*whole)[3],
                                               0, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0, 0xFFFFFFFF};
        }
        const auto& v = *strut;
        // Clients with four zeros must stay out: a single entry in the list makes screens() ignore
        // the work area.
        if (!(v[0] || v[1] || v[2] || v[3])) continue;  // reserves no edge
        Strut s;
        std::copy(v.begin(), v.begin() + 12, s.begin());
        out.push_back(s);
    }
    return out;
}

std::optional<port::Rect> X11Screens::workArea() {
    const X11Atoms& atoms = connection_.atoms();
    X11WindowCache& cache = connection_.windows();
    auto workarea = cache.rootCardinals(atoms.workarea, XCB_ATOM_CARDINAL);
    if (!workarea || workarea->size() < 4) return std::nullopt;
    std::size_t desktop = 0;
    // Four values per desktop: with eight, desktop 1 needs (1+1)*4 = 8 and is read from index 4,
    // while desktop 2 would need 12 and falls back to the first.
    if (auto current = cache.currentDesktop(); current && (static_cast<std::size_t>(*current) + 1) * 4 <= workarea->size()) {
        desktop = *current;
    }
    const auto* w = workarea->data() + desktop * 4;
    return port::Rect{double(w[0]), double(w[1]), double(w[2]), double(w[3])};
}

port::Rect X11Screens::strutArea(const port::Rect& monitor, const std::vector<Strut>& struts, double rootWidth,
                                 double rootHeight) {
    double left = monitor.minX(), right = monitor.maxX(), top = monitor.minY(), bottom = monitor.maxY();
    // Span ends are inclusive, so 0..1919 becomes 0 to 1920. The one is added as a double because
    // 0xFFFFFFFF would wrap to 0 in 32 bits.
    auto span = [](std::uint32_t a, std::uint32_t b) { return std::pair<double, double>(a, static_cast<double>(b) + 1); };
    for (const Strut& s : struts) {
        if (s[0] > 0) {  // left edge, over rows s[4]..s[5]
            auto [y0, y1] = span(s[4], s[5]);
            if (overlap(y0, y1, monitor.minY(), monitor.maxY()) > 0 && s[0] > monitor.minX()) left = std::max(left, double(s[0]));
        }
        if (s[1] > 0) {  // right edge, over rows s[6]..s[7]
            auto [y0, y1] = span(s[6], s[7]);
            // Counted back from the root's edge: on a root 3840 wide a strut of 40 puts the edge
            // at 3800. A monitor ending at 3840 is cut there, one ending at 1920 keeps its width.
            double edge = rootWidth - s[1];
            if (overlap(y0, y1, monitor.minY(), monitor.maxY()) > 0 && edge < monitor.maxX()) right = std::min(right, edge);
        }
        if (s[2] > 0) {  // top edge, over columns s[8]..s[9]
            auto [x0, x1] = span(s[8], s[9]);
            if (overlap(x0, x1, monitor.minX(), monitor.maxX()) > 0 && s[2] > monitor.minY()) top = std::max(top, double(s[2]));
        }
        if (s[3] > 0) {  // bottom edge, over columns s[10]..s[11]
            auto [x0, x1] = span(s[10], s[11]);
            double edge = rootHeight - s[3];
            if (overlap(x0, x1, monitor.minX(), monitor.maxX()) > 0 && edge < monitor.maxY()) bottom = std::min(bottom, edge);
        }
    }
    if (right <= left || bottom <= top) return monitor;
    return {left, top, right - left, bottom - top};
}

std::optional<double> X11Screens::keptRefreshOf(std::uint32_t output) {
    if (const auto it = layout_.refresh.find(output); it != layout_.refresh.end()) return it->second;
    const auto rate = refreshOf(output);
    // A missing rate is kept too, so an output that reports none isn't asked again until the
    // layout is replaced.
    layout_.refresh.emplace(output, rate);
    return rate;
}

std::vector<port::ScreenInfo> X11Screens::screens() {
    const std::lock_guard guard(lock_);
    const Layout& layout = current();
    const std::vector<Monitor>& list = layout.monitors;
    if (list.empty()) return {};
    const double rootWidth = layout.rootWidth, rootHeight = layout.rootHeight;
    const double flip = flipHeightOf(list, rootHeight);
    // With a flip height of 1080, a monitor 720 high at y 200 lands at 1080 - 200 - 720 = 160.
    auto flipped = [flip](const port::Rect& r) { return port::Rect{r.x, flip - r.y - r.height, r.width, r.height}; };
    // Read once for every monitor: each read is a request per client window.
    const std::vector<Strut> docks = struts();
    const std::optional<port::Rect> work = docks.empty() ? workArea() : std::nullopt;
    auto visibleArea = [&](const port::Rect& monitor) {
        if (!docks.empty()) return strutArea(monitor, docks, rootWidth, rootHeight);
        // A work area that misses the monitor tells nothing.
        return work ? intersection(monitor, *work) : monitor;
    };
    std::vector<port::ScreenInfo> out;
    for (const Monitor& m : list) {
        port::ScreenInfo info;
        info.id = {m.name};
        info.frame = flipped(m.frame);
        info.visibleFrame = flipped(visibleArea(m.frame));
        if (m.output != XCB_NONE) info.refreshHz = keptRefreshOf(m.output).value_or(60);
        out.push_back(info);
    }
    return out;
}

std::optional<port::ScreenId> X11Screens::mainScreen() {
    // Held to the end because the list is a reference into layout_, which another thread's call
    // could replace. The mutex isn't recursive, so no public method may call another from here.
    const std::lock_guard guard(lock_);
    const std::vector<Monitor>& list = current().monitors;
    if (list.empty()) return std::nullopt;
    if (auto active = connection_.windows().activeWindow()) {
        if (auto window = connection_.windows().window(*active)) {
            const Monitor* best = nullptr;
            double bestArea = 0;
            for (const Monitor& m : list) {
                double a = area(m.frame, window->outerFrame());
                // Starting from 0 with a strict comparison, a window off every monitor picks none
                // and falls through to the primary, and a tie goes to the earlier monitor.
                if (a > bestArea) {
                    bestArea = a;
                    best = &m;
                }
            }
            if (best) return port::ScreenId{best->name};
        }
    }
    for (const Monitor& m : list) {
        if (m.primary) return port::ScreenId{m.name};
    }
    for (const Monitor& m : list) {
        if (m.frame.x == 0 && m.frame.y == 0) return port::ScreenId{m.name};
    }
    return port::ScreenId{list.front().name};
}

double X11Screens::flipHeight() {
    const std::lock_guard guard(lock_);
    return flipHeightOf(current().monitors, connection_.screen()->height_in_pixels);
}

}  // namespace qb::x11
