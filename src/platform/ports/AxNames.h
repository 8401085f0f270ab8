// The attribute and action names the engine reads and writes, spelled once.
#pragma once

#include <string_view>

namespace qb::port::ax {

// The notes at the line ends name the AxValue alternative that belongs to each attribute; "element
// list" is std::vector<AxElement>. A write of the wrong type is answered with
// AxError::illegalArgument.
inline constexpr std::string_view position = "AXPosition";              // Point, top-left
inline constexpr std::string_view size = "AXSize";                      // Size
inline constexpr std::string_view role = "AXRole";                      // string
inline constexpr std::string_view subrole = "AXSubrole";                // string
inline constexpr std::string_view minimized = "AXMinimized";            // bool
inline constexpr std::string_view fullScreen = "AXFullScreen";          // bool
inline constexpr std::string_view title = "AXTitle";                    // string
inline constexpr std::string_view focusedWindow = "AXFocusedWindow";    // element
inline constexpr std::string_view windows = "AXWindows";                // element list
inline constexpr std::string_view closeButton = "AXCloseButton";        // element
inline constexpr std::string_view enhancedUserInterface = "AXEnhancedUserInterface";  // bool
inline constexpr std::string_view main = "AXMain";                      // bool

// Action names go to AccessibilityPort::performAction, not to copyAttribute or setAttribute.
inline constexpr std::string_view raiseAction = "AXRaise";
inline constexpr std::string_view pressAction = "AXPress";

// From here on the names are string values that the role and subrole attributes hold, not
// attributes to ask for.
inline constexpr std::string_view roleWindow = "AXWindow";
inline constexpr std::string_view roleButton = "AXButton";
inline constexpr std::string_view roleApplication = "AXApplication";
inline constexpr std::string_view subroleStandard = "AXStandardWindow";
inline constexpr std::string_view subroleDialog = "AXDialog";
inline constexpr std::string_view subroleSystemDialog = "AXSystemDialog";
inline constexpr std::string_view subroleFloating = "AXFloatingWindow";
inline constexpr std::string_view subroleUnknown = "AXUnknown";
// Same text as closeButton, in another place: that one is an attribute name whose value is an
// element, this one is a subrole value. Changing one does not change the other.
inline constexpr std::string_view subroleCloseButton = "AXCloseButton";

}  // namespace qb::port::ax
