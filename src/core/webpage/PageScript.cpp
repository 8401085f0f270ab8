// The web-app host's page script and per-web-app settings; see PageScript.h.
#include "core/webpage/PageScript.h"

#include "core/base/QuillbayVersion.h"
#include "core/config/ConfigFile.h"
#include "core/json/JSONValue.h"
#include "core/navigation/PasswordAutofillScript.h"
#include "core/paths/QuillbayPaths.h"
#include "core/query/ConfiguredHotkey.h"
#include "core/webpage/NotificationMessage.h"

namespace qb::PageScript {

QuillbayConfig loadConfig(const UserFolders& folders) {
    try {
        // Reading and decoding share one try, so a throw from either ends in the defaults. An
        // empty optional throws nothing and reaches the same return below.
        if (std::optional<ConfigFile> file = ConfigFile::read(QuillbayPaths::configFile(folders))) return file->decode();
    } catch (...) {
        // An unreadable or broken file reads as the defaults; the host never reports it.
    }
    return QuillbayConfig{};
}

// The result points into config.apps, so the caller must keep that configuration alive and its
// list unchanged while using it; a configuration passed as a temporary would leave the pointer
// dangling.
const WebAppRecord* findRecord(const QuillbayConfig& config, std::string_view slug, std::string_view bundleIdentifier) {
    for (const WebAppRecord& app : config.apps) {
        // Either key is enough within a single pass, so file order outranks the kind of match.
        // With records (mail, id.1) and (news, id.2), asking for slug news and identifier id.1
        // returns the mail record. The empty checks keep a blank argument from matching a record
        // whose own field is blank.
        if ((!slug.empty() && app.slug == slug) ||
            (!bundleIdentifier.empty() && app.spec.bundleIdentifier == bundleIdentifier)) {
            return &app;
        }
    }
    return nullptr;
}

PageSettings userCode(const QuillbayConfig& config, std::string_view slug, std::string_view bundleIdentifier) {
    const WebAppRecord* record = findRecord(config, slug, bundleIdentifier);
    // The empty braces take the member defaults: no CSS, no JavaScript, standardUserAgent true.
    if (record == nullptr) return {};
    // Filled by position, so this order must follow the fields of PageSettings; swapping the two
    // texts would still compile. The result holds its own copies and may outlive config.
    return {record->spec.userCSS, record->spec.userJS, record->spec.standardUserAgent};
}

std::string savedHotkey(const QuillbayConfig& config, std::string_view slug, std::string_view bundleIdentifier) {
    const WebAppRecord* record = findRecord(config, slug, bundleIdentifier);
    // A record found by its slug may carry another identifier than the caller's; the record's own
    // is then the one looked up.
    return configuredHotkey(config, record != nullptr ? std::string_view(record->spec.bundleIdentifier) : bundleIdentifier);
}

std::string productUserAgent() { return "Quillbay/" + std::string(QuillbayVersion::current); }

// Glues fixed script text and quoted values into one function, so its variables stay out of the
// page's globals. The bridge comes first because it has to take hold of prompt() and replace
// Notification while the document is still being created; dress() waits for the parsed document.
std::string injection(std::string_view css, std::string_view js) {
    std::string out;
    out += "(function () {\n";
    out += "  var marker = ";
    out += quoteJSON(bridgeMarker);
    out += ";\n";
    // Room for one character past the host's limit, whatever the characters: the host still
    // cuts with its "…", and the message stays far below what the host reads.
    out += "  var titleRoom = " + std::to_string(2 * NotificationMessage::titleLimit + 2) +
           ", bodyRoom = " + std::to_string(2 * NotificationMessage::bodyLimit + 2) + ";\n";
    // Captured before any page code runs, so a page cannot redirect the bridge.
    out += R"JS(  var ask = window.prompt, stringify = JSON.stringify;
  function text(value, room) {
    var s = value === undefined || value === null ? "" : String(value);
    if (s.length <= room) return s;
    s = s.slice(0, room);
    var last = s.charCodeAt(s.length - 1);
    return last >= 0xD800 && last <= 0xDBFF ? s.slice(0, -1) : s;
  }
  function post(title, body) {
    try { ask.call(window, marker, stringify({ title: text(title, titleRoom), body: text(body, bodyRoom) })); } catch (e) {}
  }
  function QuillbayNotification(title, options) { post(title, options ? options.body : ""); }
  try {
    Object.defineProperty(QuillbayNotification, "permission", { value: "granted", enumerable: true });
    QuillbayNotification.requestPermission = function (callback) {
      if (typeof callback === "function") { try { callback("granted"); } catch (e) {} }
      return Promise.resolve("granted");
    };
    window.Notification = QuillbayNotification;
  } catch (e) {}
)JS";
    // Both texts go in as string literals, not as code. A syntax error in the web app's JavaScript
    // therefore shows up only in eval, inside its try, and cannot stop the bridge from being
    // parsed.
    out += "  var css = ";
    out += quoteJSON(css);
    out += ", js = ";
    out += quoteJSON(js);
    out += ";\n";
    // Calling eval as (0, eval) makes it indirect: the code runs in the global scope, where its
    // top-level functions become the page's globals and marker, ask or css are out of its sight.
    // The style is added through textContent, so markup inside the CSS stays plain text.
    out += R"JS(  function dress() {
    if (css !== "") {
      var style = document.createElement("style");
      style.textContent = css;
      (document.head || document.documentElement).appendChild(style);
    }
    if (js !== "") { try { (0, eval)(js); } catch (e) {} }
  }
  if (document.readyState === "loading") { document.addEventListener("DOMContentLoaded", dress); } else { dress(); }
)JS";
    // Pasted inside the same function, so it must be whole statements and shares a scope with the
    // names declared above.
    out += NavigationPolicy::passwordAutofillPreparationScript();
    out += "})();\n";
    return out;
}

