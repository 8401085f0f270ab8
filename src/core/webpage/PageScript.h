// What the web-app host puts into every page of a web app: the web app's own style sheet and
// script from config.toml, the notification bridge to the host and the sign-in field
// preparation, as one script; and the settings the host reads for its window (user agent,
// hotkey label, chrome style).
#pragma once

#include <string>
#include <string_view>

#include "core/config/QuillbayConfig.h"
#include "core/paths/UserFolders.h"

namespace qb::PageScript {

// The prompt text that marks a notification message of the bridge. The page script calls the
// page's own prompt() (captured before any page code runs) with it and a JSON object
// {"title": text, "body": text} as default value; the host answers without showing anything.
inline constexpr std::string_view bridgeMarker = "\x1fquillbayNotify\x1f";

// The prompt text that marks a link the user activated, followed by the observer's token; the
// prompt's default value is the link's address.
inline constexpr std::string_view linkMarker = "\x1flinkActivated\x1f";

// The prompt text that marks a navigation the top document starts itself, followed by the
// observer's token; the prompt's default value is the address.
inline constexpr std::string_view navigationMarker = "\x1fnavigating\x1f";

// The prompt text that marks a top document with an address of its own (not the blank first
// document every new window starts with), followed by the observer's token; the prompt's
// default value is the address.
inline constexpr std::string_view documentMarker = "\x1f" "document\x1f";

// The prompt text that marks the blank first document of a new window that a script filled
// in, followed by the observer's token.
inline constexpr std::string_view filledMarker = "\x1f" "filledBlank\x1f";

// The prompt text that marks a press of the user in a frame, followed by the observer's token.
inline constexpr std::string_view pressMarker = "\x1fpressed\x1f";

// The prompt text that marks a link saving a data: address, followed by the observer's token;
// the prompt's default value is the address.
inline constexpr std::string_view savingMarker = "\x1fsaving\x1f";

// The page settings of one web app; the defaults when it has no record.
struct PageSettings {
    std::string css;
    std::string js;
    bool standardUserAgent = true;

    friend bool operator==(const PageSettings&, const PageSettings&) = default;
};

// config.toml of `folders` decoded; the default configuration (slim chrome, no web apps) when it
// is missing, unreadable, not UTF-8 or does not parse. Read afresh on every call.
QuillbayConfig loadConfig(const UserFolders& folders);

// The first web-app record, in file order, whose slug is `slug` or whose bundle identifier is
// `bundleIdentifier` (an empty text matches neither); nullptr when there is none.
const WebAppRecord* findRecord(const QuillbayConfig& config, std::string_view slug, std::string_view bundleIdentifier);

// The CSS, JavaScript and user-agent flag of findRecord(); the defaults without one.
PageSettings userCode(const QuillbayConfig& config, std::string_view slug, std::string_view bundleIdentifier);

// The hotkey label of the web app: configuredHotkey() for the bundle identifier of
// findRecord(), or for `bundleIdentifier` when there is no record; "" when none.
std::string savedHotkey(const QuillbayConfig& config, std::string_view slug, std::string_view bundleIdentifier);

// "Quillbay/" and the version: the whole user agent when a web app asks for its own.
std::string productUserAgent();

// The page script, one immediately invoked function meant to run at document creation in the
// page's own world, in every frame:
//  1. the notification bridge: Notification becomes a constructor that posts its title and
//     its options' body (texts; absent, null and empty give "") to the host, with
//     permission "granted" and requestPermission() resolving to "granted"; failures of the
//     post are swallowed; a title longer than 2 * NotificationMessage::titleLimit + 2 UTF-16
//     units and a text longer than 2 * bodyLimit + 2 are cut there first (a pair of
//     surrogates is kept whole), so a long text still reaches the host, whose cut it leaves
//     alone, and no message outgrows NotificationMessage::messageLimit;
//  2. once the document is parsed (at once when it already is): the CSS (a JSON string
//     literal) appended as a style element to the head, or to the root element without
//     one; then the JavaScript (a JSON string literal) evaluated as global code, any
//     exception swallowed;
//  3. the sign-in field preparation (passwordAutofillPreparationScript()).
// Empty CSS or JavaScript adds nothing.
std::string injection(std::string_view css, std::string_view js);

// The link observer, meant for a world of its own (the page's scripts cannot reach it or
// read its token), in every frame, from document creation: each click the user really made
// (a trusted event, from the mouse or from a key on a focused link) inside an <a> or <area>
// with an address calls prompt(linkMarker + token, the link's absolute address) before the
// engine follows the link. In the top frame, each navigation to an address of another
// program's scheme (not http, https, about, blob, data, javascript, file or filesystem) which
// the top document starts itself (a trusted "navigate" event; a frame of another
// origin that moves the top document starts none) calls prompt(navigationMarker + token, the
// address) before the engine acts on it. In the top frame, a document whose address is not
// about:blank calls prompt(documentMarker + token, the address) as it is created. In every
// frame, each press of the user that reaches it (a trusted pointerdown, or keydown of a key other
// than a modifier alone or Escape and not a held key's repeat) calls prompt(pressMarker + token,
// "") before the page's own handlers see it, and each link that saves a data: address (a trusted
// "navigate" event with a download request) calls prompt(savingMarker + token, the address).
std::string linkObserver(std::string_view token);

// The blank watch, run by the host in a new window's first document, in the observer's world:
// once that document's body holds anything, or its root holds more than the head and body (a
// script wrote into it), it calls prompt(filledMarker + token, "") once; at once when it
// already does.
std::string blankWatch(std::string_view token);

}  // namespace qb::PageScript
