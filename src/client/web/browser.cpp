/*
 * Gives C++ access to the page: URL parameters, canvas size, pixel ratio, orientation, vibration
 * and localStorage. Small JavaScript functions do the work, and the C++ wrappers below turn their
 * results into ordinary types. Text from the page comes back as a malloc'd buffer that take()
 * copies and frees.
 */
#include "client/web/browser.h"

#include <emscripten.h>

#include <cstdlib>

namespace client::browser {

namespace {

// Strings handed from the page to C++ live on the wasm heap, freed by the caller.
EM_JS(char*, js_url_parameter, (const char* name), {
  var value = new URLSearchParams(location.search).get(UTF8ToString(name)) || "";
  var size = lengthBytesUTF8(value) + 1;
  var out = _malloc(size);
  stringToUTF8(value, out, size);
  return out;
});

// Sizes are in CSS pixels, which pixel_ratio() relates to device pixels.
EM_JS(double, js_canvas_css, (int height), {
  var r = Module.canvas.getBoundingClientRect();
  return height ? r.height : r.width;
});

EM_JS(double, js_pixel_ratio, (), { return window.devicePixelRatio || 1; });

EM_JS(int, js_portrait_on_touch_screen, (),
      { return (navigator.maxTouchPoints > 0 && window.innerHeight > window.innerWidth) ? 1 : 0; });

EM_JS(void, js_vibrate, (int ms), {
  if (navigator.vibrate) navigator.vibrate(ms);
});

// Entries as key, unit separator, text, record separator: neither occurs in
// the game's keys or values.
EM_JS(char*, js_storage_entries, (), {
  var unit = String.fromCharCode(31), record = String.fromCharCode(30);
  var out = "";
  try {
    // Reading localStorage can throw when the browser denies it; the catch then leaves whatever
    // was gathered so far, possibly nothing.
    for (var i = 0; i < localStorage.length; ++i) {
      var k = localStorage.key(i);
      // Other keys of the same origin are passed over. The prefix is 8 characters long, hence
      // substring(8), and js_storage_write puts it back.
      if (k.startsWith("haunted/")) out += k.substring(8) + unit + localStorage.getItem(k) + record;
    }
  } catch (e) {
  }
  var size = lengthBytesUTF8(out) + 1;
  var p = _malloc(size);
  stringToUTF8(out, p, size);
  return p;
});

EM_JS(int, js_storage_write, (const char* key, const char* text), {
  try {
    // setItem throws when storage is full or denied, which write() reports as false.
    localStorage.setItem("haunted/" + UTF8ToString(key), UTF8ToString(text));
    return 1;
  } catch (e) {
    return 0;
  }
});

// Takes ownership of `text`, so each returned pointer may be passed here only once.
std::string take(char* text) {
  std::string out(text);
  std::free(text);
  return out;
}

}  // namespace

std::string url_parameter(const char* name) { return take(js_url_parameter(name)); }

void canvas_css_size(double* width, double* height) {
  *width = js_canvas_css(0);
  *height = js_canvas_css(1);
}

double pixel_ratio() { return js_pixel_ratio(); }

bool portrait_on_touch_screen() { return js_portrait_on_touch_screen() != 0; }

void vibrate(int milliseconds) { js_vibrate(milliseconds); }

std::vector<std::pair<std::string, std::string>> LocalStorageMirror::entries() const {
  const std::string all = take(js_storage_entries());
  std::vector<std::pair<std::string, std::string>> out;
  std::size_t at = 0;
  while (at < all.size()) {
    const std::size_t end = all.find('\x1e', at);
    const std::size_t split = all.find('\x1f', at);
    // Stops at a record that lacks a separator or has them out of order, keeping the entries read
    // before it.
    if (end == std::string::npos || split == std::string::npos || split > end) break;
    out.emplace_back(all.substr(at, split - at), all.substr(split + 1, end - split - 1));
    // With a, unit, 1, record at offsets 0 to 3, split is 1 and end is 3: the pair is (a, 1) and
    // the next record starts at 4.
    at = end + 1;
  }
  return out;
}

bool LocalStorageMirror::write(std::string_view key, std::string_view text) {
  // A string_view need not end in a null, which UTF8ToString relies on, so both are copied; the
  // copies last until the call returns.
  return js_storage_write(std::string(key).c_str(), std::string(text).c_str()) != 0;
}

}  // namespace client::browser
