#include "target/runner/page_keyboard.h"

#include <optional>

#include "target/runner/usb_keys.h"

namespace target {
namespace {

// The usage of a browser key: the PC keyboard's, or a front-end key's the PC lacks (PrtScr).
std::optional<std::uint16_t> UsageOfCode(std::string_view code) {
  if (const UsbKey* key = KeyOfCode(code)) return key->usage;
  for (const FrontEndKey& k : FrontEndKeys())
    if (k.code == code) return k.usage;
  return std::nullopt;
}

// Ctrl or Meta with a key is the browser's shortcut (a new tab, reload...), which the page
// leaves alone, except the machine's break keys; AltGr, which browsers give as Ctrl+Alt, types.
bool BrowserShortcut(const PageKey& key) {
  if (key.meta) return true;
  return key.modifiers.ctrl && !key.modifiers.altGraph && !BreaksWithCtrl(key.code);
}

}  // namespace

PageKeyOutcome PageKeyboard::Handle(const PageKey& key) {
  PageKeyOutcome out;
  const auto usage = UsageOfCode(key.code);
  if (!usage) {
    out.decision.route = KeyRoute::kBrowser;
    return out;
  }
  if (key.down) {
    out.decision = router_.Down(*usage, {key.modifiers.ctrl, key.modifiers.alt}, key.repeat);
  } else {
    out.decision.route = router_.Up(*usage);  // a release carries nothing out
  }
  switch (out.decision.route) {
    case KeyRoute::kBrowser:
      return out;
    case KeyRoute::kShow:
      if (!KeyOfCode(key.code)) {  // no key of the PC's: the browser's
        out.decision.route = KeyRoute::kBrowser;
        return out;
      }
      if (key.down) {
        out.show = BrowserKeyDown(key.code, key.typed, key.modifiers);
        out.preventDefault = !BrowserShortcut(key);
      } else {
        out.show = BrowserKeyUp(key.code);
        out.preventDefault = !key.meta && !key.modifiers.ctrl;
      }
      return out;
    default:  // the console's and the page's own keys, their releases too
      out.preventDefault = true;
      return out;
  }
}

}  // namespace target