// Calls window.prompt directly where injection() keeps a captured copy: in a world of its own the
// page's replacement is not seen, while in the page's world it would be called instead.
std::string linkObserver(std::string_view token) {
    std::string out = "(function () {\n  var marker = ";
    // The click path runs from the innermost node outwards, so for a span inside a link the span
    // is passed over and the nearest link is sent, once. An SVG link's href is an object, not
    // text, so the walk goes on past it.
    out += quoteJSON(std::string(linkMarker) + std::string(token));
    out += ", navigating = ";
    // For example, tel:5 is not in the listener's scheme list and is sent, while about:blank
    // matches and is dropped.
    out += quoteJSON(std::string(navigationMarker) + std::string(token));
    out += ", created = ";
    out += quoteJSON(std::string(documentMarker) + std::string(token));
    out += ", press = ";
    // Control+C gives one prompt: Control alone is a quiet key, the C counts, and its repeats
    // while held are dropped.
    out += quoteJSON(std::string(pressMarker) + std::string(token));
    out += ", saving = ";
    // Of the two navigate listeners only the saving one sends a data: address, since the other's
    // scheme list holds data.
    out += quoteJSON(std::string(savingMarker) + std::string(token));
    out += ";\n";
    // The host shows a new window only once it holds a document of its own.
    out += R"JS(  if (window.top === window && location.href !== "about:blank") {
    try { window.prompt(created, location.href); } catch (e) {}
  }
)JS";
    // Capture phase on the window: the first listener of every click, before a page's own
    // handlers can stop it.
    out += R"JS(  window.addEventListener("click", function (event) {
    if (!event.isTrusted) return;
    var path = event.composedPath();
    for (var i = 0; i < path.length; ++i) {
      var node = path[i];
      if ((node.localName === "a" || node.localName === "area") && typeof node.href === "string" && node.href !== "") {
        try { window.prompt(marker, node.href); } catch (e) {}
        return;
      }
    }
  }, true);
  // The host counts the presses in the page's window; which frame each reached only the frame
  // can tell. Pointers as they go down, before the page's handlers of the same press.
  var quietKeys = /^(Shift|Control|Alt|AltGraph|Meta|OS|Super|Hyper|CapsLock|NumLock|ScrollLock|Fn|FnLock|Escape|Unidentified)$/;
  function pressed(event) {
    if (!event.isTrusted || (event.type === "keydown" && (event.repeat || quietKeys.test(event.key)))) return;
    try { window.prompt(press, ""); } catch (e) {}
  }
  window.addEventListener("pointerdown", pressed, true);
  window.addEventListener("keydown", pressed, true);
  // A data: address a link saves is fetched by no request the host sees.
  if (window.navigation) {
    window.navigation.addEventListener("navigate", function (event) {
      if (!event.isTrusted || typeof event.downloadRequest !== "string" || !/^data:/i.test(event.destination.url)) return;
      try { window.prompt(saving, event.destination.url); } catch (e) {}
    });
  }
  // The engine tells the host of no navigation who started it; this event fires for what the
  // top document starts itself (a frame of another origin that moves it fires none).
  if (window.top === window && window.navigation) {
    window.navigation.addEventListener("navigate", function (event) {
      if (!event.isTrusted) return;
      var address = event.destination.url;
      if (/^(https?|about|blob|data|javascript|file|filesystem):/i.test(address)) return;
      try { window.prompt(navigating, address); } catch (e) {}
    });
  }
})();
)JS";
    return out;
}

std::string blankWatch(std::string_view token) {
    std::string out = "(function () {\n  var marker = ";
    out += quoteJSON(std::string(filledMarker) + std::string(token));
    out += ";\n";
    // The observer reports only later changes, so the closing check() covers what was written
    // before the watch ran. It is set before that call because check() disconnects it, and told
    // keeps the prompt to one. An empty head and body are not filled, nor is a title in the head;
    // a single text node in the body is, and so is a missing root or body. Watching the document
    // rather than the body still notices a replaced root.
    out += R"JS(  var told = false, observer = null;
  function filled() {
    var root = document.documentElement, body = document.body;
    if (!root || !body) return true;
    if (body.firstChild) return true;
    for (var node = root.firstChild; node; node = node.nextSibling) {
      if (node !== document.head && node !== body) return true;
    }
    return false;
  }
  function check() {
    if (told || !filled()) return;
    told = true;
    if (observer) observer.disconnect();
    try { window.prompt(marker, ""); } catch (e) {}
  }
  observer = new MutationObserver(check);
  observer.observe(document, { childList: true, subtree: true, characterData: true });
  check();
})();
)JS";
    return out;
}

}  // namespace qb::PageScript
