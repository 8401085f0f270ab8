// The page script that marks sign-in fields so the browser's password autofill finds them.
#pragma once

#include <string_view>

namespace qb::NavigationPolicy {

// A self-contained script (no globals left behind) that sets "autocomplete" on input fields
// lacking a meaningful value ("off", "false", "on" and blank are not meaningful): password
// fields get "new-password" when their name, id or placeholder says new, confirm, signup or
// register, else "current-password"; email, text and untyped fields whose hint says user,
// email, login or account get "username". Runs at DOM-content-loaded (or at once when the
// document has loaded) and again for every input added to the page later.
std::string_view passwordAutofillPreparationScript();

}  // namespace qb::NavigationPolicy
