// Layout of the window chrome, free of any toolkit: the slim title bar (buttons, mark, name,
// page title, keycaps), the panel top strip's buttons and hover zone, the focus outline, the
// drawn logo and the letter mark. Rectangles are bottom-left (see Box.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/look/Box.h"

namespace qb::look {

enum class SlimControls { all, closeOnly };

inline constexpr double slimBarHeight = 28;
inline constexpr double trafficSide = 14;
inline constexpr double topChromeHeight = 32;
inline constexpr double leadingShift = 62;
inline constexpr double hoverZoneMaxX = 108;

// How many traffic buttons show: none while the pointer is away.
int visibleButtonCount(bool hovering, SlimControls controls);

// Width of one keycap of the slim bar for a label `labelWidth` wide (10-point semibold).
double slimKeycapWidth(double labelWidth);

struct SlimBarInput {
    double width = 0;
    double height = slimBarHeight;
    bool hovering = false;
    SlimControls controls = SlimControls::all;
    double nameWidth = 0, nameHeight = 0;
    bool hasPageTitle = false;
    double titleWidth = 0, titleHeight = 0;
    std::vector<double> keycapLabelWidths;  // one per keycap label, in order
};

struct SlimBarLayout {
    std::vector<Box> buttons;  // the visible buttons, close first
    std::optional<Box> mark;   // absent while hovering
    double textLimit = 0;
    Box name;
    std::optional<Box> title;  // absent when there is none or no room
    std::vector<Box> keycaps;  // in label order, left to right
};

SlimBarLayout slimBarLayout(const SlimBarInput& input);

// The top strip: the pointer shows the buttons when inside the strip and x <= 108.
bool topChromeHoverZone(double x, double y, double width, double height);
// Frames of the listed buttons (close first) in a strip `height` high.
std::vector<Box> topChromeButtons(double height, SlimControls controls);

// The focus outline: the rectangle and corner radius to stroke, and the line width.
struct OutlineStroke {
    Box rect;
    double radius = 0;
    double lineWidth = 1;
    friend bool operator==(const OutlineStroke&, const OutlineStroke&) = default;
};
OutlineStroke outlineStroke(const Box& bounds, double radius, double lineWidth);
OutlineStroke focusOutline(const Box& bounds, double radius, bool focused);

// Shrinking a slim window once by the height of the title bar its look hid, so it keeps the
// height its content had under that bar. `frame` is the window's frame in bottom-left
// coordinates; the answer keeps its top edge (y + height) and is none when the window is left
// alone: presized or absorbed already, not slim, an inset outside (12, 64), content no taller
// than 120, or less than 160 left.
struct TitlebarAbsorb {
    bool presized = false, absorbed = false, wantsSlim = false;
    double inset = 0;          // content height minus the height left under the hidden bar
    double contentHeight = 0;
    Box frame;
};
std::optional<Box> absorbedTitlebarFrame(const TitlebarAbsorb& window);

// The logo as an image: green column, blue square on top, violet below.
struct LogoTiles {
    double gap = 0, tile = 0, radius = 0;
    Box column, upper, lower;
};
LogoTiles logoImageTiles(const Box& rect);
// The slim bar's logo mark: fixed 1.5 gap, radius 2.
LogoTiles slimMarkTiles(const Box& rect);
// The app theme's logo view of side `size` (radius 2), and the template mark (gap 2).
LogoTiles logoViewTiles(double size);
LogoTiles templateMarkTiles(double width, double height);

// The letter tile: the first character of `text` upper-cased (empty for an empty text) and its
// colour index (0 green, 1 blue, 2 violet): the sum of its code points modulo 3.
struct LetterMark {
    std::string letter;
    int colorIndex = 0;
    friend bool operator==(const LetterMark&, const LetterMark&) = default;
};
LetterMark letterMark(std::string_view text);

}  // namespace qb::look
