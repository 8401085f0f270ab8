// Text of the password-autofill preparation script.
#include "core/navigation/PasswordAutofillScript.h"

namespace qb::NavigationPolicy {

namespace {

// tune() leaves a field with a meaningful "autocomplete" alone, so meeting the same input twice
// does no harm. A password field with id "confirmPass" gets "new-password"; a text field named
// "userEmail" gets "username". The observer calls both tune() and scan() on an added element
// because querySelectorAll finds descendants only, not the element itself. It watches childList
// alone, so the attributes set here don't trigger it again, and a field whose type or name changes
// later is not looked at anew.
constexpr std::string_view script = R"JS((function () {
  function meaningful(value) {
    var v = String(value || "").trim().toLowerCase();
    return v !== "" && v !== "off" && v !== "false" && v !== "on";
  }
  function tune(el) {
    if (!el || !el.tagName || String(el.tagName).toUpperCase() !== "INPUT") return;
    if (el.disabled || el.type === "hidden") return;
    if (meaningful(el.getAttribute("autocomplete"))) return;
    var type = String(el.getAttribute("type") || "").toLowerCase();
    var hint = [el.name || "", el.id || "", el.placeholder || ""].join(" ").toLowerCase();
    if (type === "password") {
      el.setAttribute("autocomplete", /new|confirm|signup|register/.test(hint) ? "new-password" : "current-password");
    } else if ((type === "email" || type === "text" || type === "") && /user|email|login|account/.test(hint)) {
      el.setAttribute("autocomplete", "username");
    }
  }
  function scan(root) {
    if (!root || !root.querySelectorAll) return;
    var inputs = root.querySelectorAll("input");
    for (var i = 0; i < inputs.length; i++) tune(inputs[i]);
  }
  function start() {
    scan(document);
    if (typeof MutationObserver === "undefined" || !document.documentElement) return;
    new MutationObserver(function (records) {
      for (var r = 0; r < records.length; r++) {
        var added = records[r].addedNodes;
        for (var n = 0; n < added.length; n++) {
          if (added[n].nodeType !== 1) continue;
          tune(added[n]);
          scan(added[n]);
        }
      }
    }).observe(document.documentElement, { childList: true, subtree: true });
  }
  if (document.readyState === "loading") {
    document.addEventListener("DOMContentLoaded", start);
  } else {
    start();
  }
})();
)JS";

}  // namespace

// The view refers to a string literal, which lasts as long as the program, so callers may keep it
// without copying.
std::string_view passwordAutofillPreparationScript() { return script; }

}  // namespace qb::NavigationPolicy
